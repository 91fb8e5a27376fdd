// Both tree-tour programs against hand-checked cases and against a breadth-first answer on
// many random trees, on a path deep enough to need the big stack, with the default 8 MiB
// stack limit in force; their refusals; the count rules; and the flush of tree_tour_farthest.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testing.h"
#include "tree_gen.h"

namespace {

using ck::testing::kSanitized;
using ck::testing::run_program;
using tree_tour::Shape;
using tree_tour::Tree;

constexpr const char* kPrograms[] = {"tree_tour_farthest", "tree_tour_depths"};

class TreeTour : public ::testing::TestWithParam<const char*> {
 protected:
  // Runs the program and expects a clean exit with exactly `expected` on stdout.
  void expect_output(const std::string& input, const std::string& expected) const {
    const ck::RunResult r = run_program(GetParam(), input);
    ASSERT_TRUE(r.status.success()) << r.status.describe() << "\n" << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
  // Runs the program on all the trees at once and names the first tree answered wrongly.
  void expect_oracle_answers(const std::vector<Tree>& trees) const {
    const ck::RunResult r = run_program(GetParam(), tree_tour::format(trees));
    ASSERT_TRUE(r.status.success()) << r.status.describe() << "\n" << r.err;
    const std::string expected = tree_tour::answers(trees);
    if (r.out == expected) return;
    const auto want = lines(expected), got = lines(r.out);
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
      if (i < want.size() && i < got.size() && want[i] == got[i]) continue;
      ADD_FAILURE() << "test " << i + 1 << " of " << trees.size() << " (n = " << trees[std::min(i, trees.size() - 1)].n
                    << "): expected " << (i < want.size() ? want[i] : "no line") << ", got "
                    << (i < got.size() ? got[i] : "no line");
      return;
    }
    ADD_FAILURE() << "the answers agree but the line ends differ";
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      out.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
};

struct Case {
  const char* what;
  const char* input;
  const char* expected;
};

// The answer is 2(n - 1) minus the diameter.
const Case kCases[] = {
    {"no tests", "0\n", ""},
    {"one vertex", "1\n1\n", "0\n"},
    {"one edge", "1\n2\n1 2\n", "1\n"},
    {"one edge, ends swapped", "1\n2\n2 1\n", "1\n"},
    {"path in order", "1\n5\n1 2\n2 3\n3 4\n4 5\n", "4\n"},
    {"path shuffled, ends swapped", "1\n5\n4 3\n2 1\n5 4\n3 2\n", "4\n"},
    {"path with vertex 1 in the middle", "1\n5\n2 3\n1 2\n4 1\n5 4\n", "4\n"},
    {"star around vertex 1", "1\n4\n1 2\n1 3\n1 4\n", "4\n"},
    {"star around another vertex", "1\n7\n5 1\n5 2\n3 5\n5 4\n6 5\n5 7\n", "10\n"},
    // The longest path 2-3-4-5-6 has 4 edges, and vertex 1 hangs off its middle: the greatest
    // distance from vertex 1 is only 3, and an answer built on it would be 7.
    {"longest path avoids vertex 1", "1\n6\n1 4\n2 3\n3 4\n4 5\n5 6\n", "6\n"},
    {"longest path avoids vertex 1, edges reordered", "1\n6\n6 5\n4 1\n3 2\n5 4\n4 3\n", "6\n"},
    {"farthest vertices on both sides of vertex 1", "1\n7\n1 2\n2 3\n1 4\n4 5\n1 6\n6 7\n", "8\n"},
    {"large test then small ones", "3\n6\n1 2\n2 3\n3 4\n4 5\n5 6\n2\n1 2\n1\n", "5\n1\n0\n"},
    {"small test then a larger one", "2\n2\n2 1\n5\n1 2\n1 3\n1 4\n1 5\n", "1\n6\n"},
    {"tokens on one line, tabs and carriage returns", "2 3 1 2\t2 3\r\n4 4 1\n\n1 2 3 1\n", "2\n4\n"},
    {"input after the last test is not read", "1\n2\n1 2\n3\n1 2 junk\n", "1\n"},
};

TEST_P(TreeTour, AnswersTheHandCheckedCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    expect_output(c.input, c.expected);
  }
}

// Many trees of every shape per input, so that each test also follows tests of other sizes.
TEST_P(TreeTour, MatchesTheBreadthFirstAnswerOnRandomTrees) {
  std::mt19937_64 rng(7);
  const int per_size = kSanitized ? 1 : 4;
  for (Shape shape : tree_tour::kShapes) {
    SCOPED_TRACE(std::string(tree_tour::name(shape)));
    std::vector<Tree> trees;
    for (int n = 1; n <= 60; ++n)
      for (int k = 0; k < per_size; ++k) trees.push_back(tree_tour::make_tree(shape, n, rng));
    for (int k = 0; k < 20 * per_size; ++k) {
      const int n = std::uniform_int_distribution<int>(61, 3000)(rng);
      trees.push_back(tree_tour::make_tree(shape, n, rng));
    }
    trees.push_back(tree_tour::make_tree(shape, kSanitized ? 20'000 : 100'000, rng));
    std::shuffle(trees.begin(), trees.end(), rng);
    expect_oracle_answers(trees);
  }
}

// Vertex 1 at one end: both sweeps nest n - 1 levels deep, far beyond 8 MiB of stack.
TEST_P(TreeTour, AnswersAPathOfAMillionVerticesFromItsEnd) {
  const std::vector<Tree> trees{tree_tour::deep_path(1'000'000)};
  expect_output(tree_tour::format(trees), "999999\n");
}

// The depth table starts with room for 200,000 vertices: larger tests grow it, smaller ones
// after them cut it back, and no answer sees anything of another test.
TEST_P(TreeTour, TestsAboveTwoHundredThousandVerticesAmongSmallerOnes) {
  std::mt19937_64 rng(11);
  std::vector<Tree> trees;
  const int sizes[] = {5, 300'000, 3, 1, 200'001, 250'000, 7, 100'000, 199'999, 2};
  for (int n : sizes) trees.push_back(tree_tour::make_tree(tree_tour::kShapes[rng() % std::size(tree_tour::kShapes)], n, rng));
  expect_oracle_answers(trees);
}

constexpr const char* kNotATree = "test 1: the edges do not form a tree";
const std::string kOneEdgeRepeated = [] {
  std::string s = "1\n20000\n";
  for (int i = 1; i < 20000; ++i) s += i % 2 ? "1 2\n" : "2 1\n";
  return s;
}();

TEST_P(TreeTour, RefusesVertexCountsAndNumbersNoTreeHas) {
  const std::string name = GetParam();
  struct Refusal {
    const char* what;
    const char* input;
    const char* out;  // answers of the tests before the refused one
    const char* err;  // after "<program>: "
  };
  const Refusal refusals[] = {
      {"no vertices", "1\n0\n", "", "test 1: vertex count 0 is below 1"},
      {"negative vertex count", "2\n-3\n1\n", "", "test 1: vertex count -3 is below 1"},
      {"vertex 0", "1\n3\n1 2\n0 3\n", "", "test 1: edge 2: vertex 0 is outside 1..3"},
      {"vertex n + 1", "1\n3\n4 2\n1 3\n", "", "test 1: edge 1: vertex 4 is outside 1..3"},
      {"second end out of range", "1\n3\n1 2\n2 -1\n", "", "test 1: edge 2: vertex -1 is outside 1..3"},
      {"in a later test", "3\n2\n1 2\n1\n4\n1 2\n2 5\n", "1\n0\n", "test 3: edge 2: vertex 5 is outside 1..4"},
      {"count missing", "2\n1\n", "0\n", "test 2: the input ends where the vertex count is due"},
      {"edges missing", "1\n3\n1 2\n", "", "test 1: edge 2: the input ends where a vertex number is due"},
      {"not a number", "1\n3\n1 2\nx 3\n", "", "test 1: edge 2: a vertex number is not a "},
      {"second end not a number", "1\n3\n1 2\n3 y\n", "", "test 1: edge 2: a vertex number is not a "},
      {"count not a number", "2\n1\nz\n", "0\n", "test 2: the vertex count is not a "},
      // n - 1 edges that are no tree: each has a cycle, a repeated edge or a self-loop, and
      // leaves a vertex unconnected. The traversal from vertex 1 is stopped, or ends short.
      {"a triangle beside a lone vertex", "2\n1\n4\n1 2\n2 3\n3 1\n", "0\n", "test 2: the edges do not form a tree"},
      {"vertex 1 alone, a triangle elsewhere", "1\n4\n2 3\n3 4\n4 2\n", "", kNotATree},
      {"an edge given twice", "2\n2\n1 2\n3\n1 2\n2 1\n", "1\n", "test 2: the edges do not form a tree"},
      {"a self-loop", "1\n3\n1 2\n2 2\n", "", kNotATree},
      {"a self-loop at vertex 1", "1\n3\n1 1\n1 2\n", "", kNotATree},
      // Vertex 2 is visited once per copy, n visits in all, but each visit reads its whole
      // list: refused by the entry budget instead of n^2 steps.
      {"one edge given n - 1 times", kOneEdgeRepeated.c_str(), "", kNotATree},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.what);
    const ck::RunResult r = run_program(name, c.input);
    EXPECT_TRUE(r.status.exited && r.status.code == 1) << r.status.describe();
    EXPECT_EQ(r.out, c.out);
    const std::string prefix = name + ": " + c.err;
    EXPECT_EQ(r.err.substr(0, prefix.size()), prefix) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.err.ends_with('\n')) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TreeTour, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param); });

