// check_samples end to end: the real programs on the real samples, then a folder of programs
// and samples made here, to see each cell (ok, ok*, FAIL, ERR) and each usage error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing.h"

namespace fs = std::filesystem;

namespace {

using ck::testing::bin;

ck::RunResult check(const std::vector<std::string>& args) {
  std::vector<std::string> argv{bin("check_samples")};
  argv.insert(argv.end(), args.begin(), args.end());
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(300);
  return ck::run(argv, "", o);
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A bin folder whose manifest lists shell scripts as batch programs of a problem "demo", and
// the real hidden-prime judge and one guessing program; and a samples folder for both.
class CheckSamples : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("check_samples_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    script("echo_twice", "#!/bin/sh\nread a; echo $a; echo $a\n");
    script("crasher", "#!/bin/sh\necho 1; exit 3\n");  // right on "one", but a crash is never a match
    fs::create_symlink(bin("prime_judge"), dir_ / "bin" / "prime_judge");
    fs::create_symlink(bin("prime_guess_crt"), dir_ / "bin" / "prime_guess_crt");
    write(dir_ / "bin" / "programs.tsv",
          "demo\techo_twice\tbatch\t-\ndemo\tcrasher\tbatch\t-\nprime_guess\tprime_guess_crt\tinteractive\tprime_judge\n");
    write(dir_ / "samples/demo/one.in", "1\n");
    write(dir_ / "samples/demo/one.ans", "1\n1\n");
    write(dir_ / "samples/demo/two.in", "2\n");
    write(dir_ / "samples/demo/two.ans", "2\n");                 // echo_twice writes 2 twice: FAIL
    write(dir_ / "samples/demo/two.crasher.ans", "1\n");         // declared, but it exits 3: ERR
    write(dir_ / "samples/demo/three.in", "3\n");
    write(dir_ / "samples/demo/three.ans", "9\n");
    write(dir_ / "samples/demo/three.echo_twice.ans", "3\n3\n");  // declared difference: ok*
    write(dir_ / "samples/prime_guess/x19.in", "19\n");
    write(dir_ / "samples/prime_guess/x19.ans", "19\n");
    write(dir_ / "samples/prime_guess/x23.in", "23\n");
    write(dir_ / "samples/prime_guess/x23.ans", "none\n");       // it does answer: FAIL
  }
  void TearDown() override { fs::remove_all(dir_); }

  void script(const std::string& name, const std::string& text) {
    write(dir_ / "bin" / name, text);
    fs::permissions(dir_ / "bin" / name, fs::perms::owner_all);
  }
  std::vector<std::string> folders() const {
    return {"--bin", (dir_ / "bin").string(), "--samples", (dir_ / "samples").string()};
  }

  fs::path dir_;
};

// The default folders: the tool's own bin/ and the repository's samples/ (the whole run is the
// main job, which CI runs on its own).
TEST(CheckSamplesReal, FindsTheBuiltProgramsAndTheSamplesByDefault) {
  const ck::RunResult r = check({"--problem", "passes"});
  EXPECT_EQ(r.status.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("passes ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  passes_ordered_sets    ok"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 0 failed\n"), std::string::npos) << r.out;
}

TEST_F(CheckSamples, ShowsEachCellAndListsTheFailures) {
  std::vector<std::string> args = folders();
  args.push_back("--problem");
  args.push_back("demo");
  const ck::RunResult r = check(args);
  EXPECT_EQ(r.status.code, 1) << r.out << r.err;
  // Samples in name order: one, three, two.
  EXPECT_NE(r.out.find("demo (3 samples)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  echo_twice  ok    ok*    FAIL\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("              one   three  two\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  crasher     ERR   ERR    ERR\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("6 runs: 2 matched (1 of them a declared difference, ok*), 4 failed\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  echo_twice on demo/two: expected '2', got '2'\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  crasher on demo/two: exit status 3\n"), std::string::npos) << r.out;
}

TEST_F(CheckSamples, VerboseShowsWholeOutputs) {
  std::vector<std::string> args = folders();
  args.insert(args.end(), {"--problem", "demo", "--verbose"});
  const ck::RunResult r = check(args);
  EXPECT_NE(r.out.find("  echo_twice on demo/two: \n    expected:\n2\n    got:\n2\n2\n"), std::string::npos) << r.out;
}

TEST_F(CheckSamples, PlaysInteractiveProgramsAgainstTheirJudge) {
  std::vector<std::string> args = folders();
  args.insert(args.end(), {"--problem", "prime_guess"});
  const ck::RunResult r = check(args);
  EXPECT_EQ(r.status.code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("  prime_guess_crt  ok    FAIL\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("prime_guess_crt on prime_guess/x23: expected 'none', got '23'"), std::string::npos) << r.out;
}

TEST_F(CheckSamples, JudgeWithoutAVerdictIsAnError) {
  fs::remove(dir_ / "bin" / "prime_judge");
  script("prime_judge", "#!/bin/sh\necho not json\n");
  std::vector<std::string> args = folders();
  args.insert(args.end(), {"--problem", "prime_guess"});
  const ck::RunResult r = check(args);
  EXPECT_EQ(r.status.code, 1);
  EXPECT_NE(r.out.find("  prime_guess_crt  ERR   ERR\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("on prime_guess/x19: judge said: not json"), std::string::npos) << r.out;
}

TEST_F(CheckSamples, UsageErrorsAreOneLineWithStatusTwo) {
  struct Bad {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Bad> cases = {
      {{"--bogus"}, "check_samples: The following argument was not expected: --bogus (try --help)\n"},
      {{"--problem"}, "check_samples: --problem: 1 required NAME missing (try --help)\n"},
      {{"--bin", (dir_ / "nowhere").string()}, "check_samples: no programs.tsv in " + (dir_ / "nowhere").string()},
      {{"--bin", (dir_ / "bin").string(), "--problem", "chess"}, "check_samples: no programs for problem 'chess'\n"},
  };
  for (const Bad& c : cases) {
    const ck::RunResult r = check(c.args);
    EXPECT_EQ(r.status.code, 2) << c.args.front();
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
  }
  const ck::RunResult help = check({"--help"});
  EXPECT_EQ(help.status.code, 0);
  for (const char* option : {"--bin DIR", "--samples DIR", "--problem NAME", "--verbose", "ok*", "Exit status"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
