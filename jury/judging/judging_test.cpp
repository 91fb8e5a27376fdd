// The judging core: the verdict vocabulary and its sets against the package's folder rules, the
// token comparison, a run's environment, arguments and working folder, the compile cache, the replay of a hand-written dialogue, a busy dialogue
// judged too slow every time on a loaded machine, and the table of runs (jury/testdata/tiny/
// runs.yaml: a hang, a busy loop, a crash, a memory hog, an output flood, an answer then a hang,
// a slow but right program) judged by the matrix's path and by the package check's path alike,
// quiet and loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "judging/compile.h"
#include "judging/default_validator.h"
#include "base/files.h"
#include "judging/judging.h"
#include "testing.h"
#include "judging/verdict.h"

namespace fs = std::filesystem;
using jury::Verdict;
using jury::VerdictSet;

namespace {

TEST(Verdicts, NamesCodesAndParsing) {
  for (Verdict v : jury::kVerdicts) {
    EXPECT_EQ(jury::parse_verdict(jury::verdict_name(v)), v);
    EXPECT_EQ(jury::parse_verdict(jury::verdict_code(v)), v);
  }
  EXPECT_FALSE(jury::parse_verdict("wrong"));
  EXPECT_EQ(jury::folded(Verdict::memory_limit_exceeded), Verdict::run_time_error);
  EXPECT_EQ((VerdictSet{Verdict::time_limit_exceeded, Verdict::wrong_answer}).codes(), "[WA, TLE]");
  EXPECT_EQ((VerdictSet{Verdict::memory_limit_exceeded}).folded(), VerdictSet{Verdict::run_time_error});
}

// What a group's runs must show for each kind of expected set.
TEST(Verdicts, ExpectedSetsMeanWhatTheFoldersMean) {
  using V = Verdict;
  struct Case {
    VerdictSet expected;
    std::vector<V> got;
    bool fits;
    bool none_required;  // when it does not fit: no required verdict seen (else one not permitted)
    std::size_t index;
  } cases[] = {
      {{V::accepted}, {V::accepted, V::accepted}, true, false, 0},
      {{V::accepted}, {V::accepted, V::wrong_answer}, false, false, 1},
      {{V::wrong_answer}, {V::accepted, V::wrong_answer}, true, false, 0},
      {{V::wrong_answer}, {V::accepted, V::accepted}, false, true, 0},
      {{V::wrong_answer}, {V::time_limit_exceeded, V::wrong_answer}, false, false, 0},
      {{V::run_time_error}, {V::memory_limit_exceeded}, true, false, 0},  // MLE counts as RTE
      {{V::wrong_answer, V::time_limit_exceeded}, {V::time_limit_exceeded, V::accepted}, true, false, 0},
      {{V::wrong_answer, V::time_limit_exceeded}, {V::wrong_answer, V::run_time_error}, false, false, 1},
      {{V::time_limit_exceeded}, {V::judge_error}, false, false, 0},  // a judge error is never permitted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.codes());
    const auto miss = jury::unmet(c.expected, c.got);
    ASSERT_EQ(!miss, c.fits);
    if (miss) {
      EXPECT_EQ(miss->none_required, c.none_required);
      if (!c.none_required) {
        EXPECT_EQ(miss->index, c.index);
      }
    }
  }
  // The folders' own rules, and the rule an expected set stands for.
  ASSERT_NE(jury::folder_rule("wrong_answer"), nullptr);
  EXPECT_EQ(jury::folder_rule("wrong_answer")->permitted, (VerdictSet{V::accepted, V::wrong_answer}));
  EXPECT_EQ(jury::folder_rule("brute_force")->required, (VerdictSet{V::run_time_error, V::time_limit_exceeded}));
  EXPECT_EQ(jury::folder_rule("nowhere"), nullptr);
  const jury::FolderRule r = jury::rule_of({V::wrong_answer, V::time_limit_exceeded});
  EXPECT_EQ(r.permitted, (VerdictSet{V::accepted, V::wrong_answer, V::time_limit_exceeded}));
  EXPECT_EQ(r.required, (VerdictSet{V::wrong_answer, V::time_limit_exceeded}));
  EXPECT_TRUE(jury::rule_of({V::accepted}).required.empty());
}

TEST(TokenDifference, CaseAndSpacingDoNotMatterTheFirstDifferenceIsNamed) {
  struct Case {
    const char* output;
    const char* answer;
    const char* difference;  // "" when they agree
  } cases[] = {
      {"3\n-1\n", "3 -1", ""},
      {"  3 \t-1", "3\n-1\n", ""},
      {"YES\n", "yes\n", ""},
      {"", "", ""},
      {"3\n5\n", "3\n7\n", "line 2: got \"5\", expected \"7\""},
      {"3\n", "3\n7\n", "the output ends too early: expected \"7\" (answer line 2)"},
      {"3\n7\n8\n", "3\n7\n", "line 3: \"8\" after the last expected token"},
      {"3 5\n", "3\n7\n", "line 1: got \"5\", expected \"7\" (answer line 2)"},
      {"a\x01\"b\n", "c\n", "line 1: got \"a??b\", expected \"c\""},  // what is shown stays printable
  };
  for (const Case& c : cases) {
    const auto d = jury::token_difference(c.output, c.answer);
    EXPECT_EQ(d.value_or(""), c.difference) << c.output << " / " << c.answer;
  }
}

// The default output validator's options: each flag, the float tolerances on integers and on
// words, and the lists it refuses (with the argument at fault).
TEST(DefaultValidator, OptionsChangeWhatPasses) {
  struct Case {
    std::vector<std::string> args;
    const char* output;
    const char* answer;
    const char* difference;  // "" when it passes; otherwise a part of the message
  } cases[] = {
      {{}, "YES\n", "yes\n", ""},
      {{"case_sensitive"}, "YES\n", "yes\n", "got \"YES\", expected \"yes\""},
      {{"case_sensitive"}, "yes 3\n", "yes 3\n", ""},
      {{}, "3  -1", "3 -1\n", ""},
      {{"space_change_sensitive"}, "3 -1\n", "3 -1\n", ""},
      {{"space_change_sensitive"}, "3  -1\n", "3 -1\n", "the space before \"-1\" is \"  \", the answer's \" \""},
      {{"space_change_sensitive"}, "3\n-1\n", "3 -1\n", "the space before \"-1\""},
      {{"space_change_sensitive"}, "3 -1", "3 -1\n", "the output ends with \"\", the answer with \"\\n\""},
      {{"space_change_sensitive"}, " 3 -1\n", "3 -1\n", "the space before \"3\""},
      {{}, "1.0\n", "1\n", "got \"1.0\", expected \"1\""},  // without a tolerance a number is a word
      {{"float_tolerance", "1e-6"}, "1.0000005 2\n", "1 2.0\n", ""},  // integers compared as numbers too
      {{"float_tolerance", "1e-6"}, "1.000002\n", "1\n", "off by 2e-06, beyond the tolerance (absolute 1e-06, relative 1e-06"},
      {{"float_tolerance", "1e-6"}, "1000000.5\n", "1e6\n", ""},  // relative: 1e-6 x 1e6
      {{"float_tolerance", "1e-6"}, "+1.5 YES\n", "1.5 yes\n", ""},  // a word is still a word
      {{"float_tolerance", "1e-6"}, "abc\n", "1.5\n", "expected the number \"1.5\""},
      {{"float_tolerance", "1e-6"}, "nan\n", "1.5\n", "expected the number"},
      {{"float_tolerance", "1e-6"}, "inf\n", "1e999\n", "expected the number"},
      {{"float_tolerance", "1e-6"}, "1.5 2.5\n", "1.5\n", "\"2.5\" after the last expected token"},
      {{"float_tolerance", "1e-6"}, ".5\n", "0.5\n", ""},
      {{"float_tolerance", "1e-6"}, "5.\n", "5\n", ""},
      {{"float_tolerance", "1e-6"}, "1e\n", "1\n", "expected the number"},
      {{"float_absolute_tolerance", "0.1"}, "100.05\n", "100\n", ""},
      {{"float_absolute_tolerance", "0.1"}, "100.2\n", "100\n", "(absolute 0.1)"},
      {{"float_relative_tolerance", "0.01"}, "100.5\n", "100\n", ""},
      {{"float_relative_tolerance", "0.01"}, "0.005\n", "0\n", "relative 0.01 (0 here)"},
      {{"float_relative_tolerance", "0.01", "float_absolute_tolerance", "0.01"}, "0.005\n", "0\n", ""},
      {{"float_tolerance", "0", "case_sensitive", "space_change_sensitive"}, "2.50 X\n", "2.5 X\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " " + c.output + " / " + c.answer);
    const jury::DefaultValidatorOptions o = jury::parse_default_validator_args(c.args);
    const auto d = jury::default_validator_difference(c.output, c.answer, o);
    if (*c.difference == 0) {
      EXPECT_EQ(d, std::nullopt);
    } else {
      ASSERT_TRUE(d);
      EXPECT_NE(d->find(c.difference), std::string::npos) << *d;
    }
  }
  struct Refused {
    std::vector<std::string> args;
    std::size_t index;
    const char* why;
  } refused[] = {
      {{"case_sensitive", "case_sensitive"}, 1, "given twice"},
      {{"float_tolerance", "1e-6", "float_tolerance", "1e-6"}, 2, "given twice"},
      {{"float_tolerance", "1e-6", "float_absolute_tolerance", "1e-3"}, 2, "does not go with float_absolute_tolerance"},
      {{"float_relative_tolerance", "1e-3", "float_tolerance", "1e-6"}, 2, "does not go with float_relative_tolerance"},
      {{"float_relative_tolerance"}, 1, "needs a value"},
      {{"float_tolerance", "abc"}, 1, "'abc' is not a number"},
      {{"float_tolerance", "-1"}, 1, "not a finite number >= 0"},
      {{"float_tolerance", "1e999"}, 1, "not a finite number >= 0"},
      {{"case_sensitive", "float_tolerence", "1"}, 1, "'float_tolerence' is not an option"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    try {
      jury::parse_default_validator_args(r.args);
      ADD_FAILURE() << "accepted";
    } catch (const jury::DefaultValidatorArgsError& e) {
      EXPECT_EQ(e.index, r.index);
      EXPECT_NE(std::string(e.what()).find(r.why), std::string::npos) << e.what();
    }
  }
}

fs::path scratch(const std::string& name) {
  const fs::path d = fs::path(CK_BIN_DIR).parent_path() / "judging_test" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// What a judged run gets: the fixed environment (nothing of ours passes through), its working
// folder and its own arguments; the output validator gets the test's arguments after the three
// of the protocol. The checker keeps what it saw: the program's output, then its arguments.
TEST(JudgeRun, EnvironmentArgumentsAndWorkingFolderAreTheTestsOwn) {
  const fs::path d = scratch("judge-env");
  const fs::path program = d / "program.sh", checker = d / "checker.sh", seen = d / "seen.txt";
  jury::write_file(program, "#!/bin/sh\necho \"$@\"; pwd; env | sort\n");
  jury::write_file(checker, "#!/bin/sh\nshift 3\n{ cat; echo \"$@\"; } > " + seen.string() + "\nexit 42\n");
  fs::permissions(program, fs::perms::owner_all);
  fs::permissions(checker, fs::perms::owner_all);
  const fs::path in = d / "t.in", ans = d / "t.ans", work = d / "work";
  jury::write_file(in, "1\n");
  jury::write_file(ans, "1\n");
  fs::create_directories(work);
  jury::Judge judge;
  judge.output_validator = {checker.string()};
  judge.scratch = d / "feedback";
  jury::RunRequest request;
  request.validator_args = {"float_tolerance", "1e-6"};
  request.program_args = {"--case", "7"};
  request.workdir = work;
  ::setenv("PYTHONUNBUFFERED", "1", 1);
  const jury::Run run = jury::judge_run(judge, std::vector<std::string>{program.string()}, in, ans, request);
  ::unsetenv("PYTHONUNBUFFERED");
  ASSERT_EQ(run.verdict, Verdict::accepted) << run.detail;
  const std::string got = jury::read_file(seen);
  EXPECT_TRUE(got.starts_with("--case 7\n" + fs::canonical(work).string() + "\n")) << got;
  for (const std::string& e : jury::judged_environment()) EXPECT_NE(got.find(e + "\n"), std::string::npos) << e;
  EXPECT_EQ(got.find("PYTHONUNBUFFERED"), std::string::npos) << got;
  EXPECT_TRUE(got.ends_with("\nfloat_tolerance 1e-6\n")) << got;
}

// A problem without an output validator is judged by the default one with the test's options;
// options it does not take are a judge error that says so, never a comparison without them.
TEST(JudgeRun, TheDefaultValidatorTakesTheTestsOptions) {
  const fs::path d = scratch("judge-default");
  jury::write_file(d / "t.in", "");
  jury::write_file(d / "t.ans", "0.3333333\n");
  const std::vector<std::string> program{"/bin/sh", "-c", "echo 0.33333"};
  const jury::Judge judge;
  struct Case {
    std::vector<std::string> args;
    Verdict verdict;
    const char* detail;
  } cases[] = {
      {{}, Verdict::wrong_answer, "got \"0.33333\", expected \"0.3333333\""},
      {{"float_absolute_tolerance", "1e-4"}, Verdict::accepted, ""},
      {{"float_relative_tolerance", "1e-6"}, Verdict::wrong_answer, "beyond the tolerance"},
      {{"float_tolerance", "1e-4", "float_relative_tolerance", "1e-4"}, Verdict::judge_error,
       "default output validator: refuses its arguments: float_tolerance sets both tolerances"},
  };
  for (const Case& c : cases) {
    jury::RunRequest request;
    request.validator_args = c.args;
    const jury::Run r = jury::judge_run(judge, program, d / "t.in", d / "t.ans", request);
    EXPECT_EQ(r.verdict, c.verdict) << testing::PrintToString(c.args) << ": " << r.detail;
    EXPECT_NE(r.detail.find(c.detail), std::string::npos) << r.detail;
  }
}

// Multi-pass and what the output validator leaves: another pass for an accepted one with
// nextpass.in (its input the program's, or in a dialogue the interactor's), up to the limit;
// score.txt, score_multiplier.txt and teammessage.txt; and the ways a validator's files are
// judge errors. The validators are small shell scripts: pass N's input holds N.
TEST(JudgeRun, PassesScoresAndMessagesOfTheOutputValidator) {
  const fs::path d = scratch("judge-passes");
  jury::write_file(d / "t.in", "1\n");
  jury::write_file(d / "t.ans", "");
  // The batch program echoes its input; the dialogue's program echoes the interactor's line.
  const std::vector<std::string> echo{"/bin/sh", "-c", "cat"};
  const std::vector<std::string> talk{"/bin/sh", "-c", "read x; echo \"$x\""};
  // Each validator's part before its end: $x is the pass's input, $y the program's line.
  const std::string batch_head = "x=$(cat \"$1\"); y=$(cat); [ \"$y\" = \"$x\" ] || exit 43\n";
  const std::string dialogue_head = "x=$(cat \"$1\"); echo \"$x\"; read y; [ \"$y\" = \"$x\" ] || exit 43\n";
  struct Case {
    const char* name;
    bool interactive, multi_pass;
    int limit;
    std::string tail;  // the validator's end, after the head
    Verdict verdict;
    int passes;
    const char* detail;
    std::optional<double> score, multiplier;
    const char* team;
    const char* program = nullptr;  // a shell script in place of the echo
  } cases[] = {
      {"two passes", false, true, 2,
       "[ \"$x\" = 1 ] && echo 2 > \"$3/nextpass.in\"\necho 17.5 > \"$3/score.txt\"\necho well done > "
       "\"$3/teammessage.txt\"\nexit 42\n",
       Verdict::accepted, 2, "", 17.5, std::nullopt, "well done"},
      {"a dialogue of two passes", true, true, 2,
       "[ \"$x\" = 1 ] && echo 2 > \"$3/nextpass.in\"\necho 0.5 > \"$3/score_multiplier.txt\"\nexit 42\n",
       Verdict::accepted, 2, "", std::nullopt, 0.5, ""},
      {"judging stops at a rejection", false, true, 3, "echo no > \"$3/judgemessage.txt\"\nexit 43\n",
       Verdict::wrong_answer, 1, "no", std::nullopt, std::nullopt, ""},
      {"a rejection in the second pass", false, true, 2,
       "[ \"$x\" = 1 ] && echo 2 > \"$3/nextpass.in\"\n[ \"$x\" = 1 ] || { echo no > \"$3/judgemessage.txt\"; exit 43; }\nexit 42\n",
       Verdict::wrong_answer, 2, "pass 2: no", std::nullopt, std::nullopt, ""},
      {"a dialogue's crash in the second pass", true, true, 2, "[ \"$x\" = 1 ] && echo 2 > \"$3/nextpass.in\"\nexit 42\n",
       Verdict::run_time_error, 2, "pass 2: signal 6 (SIGABRT)", std::nullopt, std::nullopt, "",
       "read x; [ \"$x\" = 1 ] || kill -ABRT $$; echo \"$x\""},
      {"a pass beyond the limit", false, true, 2, "echo $((x + 1)) > \"$3/nextpass.in\"\nexit 42\n",
       Verdict::judge_error, 2, "asks for pass 3, beyond the limit of 2 passes", std::nullopt, std::nullopt, ""},
      {"three passes within a limit of three", false, true, 3,
       "[ \"$x\" -lt 3 ] && echo $((x + 1)) > \"$3/nextpass.in\"\nexit 42\n", Verdict::accepted, 3, "",
       std::nullopt, std::nullopt, ""},
      {"nextpass.in with a rejection", false, true, 2, "echo 2 > \"$3/nextpass.in\"\nexit 43\n",
       Verdict::judge_error, 1, "wrote nextpass.in with exit status 43", std::nullopt, std::nullopt, ""},
      {"nextpass.in in a problem of one pass", true, false, 2, "echo 2 > \"$3/nextpass.in\"\nexit 42\n",
       Verdict::judge_error, 1, "wrote nextpass.in, but the problem is not multi-pass", std::nullopt, std::nullopt, ""},
      {"both score files", false, false, 2, "echo 1 > \"$3/score.txt\"\necho 2 > \"$3/score_multiplier.txt\"\nexit 42\n",
       Verdict::judge_error, 1, "wrote both score.txt and score_multiplier.txt", std::nullopt, std::nullopt, ""},
      {"a score that is no number", false, false, 2, "echo lots > \"$3/score.txt\"\nexit 42\n", Verdict::judge_error,
       1, "wrote a score.txt that is not one number", std::nullopt, std::nullopt, ""},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path validator = d / ("validator" + std::to_string(++k) + ".sh");
    jury::write_file(validator, "#!/bin/sh\n" + (c.interactive ? dialogue_head : batch_head) + c.tail);
    fs::permissions(validator, fs::perms::owner_all);
    jury::Judge judge;
    judge.interactive = c.interactive;
    judge.multi_pass = c.multi_pass;
    judge.validation_passes = c.limit;
    judge.output_validator = {validator.string()};
    judge.scratch = d / "feedback";
    jury::RunRequest request;
    request.transcript = c.interactive;
    const std::vector<std::string> own{"/bin/sh", "-c", c.program ? c.program : ""};
    const jury::Run r =
        jury::judge_run(judge, c.program ? own : c.interactive ? talk : echo, d / "t.in", d / "t.ans", request);
    EXPECT_EQ(r.verdict, c.verdict) << r.detail;
    EXPECT_EQ(r.passes, c.passes);
    EXPECT_NE(r.detail.find(c.detail), std::string::npos) << r.detail;
    EXPECT_EQ(r.score, c.score);
    EXPECT_EQ(r.score_multiplier, c.multiplier);
    EXPECT_EQ(r.team_message, c.team);
    if (c.verdict == Verdict::judge_error) {
      EXPECT_EQ(r.failed_tool, (c.interactive ? "interactor " : "output validator ") + validator.filename().string());
    }
    if (c.interactive && c.passes == 2 && c.verdict == Verdict::accepted) {
      EXPECT_EQ(r.transcript, "<1\n>1\n---\n<2\n>2\n");
    }
  }
  // Between the passes nextpass.in is moved out: nothing of the run is left behind.
  EXPECT_TRUE(fs::is_empty(d / "feedback"));
}

TEST(Compile, CachedByContentAndTheFirstErrorNamed) {
  const fs::path d = scratch("compile");
  jury::write_file(d / "src" / "ok.cpp", "#include \"two.h\"\nint main() { return two() - 2; }\n");
  jury::write_file(d / "src" / "two.h", "inline int two() { return 2; }\n");
  const std::vector<fs::path> files{d / "src" / "ok.cpp", d / "src" / "two.h"};
  const jury::Compiled first = jury::compile_sources(files, d / "cache", d);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_FALSE(first.cached);
  EXPECT_TRUE(ck::run({first.binary.string()}, "").status.success());
  const jury::Compiled again = jury::compile_sources(files, d / "cache", d);
  EXPECT_TRUE(again.cached);
  EXPECT_EQ(again.binary, first.binary);
  // A change in a header is a change of the program.
  jury::write_file(d / "src" / "two.h", "inline int two() { return 3; }\n");
  const jury::Compiled changed = jury::compile_sources(files, d / "cache", d);
  EXPECT_FALSE(changed.cached);
  EXPECT_NE(changed.binary, first.binary);

  jury::write_file(d / "src" / "bad.cpp", "int main() { return missing; }\n");
  const std::vector<fs::path> bad{d / "src" / "bad.cpp"};
  const jury::Compiled broken = jury::compile_sources(bad, d / "cache", d);
  EXPECT_FALSE(broken.ok);
  EXPECT_NE(broken.error.find("error"), std::string::npos) << broken.error;
  EXPECT_NE(broken.error.find("missing"), std::string::npos) << broken.error;
}

// Every CPU kept busy while it lives.
class Load {
 public:
  Load() {
    const unsigned n = 2 * std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        volatile unsigned long spin = 0;
        while (!stop_) spin = spin + 1;
      });
  }
  ~Load() { stop_ = true; }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::jthread> threads_;
};

// A stopped run is judged again only when it was starved: a program that sleeps is too slow on
// one run, even with every CPU busy (it waits of its own accord); one that spins on a CPU it
// shares with three spinners runs again, once, with twice the room.
TEST(JudgeRun, OnlyAStarvedRunRunsAgainAndOnlyOnce) {
  const fs::path d = scratch("judge-starved");
  jury::write_file(d / "t.in", "");
  jury::write_file(d / "t.ans", "");
  jury::Judge judge;
  judge.policy.time_limit = 0.2;
  {
    const Load load;
    const jury::Run sleeper = jury::judge_run(judge, std::vector<std::string>{"/bin/sleep", "30"}, d / "t.in", d / "t.ans");
    EXPECT_EQ(sleeper.verdict, Verdict::time_limit_exceeded);
    EXPECT_EQ(sleeper.attempts, 1) << sleeper.detail << ", held up " << sleeper.held_seconds << " s";
    EXPECT_LT(sleeper.wall_seconds, 2 * judge.policy.wall_cut());
    EXPECT_GE(sleeper.held_seconds, 0);
  }
  ck::ProcessOptions pinned;
  pinned.cpu = 0;
  std::vector<ck::Child> others;
  const std::string spin[] = {"/bin/sh", "-c", "while :; do :; done"};
  for (int i = 0; i < 3; ++i) others.emplace_back(spin, pinned);
  jury::RunRequest on_cpu0;
  on_cpu0.cpu = 0;
  const jury::Run busy = jury::judge_run(judge, spin, d / "t.in", d / "t.ans", on_cpu0);
  EXPECT_EQ(busy.verdict, Verdict::time_limit_exceeded);
  EXPECT_EQ(busy.attempts, 2) << busy.detail << ", held up " << busy.held_seconds << " s";
  EXPECT_NE(busy.detail.find("run twice: the first run was starved"), std::string::npos) << busy.detail;
}

jury::Judge prime_judge(const fs::path& dir) {
  jury::Judge j;
  j.interactive = true;
  j.output_validator = {ck::testing::bin("prime_output_validator")};
  j.policy.time_limit = 0.2;
  j.policy.memory_mib = 1024;
  j.scratch = dir / "feedback";
  return j;
}

// A program that spins in a dialogue is too slow on a loaded machine, every time: the
// interactor's "no answer" after the stop does not count.
TEST(Dialogue, ABusyLoopIsTooSlowEveryTimeOnALoadedMachine) {
  const fs::path d = scratch("busy_dialogue");
  jury::write_file(d / "x.in", "1721\n");
  jury::write_file(d / "x.ans", "");
  const jury::Judge judge = prime_judge(d);
  const std::vector<std::string> busy{"/bin/sh", "-c", "echo '? 2 1'; while :; do :; done"};
  const Load load;
  std::map<std::string, int> seen;
  for (int k = 0; k < 20; ++k) {
    const jury::Run r = jury::judge_run(judge, busy, d / "x.in", d / "x.ans");
    ++seen[std::string(jury::verdict_name(r.verdict)) + ": " + r.detail.substr(0, 20)];
    EXPECT_EQ(r.verdict, Verdict::time_limit_exceeded) << k << ": " << r.detail << " | " << r.message;
  }
  for (const auto& [what, n] : seen) std::cout << "  " << n << " x " << what << "\n";
}

TEST(Dialogue, AHandWrittenDialogueIsReplayedThroughTheInteractor) {
  const fs::path d = scratch("replay");
  jury::write_file(d / "x.in", "1721\n");
  jury::write_file(d / "x.ans", "");
  const jury::Judge judge = prime_judge(d);
  const std::string good = ">? 595 531\n<1\n>? 1716 5\n<1\n>! 1721\n";
  EXPECT_EQ(jury::replay_interaction(judge, d / "x.in", d / "x.ans", good), std::nullopt);
  const auto wrong_reply = jury::replay_interaction(judge, d / "x.in", d / "x.ans", ">? 595 531\n<0\n>! 1721\n");
  ASSERT_TRUE(wrong_reply);
  EXPECT_NE(wrong_reply->find("replies differ"), std::string::npos) << *wrong_reply;
  const auto wrong_answer = jury::replay_interaction(judge, d / "x.in", d / "x.ans", ">? 2 1\n<1\n>! 1723\n");
  ASSERT_TRUE(wrong_answer);
  EXPECT_NE(wrong_answer->find("wrong answer"), std::string::npos) << *wrong_answer;
  const auto not_a_dialogue = jury::replay_interaction(judge, d / "x.in", d / "x.ans", "? 2 1\n");
  ASSERT_TRUE(not_a_dialogue);
  EXPECT_NE(not_a_dialogue->find("line 1"), std::string::npos) << *not_a_dialogue;
}

ck::RunResult jury_command(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ck::testing::bin("jury")};
  argv.insert(argv.end(), args.begin(), args.end());
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(600);
  return ck::run(argv, "", o);
}

// (program, test) -> verdict, from the matrix's JSON.
std::map<std::pair<std::string, std::string>, std::string> verdicts(const fs::path& json) {
  std::map<std::pair<std::string, std::string>, std::string> out;
  const nlohmann::json matrix = nlohmann::json::parse(jury::read_file(json));  // kept while the loop reads it
  for (const auto& r : matrix["problems"][0]["results"])
    out[{r["program"], r["test"]}] = r["verdict"];
  return out;
}

// The dialogue's verdict by the order of its ends (jury/testdata/ends): rejected, then exit 1 on
// the end of the input (wrong answer); the output closed, then an abort (run-time error) or a
// sleep past the limit (too slow): one verdict on each of the 51 tests, with every CPU kept busy,
// in the matrix's path and in the package check's.
TEST(Dialogue, EachEndGivesOneVerdictEveryTimeOnALoadedMachine) {
  if (ck::testing::kSanitized) GTEST_SKIP() << "the runs' programs are compiled by the jury without the sanitizers";
  const fs::path d = scratch("ends");
  const std::string ends = (ck::testing::source_dir() / "jury" / "testdata" / "ends" / "problem.yaml").string();
  const std::map<std::string, std::string> want{{"ends_bisect", "accepted"},
                                                {"ends_rejected_then_exit", "wrong_answer"},
                                                {"ends_close_then_abort", "run_time_error"},
                                                {"ends_close_then_sleep", "time_limit_exceeded"}};
  const Load load;
  const std::string json = (d / "m.json").string();
  const auto m = jury_command({"matrix", "--definition", ends, "--out", (d / "data").string(), "--json", json, "--quick"});
  EXPECT_EQ(m.status.code, 0) << m.out << m.err;
  std::map<std::string, std::map<std::string, int>> seen;  // program -> verdict -> runs
  for (const auto& [key, verdict] : verdicts(json)) ++seen[key.first][verdict];
  for (const auto& [program, verdict] : want) {
    EXPECT_EQ(seen[program][verdict], 51) << program << ": " << testing::PrintToString(seen[program]);
    std::cout << "  matrix: " << program << " " << testing::PrintToString(seen[program]) << "\n";
  }
  const auto e = jury_command({"export", "--definition", ends, "--data", (d / "data").string(), "--out",
                               (d / "packages").string()});
  ASSERT_EQ(e.status.code, 0) << e.out << e.err;
  const auto c = jury_command({"check-package", (d / "packages" / "ends").string(), "--matrix", json});
  EXPECT_EQ(c.status.code, 0) << c.out << c.err;
  EXPECT_NE(c.out.find("204 verdicts equal, 0 differ"), std::string::npos) << c.out << c.err;
}

// The matrix judges the runs; the package check judges the same runs from the exported package
// and compares each verdict with the matrix's. Quiet, then with every CPU kept busy.
TEST(Agreement, TheMatrixAndThePackageCheckJudgeEachRunAlike) {
  if (ck::testing::kSanitized) GTEST_SKIP() << "the runs' programs are compiled by the jury without the sanitizers";
  const fs::path d = scratch("agreement");
  const std::string runs = (ck::testing::source_dir() / "jury" / "testdata" / "tiny" / "runs.yaml").string();
  const std::map<std::string, std::string> want{
      {"runs_right", "accepted"},           {"runs_hang", "time_limit_exceeded"},
      {"runs_busy", "time_limit_exceeded"}, {"runs_crash", "run_time_error"},
      {"runs_hog", "memory_limit_exceeded"}, {"runs_flood", "run_time_error"},
      {"runs_answer_then_hang", "time_limit_exceeded"}, {"runs_slow_right", "time_limit_exceeded"}};
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "loaded" : "quiet");
    const std::unique_ptr<Load> load = loaded ? std::make_unique<Load>() : nullptr;
    const fs::path json = d / (loaded ? "loaded.json" : "quiet.json");
    const auto m = jury_command({"matrix", "--definition", runs, "--out", (d / "data").string(), "--json", json.string()});
    ASSERT_EQ(m.status.code, 0) << m.out << m.err;
    for (const auto& [key, verdict] : verdicts(json))
      EXPECT_EQ(verdict, want.at(key.first)) << key.first << " on " << key.second;
    const auto e = jury_command({"export", "--definition", runs, "--data", (d / "data").string(), "--out",
                                 (d / "packages").string()});
    ASSERT_EQ(e.status.code, 0) << e.out << e.err;
    const auto c = jury_command({"check-package", (d / "packages" / "runs").string(), "--matrix", json.string()});
    EXPECT_EQ(c.status.code, 0) << c.out << c.err;
    EXPECT_NE(c.out.find("32 verdicts equal, 0 differ"), std::string::npos) << c.out << c.err;
  }
}

}  // namespace