TEST(TreeTourGenerator, VertexOneIsOffEveryLongestPathOfTheOffsideShape) {
  std::mt19937_64 rng(3);
  for (int n = 6; n <= 200; ++n) {
    const Tree tree = tree_tour::make_tree(Shape::far_from_one, n, rng);
    ASSERT_EQ(tree.edges.size(), static_cast<std::size_t>(n - 1));
    // Vertex 1 is a leaf, so the longest path through it is its greatest distance.
    EXPECT_EQ(std::count_if(tree.edges.begin(), tree.edges.end(), [](auto e) { return e.first == 1 || e.second == 1; }), 1);
    const auto from_one = tree_tour::distances(tree, 1);
    const auto diameter = 2 * (n - 1) - tree_tour::tour_length(tree);
    EXPECT_LT(*std::max_element(from_one.begin() + 1, from_one.end()), diameter) << "n = " << n;
  }
}

TEST(TreeTourDepths, TestCountOfZeroOrBelowWritesNothing) {
  for (const char* input : {"0\n", "0\n1\n1\n", "-1\n1\n1\n", "-7\n", "-9223372036854775808\n2\n1 2\n"}) {
    SCOPED_TRACE(input);
    const ck::RunResult r = run_program("tree_tour_depths", input);
    EXPECT_TRUE(r.status.success()) << r.status.describe() << "\n" << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

// Reads from `fd` until a line feed or the deadline; returns what arrived.
std::string read_line(int fd, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  std::string got;
  while (got.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[256];
    const ssize_t k = ::read(fd, buf, sizeof buf);
    if (k <= 0) break;
    got.append(buf, static_cast<std::size_t>(k));
  }
  return got;
}

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t k = ::write(fd, text.data(), text.size());
    ASSERT_GT(k, 0);
    text.remove_prefix(static_cast<std::size_t>(k));
  }
}

// A judge that feeds one test at a time waits for each answer before sending the next.
TEST(TreeTourFarthest, EachAnswerArrivesWhileTheInputIsStillOpen) {
  const std::string argv[] = {ck::testing::bin("tree_tour_farthest")};
  ck::SpawnOptions options;
  options.err = ck::Stream::discarded();
  options.stack_limit_bytes = ck::testing::kDefaultStackLimit;
  ck::Child child(argv, options);
  const auto within = std::chrono::seconds(kSanitized ? 60 : 20);
  write_all(child.stdin_fd(), "3\n3\n1 2\n2 3\n");
  ASSERT_EQ(read_line(child.stdout_fd(), within), "2\n");
  write_all(child.stdin_fd(), "1\n");
  EXPECT_EQ(read_line(child.stdout_fd(), within), "0\n");
  write_all(child.stdin_fd(), "2\n2 1\n");
  child.close_stdin();
  EXPECT_EQ(read_line(child.stdout_fd(), within), "1\n");
  const auto deadline = std::chrono::steady_clock::now() + within;
  std::optional<ck::ExitStatus> status;
  while (!(status = child.try_wait()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(status) << "still running after its input ended";
  EXPECT_TRUE(status->success()) << status->describe();
}

}  // namespace
