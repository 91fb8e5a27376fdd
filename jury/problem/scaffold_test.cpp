// `jury new` for each kind of problem, end to end as a setter runs it: the problem laid out in a
// temporary tree, its tools built as its CMakeLists.txt builds them (the limits header from its
// definition, then the plain compiler with the common headers), then data, the matrix, stress
// (every program agreeing, and hunting the wrong one with shrinking), mutate (a few operators,
// to keep the time small), keep (the hunt's shrunk input into one group; the same bytes refused
// for another), the matrix again, the export and the package check against that matrix. The
// checker kind adds a right program with another tie order (no difference, no survivor) and a
// checker that fails (a tool failure); an interactive problem a program that is rejected and then
// exits 1 (wrong answer every time).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "testing.h"

namespace fs = std::filesystem;

namespace {

ck::RunResult run(std::vector<std::string> argv) {
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(600);
  return ck::run(argv, "", o);
}

std::string section(const std::string& out, const std::string& from) {
  const auto a = out.find(from);
  if (a == std::string::npos) return {};
  const auto b = out.find("\n---", a + from.size());
  return out.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size() + 1);
}

// One problem made by `jury new --kind KIND` in its own tree, its tools built.
class NewProblem {
 public:
  NewProblem(const std::string& name, const std::string& kind, const std::vector<std::string>& tools)
      : name_(name), dir_(fs::path(CK_BIN_DIR).parent_path() / "scaffold_test" / name) {
    fs::remove_all(dir_);
    const auto made = run({jury_, "new", name, "--kind", kind, "--into", (dir_ / "tree").string()});
    EXPECT_EQ(made.status.code, 0) << made.out << made.err;
    EXPECT_NE(made.out.find(name + "/problem.yaml"), std::string::npos) << made.out;
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "generated");
    const auto limits = run({ck::testing::bin("jury_limits"), definition().string(),
                             (dir_ / "generated" / (name + "_limits.h")).string()});
    EXPECT_EQ(limits.status.code, 0) << limits.err;
    for (const auto& tool : tools) {
      const auto c = run({"g++", "-O2", "-std=c++20", "-Wall", "-Wextra", "-Werror",
                          "-I" + (ck::testing::source_dir() / "common").string(), "-I" + (dir_ / "generated").string(),
                          (folder() / (name + "_" + tool + ".cpp")).string(), "-o",
                          (dir_ / "bin" / (name + "_" + tool)).string()});
      EXPECT_TRUE(c.status.success()) << tool << ": " << c.err;
    }
  }

  fs::path folder() const { return dir_ / "tree" / name_; }
  fs::path definition() const { return folder() / "problem.yaml"; }
  const fs::path& dir() const { return dir_; }

  // A jury command on this problem: its definition, tools and data folder.
  ck::RunResult jury(std::vector<std::string> args, bool with_out = true) const {
    args.insert(args.begin(), jury_);
    args.insert(args.end(), {"--definition", definition().string(), "--bin", (dir_ / "bin").string()});
    if (with_out) args.insert(args.end(), {"--out", (dir_ / "data").string()});
    return run(args);
  }

  // A program added to the definition, compiled by the jury from its source.
  void add_program(const std::string& program, const std::string& source, const std::string& declaration) {
    jury::write_file(folder() / "submissions" / (program + ".cpp"), source);
    std::string yaml = jury::read_file(definition());
    yaml.insert(yaml.find("\ntests:\n") + 1, "  " + program + ":\n    source: submissions/" + program +
                                                 ".cpp\n" + declaration);
    jury::write_file(definition(), yaml);
  }

  // data, matrix (every verdict as declared), the JSON for the package check.
  void matrix() const {
    const auto data = jury({"data"});
    ASSERT_EQ(data.status.code, 0) << data.out << data.err;
    const auto m = jury({"matrix", "--json", (dir_ / "m.json").string()});
    ASSERT_EQ(m.status.code, 0) << m.out << m.err;
    EXPECT_NE(m.out.find("every verdict as declared"), std::string::npos) << m.out;
  }

  // Stress hunting `wrong`: caught, the input shrunk; the shrunk input, written to a file.
  fs::path hunt(const std::string& wrong, const std::string& expected) const {
    const auto r = jury({"stress", "--hunt", wrong, "--seed", "1", "--count", "200"});
    EXPECT_EQ(r.status.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(wrong + " fails"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("shrunk in"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    const std::string input = section(r.out, "--- input\n");
    EXPECT_FALSE(input.empty()) << r.out;
    jury::write_file(dir_ / "hunted.in", input);
    return dir_ / "hunted.in";
  }

  // The input kept as a test of `group` that catches `wrong`; the same bytes refused for `other`.
  void keep(const fs::path& input, const std::string& group, const std::string& other, const std::string& wrong) const {
    const auto kept = jury({"keep", "--group", group, "--input", input.string(), "--why", "found by stress",
                            "--catches", wrong},
                           false);
    EXPECT_EQ(kept.status.code, 0) << kept.out << kept.err;
    EXPECT_TRUE(fs::exists(folder() / "tests" / (group + "_kept_01.in")));
    const auto again = jury({"keep", "--group", other, "--input", input.string(), "--why", "again"}, false);
    EXPECT_EQ(again.status.code, 2) << again.out << again.err;
    EXPECT_NE(again.err.find("kept already, as tests/" + group + "_kept_01.in"), std::string::npos) << again.err;
  }

  // Mutation testing of `program` with a few operators: exit 0, no survivor; the run's JSON.
  nlohmann::json mutate(const std::string& program, const std::vector<std::string>& operators) const {
    std::vector<std::string> args{"mutate", "--program", program, "--jobs", "2", "--stress-seconds", "2",
                                  "--json", (dir_ / "mutate.json").string()};
    for (const auto& op : operators) args.insert(args.end(), {"--operator", op});
    const auto r = jury(args);
    EXPECT_EQ(r.status.code, 0) << r.out << r.err;
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(jury::read_file(dir_ / "mutate.json"));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << r.out << r.err;
      return j;
    }
    for (const auto& m : j.at("mutants")) EXPECT_NE(m.at("status"), "survived") << m.dump() << "\n" << r.out;
    EXPECT_GT(j.at("score").at("killed").get<int>(), 0) << r.out;
    return j;
  }

  // Export, and the package judged against the matrix.
  void package(const std::string& package_name) const {
    const auto exported = jury({"export", "--data", (dir_ / "data").string(), "--out", (dir_ / "packages").string()},
                               false);
    ASSERT_EQ(exported.status.code, 0) << exported.out << exported.err;
    const fs::path pkg = dir_ / "packages" / package_name;
    for (const auto& e : fs::recursive_directory_iterator(pkg))
      EXPECT_NE(e.path().filename().string().front(), '.') << "a name the format does not allow: " << e.path();
    const auto check = run({jury_, "check-package", pkg.string(), "--matrix", (dir_ / "m.json").string()});
    EXPECT_EQ(check.status.code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("0 differ"), std::string::npos) << check.out;
  }

 private:
  std::string name_;
  fs::path dir_;
  std::string jury_ = ck::testing::bin("jury");
};

class Scaffold : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ck::testing::kSanitized) GTEST_SKIP() << "the problem's programs are compiled by the jury without the sanitizers";
    start_ = std::chrono::steady_clock::now();
  }
  void TearDown() override {
    std::cout << "  the round took " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count()
              << " s\n";
  }
  std::chrono::steady_clock::time_point start_;
};

