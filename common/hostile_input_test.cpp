// The batch programs on input that breaks their problem's format: counts that promise more
// than the input holds, numbers too large for the program's integers, values that would
// overflow its arithmetic, edges that are no tree, input that ends in the middle of a test,
// tokens that are not numbers, sizes whose storage cannot be had. Each row names the programs
// it applies to and what every one of them must do: end with the given status, after writing
// the answers of the tests before the fault, with one line on stderr naming the program and
// the fault. Programs run with the default 8 MiB stack limit in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "refuse.h"
#include "testing.h"

namespace {

using Programs = std::vector<std::string_view>;

const Programs kPasses32 = {"passes_ordered_sets", "passes_segment_tree"};
const Programs kPasses64 = {"passes_segment_bisect"};
const Programs kTrees32 = {"tree_tour_farthest"};
const Programs kTrees64 = {"tree_tour_depths"};
const Programs kPairs32 = {"pair_split_sorted"};
const Programs kPairs64 = {"pair_split_table", "pair_split_search", "pair_split_coin_search"};

Programs operator+(Programs a, const Programs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const Programs kPasses = kPasses32 + kPasses64;
const Programs kTrees = kTrees32 + kTrees64;
const Programs kPairs = kPairs32 + kPairs64;
const Programs kAll = kPasses + kTrees + kPairs;

constexpr int kRefused = ck::kRefusedExit;
constexpr int kOutOfMemory = ck::kOutOfMemoryExit;
constexpr long kOneGiB = 1L << 30;

struct Hostile {
  std::string what;
  Programs programs;
  std::string input;
  int status;
  std::string err;     // part of the one stderr line, which starts with "<program>: "
  std::string out;     // the answers of the tests before the fault, exactly
  long memory = 0;     // an address-space limit in bytes (0: none); not under the sanitizers
};

// A tree-tour test of n vertices whose n - 1 edges are `edges`.
std::string tree_test(int n, const std::vector<std::pair<int, int>>& edges) {
  std::string s = std::to_string(n) + "\n";
  for (auto [u, v] : edges) s += std::to_string(u) + " " + std::to_string(v) + "\n";
  return s;
}

// A chain of 40 vertices with every edge given twice, and 39 vertices left over: the
// traversal would enter the rest of the chain twice at every edge, 2^39 times at the end.
std::string doubled_chain() {
  std::vector<std::pair<int, int>> edges;
  for (int v = 1; v < 40; ++v) edges.insert(edges.end(), 2, {v, v + 1});
  return tree_test(79, edges);
}

// A cycle through vertices 1..n-1 and a lone vertex n: a traversal that never stops nests as
// deep as the stack lets it, so the refusal has to come at about n levels.
std::string long_cycle(int n) {
  std::vector<std::pair<int, int>> edges;
  for (int v = 1; v < n - 1; ++v) edges.emplace_back(v, v + 1);
  edges.emplace_back(n - 1, 1);
  return tree_test(n, edges);
}

const std::vector<Hostile>& rows() {
  static const std::vector<Hostile> table = {
      // A count beyond the tests present: the first read that finds nothing ends the run.
      {"more tests announced than present", kPairs64, "1000000000000000000\n1\n1 5\n4 2\n", kRefused,
       "test 2: the input ends where n is due", "3\n"},
      {"more tests announced than present", kPairs32, "2000000000\n1\n1 5\n4 2\n", kRefused,
       "test 2: the input ends where n is due", "3\n"},
      {"more tests announced than present", kPasses, "5\n1\n1\n2\n2 1\n", kRefused, "test 3: the input ends where n is due",
       "1\n2\n"},
      {"more tests announced than present", kTrees, "4\n1\n2\n1 2\n", kRefused,
       "test 3: the input ends where the vertex count is due", "0\n1\n"},
      {"a negative count wraps and runs until the input ends", kTrees32, "-1\n1\n", kRefused,
       "test 2: the input ends where the vertex count is due", "0\n"},
      {"no input at all", kAll, "", kRefused, "the input ends where the test count is due", ""},
      {"a test count that is no number", kPasses32 + kTrees32 + kPairs32, "some\n1\n1\n", kRefused,
       "the test count is not a 32-bit integer", ""},
      {"a test count that is no number", kPasses64 + kTrees64 + kPairs64, "some\n1\n1\n", kRefused,
       "the test count is not a 64-bit integer", ""},
      {"a test count beyond 64 bits", kPasses64 + kTrees64 + kPairs64, "18446744073709551616\n1\n1\n", kRefused,
       "the test count is not a 64-bit integer", ""},

      // An n too large for its type: the stream clamps it, and nothing is allocated for it.
      {"n beyond 32 bits", kPasses32, "2\n3\n3 1 2\n4294967297\n1\n", kRefused, "test 2: n is not a 32-bit integer",
       "2\n"},
      {"n beyond 32 bits, the last token", kPasses32, "2\n3\n3 1 2\n4294967297", kRefused,
       "test 2: n is not a 32-bit integer", "2\n"},
      {"n below -2^31", kPasses32, "2\n1\n1\n-4294967297\n", kRefused, "test 2: n is not a 32-bit integer", "1\n"},
      {"n beyond 64 bits", kPasses64, "2\n3\n3 1 2\n99999999999999999999\n1\n", kRefused,
       "test 2: n is not a 64-bit integer", "2\n"},
      {"n beyond 32 bits", kTrees32, "2\n2\n1 2\n4294967297\n1 2\n", kRefused,
       "test 2: the vertex count is not a 32-bit integer", "1\n"},
      {"n beyond 64 bits", kTrees64, "2\n2\n1 2\n99999999999999999999\n1 2\n", kRefused,
       "test 2: the vertex count is not a 64-bit integer", "1\n"},
      {"n beyond 32 bits", kPairs32, "2\n1\n1 5\n4 2\n4294967297\n", kRefused, "test 2: n is not a 32-bit integer",
       "3\n"},
      {"n beyond 64 bits", kPairs64, "2\n1\n1 5\n4 2\n-99999999999999999999\n", kRefused,
       "test 2: n is not a 64-bit integer", "3\n"},

      // Values too large for the program's integers, or that its arithmetic would overflow.
      {"a value beyond 32 bits", kPasses32, "2\n1\n1\n2\n1 4294967297\n", kRefused,
       "test 2: a value is not a 32-bit integer", "1\n"},
      {"a value beyond 64 bits", kPasses64, "2\n1\n1\n2\n1 99999999999999999999\n", kRefused,
       "test 2: a value is not a 64-bit integer", "1\n"},
      {"a value whose lifts would overflow", {"passes_segment_tree"}, "2\n1\n1\n2\n-2000000455 1\n", kRefused,
       "test 2: value -2000000455 at position 1 is below 0", "1\n"},
      {"the least 32-bit value", {"passes_segment_tree"}, "2\n1\n1\n1\n-2147483648\n", kRefused,
       "test 2: value -2147483648 at position 1 is below 0", "1\n"},
      {"a vertex number beyond 32 bits", kTrees32, "2\n1\n3\n1 2\n2 4294967299\n", kRefused,
       "test 2: edge 2: a vertex number is not a 32-bit integer", "0\n"},
      {"a vertex number beyond 64 bits", kTrees64, "2\n1\n3\n1 2\n99999999999999999999 2\n", kRefused,
       "test 2: edge 2: a vertex number is not a 64-bit integer", "0\n"},
      {"a cost beyond 32 bits", kPairs32, "2\n1\n1 5\n4 2\n1\n3000000000 1\n1 1\n", kRefused,
       "test 2: a cost is not a 32-bit integer", "3\n"},
      {"a cost beyond 64 bits", kPairs64, "2\n1\n1 5\n4 2\n1\n1 1\n1 -99999999999999999999\n", kRefused,
       "test 2: a cost is not a 64-bit integer", "3\n"},

      // Edges that are no tree: the traversals stop instead of running without end.
      {"a chain of 40 vertices with every edge twice", kTrees, "2\n1\n" + doubled_chain(), kRefused,
       "test 2: the edges do not form a tree", "0\n"},
      {"a cycle", kTrees, "2\n2\n1 2\n5\n1 2\n2 3\n3 4\n4 2\n", kRefused, "test 2: the edges do not form a tree", "1\n"},
      {"a cycle of a million vertices", kTrees, "2\n1\n" + long_cycle(1'000'001), kRefused,
       "test 2: the edges do not form a tree", "0\n"},

      // Input that ends in the middle of a test, or holds a token that is not a number.
      {"the input ends among the values", kPasses, "2\n1\n1\n3\n1 2\n", kRefused,
       "test 2: the input ends where a value is due", "1\n"},
      {"the input ends among the costs", kPairs, "2\n1\n1 5\n4 2\n2\n1 2 3 4\n1 2\n", kRefused,
       "test 2: the input ends where a cost is due", "3\n"},
      {"the input ends among the edges", kTrees, "2\n1\n3\n1 2\n3", kRefused,
       "test 2: edge 2: the input ends where a vertex number is due", "0\n"},
      {"n is a word", kPasses32, "2\n1\n1\nten\n", kRefused, "test 2: n is not a 32-bit integer", "1\n"},
      {"n is a word", kPairs32, "2\n1\n1 5\n4 2\nten\n", kRefused, "test 2: n is not a 32-bit integer", "3\n"},
      {"a value is a word", kPasses32, "2\n1\n1\n2\n1 x\n", kRefused, "test 2: a value is not a 32-bit integer", "1\n"},
      {"a value is a word", kPasses64, "2\n1\n1\n2\n1 x\n", kRefused, "test 2: a value is not a 64-bit integer", "1\n"},
      {"a cost is a word", kPairs64, "2\n0\n1\n1 five\n4 2\n", kRefused, "test 2: a cost is not a 64-bit integer", "0\n"},
      {"a vertex number is a word", kTrees32, "2\n1\n3\n1 2\nx 3\n", kRefused,
       "test 2: edge 2: a vertex number is not a 32-bit integer", "0\n"},

      // Storage that cannot be had ends the run as out of memory, the answers kept.
      {"a billion values under a 1 GiB limit", kPasses32, "2\n1\n1\n1000000000\n", kOutOfMemory,
       std::string(ck::kOutOfMemoryMessage), "1\n", kOneGiB},
      // The tree tours read a test's edges before they make its lists, so a vertex count that the
      // input does not back ends at the first missing edge, before any storage of that size.
      {"more vertices than a table can ever hold", kTrees64, "2\n1\n1000000000000000000\n", kRefused,
       "test 2: edge 1: the input ends where a vertex number is due", "0\n"},
      {"two billion vertices under a 1 GiB limit", kTrees, "2\n1\n2000000000\n", kRefused,
       "test 2: edge 1: the input ends where a vertex number is due", "0\n", kOneGiB},
      {"two hundred million vertices and one edge", kTrees, "2\n1\n212111111\n1 2\n", kRefused,
       "test 2: edge 2: the input ends where a vertex number is due", "0\n"},
  };
  return table;
}

TEST(HostileInput, EveryBatchProgramEndsWithItsStatusAndKeepsTheEarlierAnswers) {
  for (const Hostile& h : rows()) {
    if (h.memory && ck::testing::kSanitized) continue;  // the sanitizers' shadow memory needs more
    ck::RunOptions options = ck::testing::program_options();
    options.memory_limit_bytes = h.memory;
    for (std::string_view program : h.programs) {
      SCOPED_TRACE(std::string(program) + ": " + h.what);
      const ck::RunResult r = ck::testing::run_program(program, h.input, options);
      EXPECT_TRUE(r.status.exited && r.status.code == h.status) << r.status.describe() << "\n" << r.err;
      EXPECT_EQ(r.out, h.out);
      EXPECT_TRUE(r.err.starts_with(std::string(program) + ": ")) << r.err;
      EXPECT_NE(r.err.find(h.err), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_TRUE(r.err.ends_with('\n')) << r.err;
    }
  }
}

}  // namespace
