// jury mutate --package as a jury runs it, on the fixture package testdata/packages/mutation: the
// mean of a few integers judged by the default output validator within 0.01. Its C
// submission's mutants are judged by that tolerance (two decimals cut to one is killed, three
// decimals survive), the one that drops a line to stderr survives (the tests run it, nothing
// reads it), the ones in a branch no test takes are not covered, and the Python and two-file
// accepted submissions are said as not mutated. Without a stated time limit the limit is
// inferred as the package check infers it. Bad requests end with one line and their exit status,
// and so does a package whose output validator fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "package/package_testing.h"
#include "testing.h"

namespace {

namespace fs = std::filesystem;

using jury::package_testing::slurp;
using jury::package_testing::snapshot;
using jury::package_testing::spit;

const fs::path kFixture = ck::testing::source_dir() / "jury" / "testdata" / "packages" / "mutation";

class PackageMutationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("jury_package_mutation_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // `jury mutate ARGS`, its data folder (and so its default build cache) below this test's folder.
  ck::RunResult jury(std::vector<std::string> args) const {
    args.insert(args.begin(), {ck::testing::bin("jury"), "mutate"});
    args.insert(args.end(), {"--bin", std::string(CK_BIN_DIR), "--out", (root_ / "out").string(), "--jobs", "2"});
    ck::RunOptions o;
    o.timeout = std::chrono::seconds(ck::testing::kSanitized ? 900 : 300);
    return ck::run(args, "", o);
  }
  // A copy of the fixture to change.
  fs::path copy(const std::string& name) const {
    const fs::path to = root_ / name;
    fs::copy(kFixture, to, fs::copy_options::recursive);
    return to;
  }

  fs::path root_;
};

const nlohmann::json& mutant(const nlohmann::json& j, const std::string& name) {
  for (const auto& m : j.at("mutants"))
    if (m.at("name") == name) return m;
  static const nlohmann::json none;
  ADD_FAILURE() << "no mutant " << name;
  return none;
}

TEST_F(PackageMutationTest, MutantsAreJudgedByThePackagesOwnTestsAndTolerance) {
  const auto before = snapshot(kFixture);
  const fs::path json = root_ / "mutate.json";
  const ck::RunResult r = jury({"--package", kFixture.string(), "--json", json.string()});
  ASSERT_EQ(r.status.code, 0) << r.out << r.err;
  const nlohmann::json j = nlohmann::json::parse(slurp(json));

  // One decimal instead of two is off by 0.033 on secret/01 and 02: beyond 0.01, killed there
  // (whichever ran first); three decimals are within it: a survivor the tests cannot tell from
  // the submission.
  const auto& one_decimal = mutant(j, "mean.c:18:20 const_minus1");
  EXPECT_EQ(one_decimal.value("status", ""), "killed");
  EXPECT_NE(one_decimal.value("test", "").find("secret/0"), std::string::npos) << one_decimal;
  EXPECT_NE(one_decimal.value("test", ""), "secret/03") << "-100 has no decimals to lose";
  EXPECT_EQ(one_decimal.value("verdict", ""), "wrong_answer");
  EXPECT_NE(one_decimal.value("detail", "").find("beyond the tolerance"), std::string::npos) << one_decimal;
  EXPECT_EQ(mutant(j, "mean.c:18:20 const_plus1").value("status", ""), "survived");
  // The line to stderr runs on every test, and no validator reads it.
  const auto& quiet = mutant(j, "mean.c:17:3 remove_stmt");
  EXPECT_EQ(quiet.value("status", ""), "survived");
  EXPECT_NE(quiet.value("detail", "").find("a package has no generator"), std::string::npos) << quiet;
  // No test has n <= 0: its branch is not covered, neither compiled nor run.
  const auto& branch = mutant(j, "mean.c:9:5 remove_stmt");
  EXPECT_EQ(branch.value("status", ""), "not_covered");
  EXPECT_EQ(branch.value("detail", ""), "no test runs line 9");

  // Built as the package's C submissions are; the other accepted ones said, not mutated.
  EXPECT_EQ(j.at("compile").at("command"), "gcc -O2 -std=gnu17 -lm");
  ASSERT_EQ(j.at("programs").size(), 1u);
  EXPECT_EQ(j.at("programs")[0].at("source"), "submissions/accepted/mean.c");
  const std::string warnings = j.at("warnings").dump();
  EXPECT_NE(warnings.find("submissions/accepted/mean.py: not mutated: Python 3"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("submissions/accepted/split: not mutated: a folder of files"), std::string::npos) << warnings;
  EXPECT_EQ(j.value("no_stress", ""), "a package has no generator");
  EXPECT_EQ(j.at("time_limit"), 1.0);

  // The text: the limit's origin, and the score that says no stress ran.
  EXPECT_NE(r.out.find("package mutation: read as 2025-09"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("time limit 1 s (the package's problem.yaml)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; no stress: a package has no generator ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("left out: 3 not covered"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("mutation mutants: 39/39 done"), std::string::npos) << r.err;

  // Nothing written into the package, and no mutate.json of a problem in the data folder.
  EXPECT_EQ(snapshot(kFixture), before);
  EXPECT_FALSE(fs::exists(root_ / "out" / "mutation"));

  // A floor above the score: exit 1, every binary from the cache now.
  const ck::RunResult floor = jury({"--package", kFixture.string(), "--min-score", "0.99"});
  EXPECT_EQ(floor.status.code, 1) << floor.out << floor.err;
  EXPECT_NE(floor.out.find("every binary from the cache (36 mutants)"), std::string::npos) << floor.out;
}

TEST_F(PackageMutationTest, WithoutATimeLimitItIsInferredAsTheCheckInfersIt) {
  const fs::path pkg = copy("nolimit");
  std::string yaml = slurp(pkg / "problem.yaml");
  const auto at = yaml.find("  time_limit: 1\n");
  ASSERT_NE(at, std::string::npos);
  yaml.erase(at, std::string("  time_limit: 1\n").size());
  spit(pkg / "problem.yaml", yaml);
  const ck::RunResult r = jury({"--package", pkg.string(), "--operator", "negate_if"});
  ASSERT_EQ(r.status.code, 0) << r.out << r.err;
  // Every lower-bound submission ran (the Python one, the folder, and in 2025-09 the wrong
  // answer too), then the limit.
  EXPECT_NE(r.out.find("built: 4 of 4 programs"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("time limit inferred from 16 runs of the lower-bound submissions: 1 s"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(inferred from the lower-bound submissions' runs, as check-package infers it)"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("score 100.0 % of 3 scored"), std::string::npos) << r.out;
}

TEST_F(PackageMutationTest, BadRequestsEndWithOneLineAndTheirStatus) {
  const fs::path wrong = copy("wrong");  // the C submission as given fails a test
  spit(wrong / "data" / "secret" / "02.ans", "17.7\n");
  const fs::path no_c = copy("no_c");  // its accepted submissions are Python and a folder
  fs::remove(no_c / "submissions" / "accepted" / "mean.c");
  fs::create_directories(root_ / "empty");
  const std::string pkg = kFixture.string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases{
      {{"--package", pkg, "--program", "mean.py"}, 2, "submissions/accepted/mean.py is not mutated: Python 3"},
      {{"--package", pkg, "--program", "one_decimal"}, 2, "is not required to be accepted on every test case"},
      {{"--package", pkg, "--program", "nosuch"}, 2, "'nosuch' is not a submission of package mutation"},
      {{"--package", pkg, "--operator", "nosuch"}, 2, "no operator 'nosuch'"},
      {{"--package", pkg, "--problem", "passes"}, 2, "--problem is for a problem, not a package"},
      {{"--package", pkg, "--stress-seconds", "1"}, 2, "--stress-seconds is for a problem, not a package"},
      {{"--package", (root_ / "nosuch").string()}, 2, "no such package folder or .zip"},
      {{"--package", wrong.string()}, 2, "submissions/accepted/mean.c as built is not accepted on secret/02 (WA:"},
      {{"--package", no_c.string()}, 2, "has no accepted C or C++ submission of one source file to mutate"},
      {{"--package", (root_ / "empty").string()}, 3, "cannot be read"},
      // Its output validator aborts on the submission as given: the tool's line, and no mutant run.
      {{"--package", (kFixture.parent_path() / "crashingvalidator").string()}, 4,
       "an output validator of package crashingvalidator failed (above)"},
  };
  for (const Case& c : cases) {
    const ck::RunResult r = jury(c.args);
    EXPECT_EQ(r.status.code, c.status) << c.args[c.args.size() - 1] << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << "\n" << r.err;
  }
}

}  // namespace