TEST_F(Scaffold, ABatchProblemGoesThroughEveryCommand) {
  const NewProblem p("demo_sum", "batch", {"validator", "gen"});
  // A second time: the folder is there, nothing is overwritten; a bad name or kind is refused.
  const std::string into = (p.dir() / "tree").string();
  EXPECT_EQ(run({ck::testing::bin("jury"), "new", "demo_sum", "--into", into}).status.code, 2);
  EXPECT_EQ(run({ck::testing::bin("jury"), "new", "Demo", "--into", into}).status.code, 2);
  EXPECT_EQ(run({ck::testing::bin("jury"), "new", "demo", "--kind", "special", "--into", into}).status.code, 2);
  ASSERT_EQ(p.jury({"data", "--pin"}).status.code, 0);
  p.matrix();
  const auto agree = p.jury({"stress", "--count", "50"});
  EXPECT_EQ(agree.status.code, 0) << agree.out << agree.err;
  // The 32-bit sum, shrunk to one small test.
  const fs::path input = p.hunt("demo_sum_int_sum", "test case 1: demo_sum_int_sum answers");
  EXPECT_TRUE(jury::read_file(input).starts_with("1\n")) << "one test case left: " << jury::read_file(input);
  p.mutate("demo_sum_sum", {"narrow64", "lt_to_le"});
  p.keep(input, "large", "small", "demo_sum_int_sum");
  p.matrix();
  p.package("demosum");
}

TEST_F(Scaffold, ACheckerProblemIsJudgedByItsChecker) {
  NewProblem p("demo_sort", "checker", {"validator", "gen", "checker"});
  // Another right answer: equal values with the larger index first.
  p.add_program("demo_sort_ties_last", R"(// Equal values with the larger index first.
#include <algorithm>
#include <cstdio>
#include <vector>

int main() {
  int t = 0;
  if (std::scanf("%d", &t) != 1) return 1;
  while (t-- > 0) {
    int n = 0;
    if (std::scanf("%d", &n) != 1) return 1;
    std::vector<long long> a(n);
    for (auto& v : a)
      if (std::scanf("%lld", &v) != 1) return 1;
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = n - 1 - i;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return a[x] < a[y]; });
    for (int i = 0; i < n; ++i) std::printf("%d%c", order[i] + 1, i + 1 < n ? ' ' : '\n');
  }
}
)",
                "    expected: accepted\n    why: equal values with the larger index first, another right order\n");
  ASSERT_EQ(p.jury({"data", "--pin"}).status.code, 0);
  p.matrix();
  // Every program right by the checker: no difference, though the tie orders differ.
  const auto agree = p.jury({"stress", "--count", "100"});
  EXPECT_EQ(agree.status.code, 0) << agree.out << agree.err;
  EXPECT_NE(agree.out.find("no difference"), std::string::npos) << agree.out;
  // A tie loses its indices: the checker rejects, and the input shrinks to one tie of two.
  const fs::path input = p.hunt("demo_sort_by_value", "wrong_answer: the output");
  EXPECT_EQ(jury::read_file(input).substr(0, 4), "1\n2\n") << jury::read_file(input);
  // The mutants that only reorder ties are no survivors: `<=` in the stable sort is accepted
  // by the checker on every input.
  const nlohmann::json j = p.mutate("demo_sort_sort", {"lt_to_le", "plus_to_minus", "minus_to_plus"});
  for (const auto& m : j.at("mutants")) {
    if (m.at("operator") == "lt_to_le" && m.at("before").get<std::string>().find("stable_sort") != std::string::npos) {
      EXPECT_EQ(m.at("status"), "likely_equivalent") << m.dump();
    }
  }
  p.mutate("demo_sort_ties_last", {"lt_to_le", "plus_to_minus", "minus_to_plus"});
  p.keep(input, "ties", "distinct", "demo_sort_by_value");
  p.matrix();
  p.package("demosort");

  // A checker that fails is a tool failure, never a difference: one line naming it, exit 4.
  const fs::path checker = p.dir() / "bin" / "demo_sort_checker";
  jury::write_file(checker, "#!/bin/sh\necho the checker broke >&2\nexit 3\n");
  fs::permissions(checker, fs::perms::owner_exec, fs::perm_options::add);
  const auto broken = p.jury({"stress", "--count", "5"});
  EXPECT_EQ(broken.status.code, 4) << broken.out << broken.err;
  std::vector<std::string> said;
  std::istringstream lines(broken.err);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("jury ")) said.push_back(line);
  ASSERT_EQ(said.size(), 1u) << broken.err;
  EXPECT_NE(said[0].find("demo_sort_checker"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("exit status 3"), std::string::npos) << said[0];
  EXPECT_EQ(broken.out.find("fails"), std::string::npos) << "no difference reported: " << broken.out;
}

TEST_F(Scaffold, AnInteractiveProblemTalksWithItsInteractor) {
  NewProblem p("demo_guess", "interactive", {"validator", "gen", "interactor"});
  ASSERT_EQ(p.jury({"data", "--pin"}).status.code, 0);
  p.matrix();
  const auto m = nlohmann::json::parse(jury::read_file(p.dir() / "m.json"));
  bool counted = false;
  for (const auto& b : m.at("problems").at(0).value("protocol_bounds", nlohmann::json::array())) {
    counted = b.at("bound") == "queries" && b.at("largest") == 30;
  }
  EXPECT_TRUE(counted) << "the interactor's count reaches the bound: " << m.at("problems").at(0).dump();
  EXPECT_TRUE(m.at("problems").at(0).at("unreached_bounds").empty()) << m.at("problems").at(0).at("unreached_bounds");
  // Stress runs the problem's own interactor, and shows both dialogues.
  const auto agree = p.jury({"stress", "--count", "30"});
  EXPECT_EQ(agree.status.code, 0) << agree.out << agree.err;
  const fs::path input = p.hunt("demo_guess_one_by_one", "query 31 is over the limit of 30");
  EXPECT_EQ(jury::read_file(input), "32\n31\n") << "the least n and x that take 31 questions";
  p.mutate("demo_guess_bisect", {"lt_to_le", "plus_to_minus", "negate_if"});
  p.keep(input, "large", "small", "demo_guess_one_by_one");
  p.matrix();
  p.package("demoguess");
}

// One question too many where the bisection needs all 30 (n = 10^9, x = 1): the interactor
// rejects it and closes the program's input, and the program exits 1 on the end of its input.
// The interactor's rejection came first: wrong answer every time, in the matrix and in the
// package check.
TEST_F(Scaffold, ARejectedProgramThatExitsOneIsWrongAnswerEveryTime) {
  NewProblem p("demo_reject", "interactive", {"validator", "gen", "interactor"});
  p.add_program("demo_reject_one_more", R"(// The bisection, then one question more before the answer.
#include <cstdio>

int main() {
  long long n = 0;
  if (std::scanf("%lld", &n) != 1) return 1;
  long long lo = 1, hi = n;
  int yes = 0;
  while (lo < hi) {
    const long long m = lo + (hi - lo) / 2;
    std::printf("? %lld\n", m);
    std::fflush(stdout);
    if (std::scanf("%d", &yes) != 1) return 1;
    if (yes == 1) {
      hi = m;
    } else {
      lo = m + 1;
    }
  }
  std::printf("? %lld\n", lo);
  std::fflush(stdout);
  if (std::scanf("%d", &yes) != 1) return 1;
  std::printf("! %lld\n", lo);
  std::fflush(stdout);
}
)",
                "    expected: accepted\n    groups:\n      large: wrong_answer\n"
                "    why: one question more than the bisection; the 31st is over the limit, and it exits 1 when the "
                "judge closes its input\n");
  ASSERT_EQ(p.jury({"data", "--pin"}).status.code, 0);
  p.matrix();
  for (int k = 0; k < 10; ++k) {
    const auto again = p.jury({"matrix", "--program", "demo_reject_one_more", "--quick"});
    EXPECT_EQ(again.status.code, 0) << again.out << again.err;
  }
  p.package("demoreject");
}

}  // namespace
