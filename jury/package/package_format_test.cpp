// The package formats, rule by rule: each fixture package of jury/testdata/packages (one per
// rule, written here from the format notes) judged by `jury check-package`, with the exit status
// and the lines its account and its faults must hold (and must not); the same fixtures broken
// one way each, for the faults the formats' rules name; and `jury upgrade` of the legacy and
// draft fixtures, whose upgraded packages must give the same verdicts; and the report page of a
// fixture package's check.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "package/package_testing.h"

namespace fs = std::filesystem;
using namespace jury::package_testing;

namespace {

// The fixture in the source tree itself. check() may read it in place; a test that changes a
// package takes copy_of() instead, or it would break the fixture for later tests.
fs::path fixture(const std::string& name) { return ck::testing::source_dir() / "jury/testdata/packages" / name; }

// A copy of a fixture, to break or to upgrade, named as the fixture (the package's name).
fs::path copy_of(const std::string& name, const std::string& tag) {
  // The last folder keeps the fixture's name because the account and the faults begin with it
  // ("legacy/problem.yaml:*"). The tag only keeps tests apart.
  const fs::path dir = scratch("formats_" + tag) / name;
  // Without an overwrite option fs::copy throws on a file that exists. The same tag and fixture
  // are used several times in one test, so scratch() has to hand out an empty folder on each call.
  fs::copy(fixture(name), dir, fs::copy_options::recursive);
  return dir;
}

ck::RunResult check(const fs::path& package, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"check-package", package.string(), "--cache", compile_cache().string()};
  args.insert(args.end(), more.begin(), more.end());
  return run_jury(args);
}

struct Expected {
  const char* fixture;
  // The exit statuses used in the table: 0 passed, 1 a fault of the package, 4 a failed tool of
  // the package, 5 something left unjudged. The tests of upgrade and report add 2 for a command
  // that is refused.
  int status;
  std::vector<const char*> out;     // each matches some line of the account ('*' any text)
  std::vector<const char*> err;     // each matches some line of the faults
  std::vector<const char*> absent;  // no line of either holds it
  std::vector<std::string> options = {};
};

// The checks are EXPECT, not ASSERT, so one run shows all lines that fail to match, each with the
// output it was sought in. Lines in out and err only have to be present: further lines, even
// further faults, do not fail a row, except through status or absent.
void expect(const Expected& e, const ck::RunResult& r) {
  EXPECT_EQ(r.status.code, e.status) << r.out << r.err;
  for (const char* l : e.out) EXPECT_TRUE(has_line(r.out, l)) << "no line of the account matches " << l << " in:\n" << r.out;
  for (const char* l : e.err) EXPECT_TRUE(has_line(r.err, l)) << "no fault matches " << l << " in:\n" << r.err;
  for (const char* l : e.absent) EXPECT_FALSE(has_line(r.out + r.err, l)) << l << " in:\n" << r.out << r.err;
}

// A local static is built on the first call, so the parameter range and the test names can use the
// table without depending on the order in which globals are set up.
const std::vector<Expected>& fixtures() {
  // The counts can be checked by hand. slow_when_big.cpp has AC 2, WA 1 and TLE 1, together
  // legacy's 4 tests. draft has 3 submissions with 4 verdicts each, 12 runs: the 4 of
  // accepted/sum.cpp infer the limit and the other 8 are made under it.
  static const std::vector<Expected> all{
      {"legacy", 0,
       {"package legacy: read as legacy (problem.yaml names no problem_format_version)",
        "note: time limit 1 s from .timelimit*",
        "note: input_format_validators/: the legacy format's deprecated name of input_validators/",
        "judged: 4 submissions on 4 tests, time limit 1 s (CPU, from .timelimit)*",
        // Both output validators judge, each with validator_flags and the group's flags.
        "submissions/accepted/sum.cpp *AC 4 *ok",
        "submissions/wrong_answer/two_lines.cpp *AC 1   WA 3 *ok",
        // time_limit_exceeded may also be wrong, run_time_error anything else too.
        "submissions/time_limit_exceeded/slow_when_big.cpp *AC 2   WA 1   TLE 1 *ok",
        "submissions/run_time_error/crash_when_five.cpp *AC 2   WA 1   RTE 1 *ok",
        // The lower bound from accepted/ alone, with time_multiplier 4.
        "time limit: lower bound * x 4, submissions/accepted/sum.cpp on *",
        "package legacy: check passed"},
       {},
       {"not a C++ source"}},
      {"legacyinteractive", 0,
       {"package legacyinteractive: read as legacy*", "submissions/accepted/bisect.cpp *AC 3 *ok",
        "submissions/wrong_answer/one_guess.cpp *WA 3 *ok", "judged: 2 submissions on 3 tests, time limit 1 s (CPU, inferred)*",
        "check passed"},
       {}, {}},
      {"draft", 0,
       {"package draft: read as 2023-07-draft (problem_format_version: 2023-07-draft)",
        // The draft's rule: only accepted/ bounds from below (the wrong submission's half second does not).
        "time limit inferred from 4 runs of the lower-bound submissions: 1 s; the other 8 runs are made under it",
        "submissions/accepted/sum.cpp *AC 4 *ok", "submissions/wrong_answer/slow_minus.cpp *AC 1   WA 3 *ok",
        "submissions/time_limit_exceeded/forever_when_big.cpp *AC 3   TLE 1 *ok", "check passed"},
       {}, {}},
      {"arguments", 0,
       {"package arguments: read as 2025-09*", "validated: 6 of 6 tests valid (42)*",
        "judged: 2 submissions on 6 tests*", "submissions/accepted/sum.cpp *AC 6 *ok",
        "submissions/wrong_answer/plain_sum.cpp *AC 4   WA 2 *ok", "check passed"},
       {}, {"unknown key"}},
      {"crashingvalidator", 4,
       {"submissions/accepted/sum.cpp *AC 2 *", "check FAILED, 1 fault (1 of a tool of the package)"},
       {"crashingvalidator/output_validator: judge error: signal 6 (SIGABRT) on secret/01 with "
        "submissions/accepted/sum.cpp; those runs judge no submission"},
       {"mismatch", "permits only"}},
      {"floats", 0,
       {"validated: 6 of 6 tests valid (42)*",
        "output validator on the samples' answers and the output examples: 3 of 3 as they must be",
        "submissions/accepted/mean.cpp *AC 4 *ok", "submissions/accepted/mean_a_little_off.cpp *AC 4 *ok",
        "submissions/wrong_answer/whole_mean.cpp *AC 1   WA 3 *ok", "check passed"},
       {}, {}},
      {"scoring", 0,
       {"scores:", "submissions/accepted/both.cpp *100 of 100  ok", "submissions/partial/sum_only.cpp *50 of 100  ok",
        "submissions/rejected/only_large.cpp *0 of 100  ok", "submissions/wrong_answer/nothing.cpp *0 of 100  ok",
        "check passed"},
       {}, {"not judged"}},
      {"legacyscoring", 0,
       {"read as legacy*", "submissions/accepted/both.cpp *6 of 6  ok", "submissions/partially_accepted/sum_only.cpp *3 of 6  ok",
        "submissions/wrong_answer/nothing.cpp *0 of 6  ok", "check passed"},
       {}, {}},
      {"multipass", 0,
       {"submissions/accepted/sum_line.cpp *AC 3 *ok", "submissions/wrong_answer/first_pass_only.cpp *WA 3 *ok", "check passed"},
       {}, {"not judged"}},
      {"multipassinteractive", 0,
       {"package multipassinteractive: read as 2025-09*", "judged: 4 submissions on 4 tests*",
        "submissions/accepted/base26.cpp *AC 4 *ok", "submissions/wrong_answer/reversed_decode.cpp *AC 2   WA 2 *ok",
        "submissions/run_time_error/crash_on_decode.cpp *RTE 4 *ok",
        "submissions/time_limit_exceeded/waits_on_decode.cpp *TLE 4 *ok", "check passed"},
       {}, {"not judged"}},
      {"notimelimit", 0,
       {"time limit inferred from 8 runs of the lower-bound submissions: 1 s; the other 4 runs are made under it",
        "submissions/time_limit_exceeded/forever.cpp *TLE 4 *ok", "submissions/wrong_answer/minus.cpp *AC 1   WA 3 *ok",
        "check passed"},
       {}, {}},
      {"otherformatkeys", 1,
       {"submissions/accepted/sum.cpp *AC 1 *ok"},
       {"otherformatkeys/problem.yaml:*: 'author' is a key of legacy and 2023-07-draft, not of 2025-09 (2025-09 says "
        "credits.authors)",
        "otherformatkeys/problem.yaml:*: 'validation' is a key of legacy and 2023-07-draft, not of 2025-09*",
        "otherformatkeys/problem.yaml:*: 'limits.time_multiplier' is a key of legacy, not of 2025-09 (2025-09 says "
        "time_multipliers.ac_to_time_limit)",
        "otherformatkeys/problem_statement: problem_statement/ is the legacy and 2023-07-draft name; 2025-09 says "
        "statement/: read as it",
        "otherformatkeys/data/secret/g/testdata.yaml: the old name of test_group.yaml (legacy and 2023-07-draft): read "
        "as test_group.yaml",
        "otherformatkeys/data/secret/g/testdata.yaml:1: 'input_validator_flags' is a key of legacy and 2023-07-draft, not "
        "of 2025-09 (2025-09 says input_validator_args)"},
       {}},
      {"exitcodes", 0,
       {"note: input_validators/ones ends other than with 42 or 43 on 2 files (exit status 1 on "
        "data/invalid_input/01-letters.in first): the format counts that as not valid",
        "validated: 2 of 2 tests valid (42), 2 of 2 invalid inputs rejected", "check passed"},
       {}, {}},
      {"notjudged", 5,
       {"note: submissions/accepted/sum_old.cpp.disabled: disabled (its name ends in .disabled): not judged",
        "note: submissions/accepted/NOTES.md: not a program (a text file)",
        "not judged (the check is incomplete):", "submissions/wrong_answer/minus.sh: a shell script: no language of the "
        "format's table",
        "1 checktestdata input validator not judged: no checktestdata; Debian 12 does not package it*",
        "submissions/accepted/sum.cpp *AC 1 *ok",
        "package notjudged: check INCOMPLETE: no fault in what was judged, 2 things not judged (above)"},
       {}, {"not a C++ source"}},
      {"notjudged", 0, {"not judged (--allow-incomplete):", "package notjudged: check passed, 2 things not judged"}, {}, {},
       {"--allow-incomplete"}},
  };
  return all;
}

// The parameter is an index into fixtures(), not a row, so the test body and the name generator
// below read the same single table.
class Fixture : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Fixture, IsJudgedByItsFormatsRules) {
  const Expected& e = fixtures()[GetParam()];
  // expect() is a shared helper, so a failure points at its lines; the trace adds which fixture
  // was being judged.
  SCOPED_TRACE(e.fixture);
  expect(e, check(fixture(e.fixture), e.options));
}

// Range leaves out its end, so indices 0 to size() - 1 are run and a new row becomes a test
// without any change here. Both ends have to be of one type, hence std::size_t{0}.
INSTANTIATE_TEST_SUITE_P(Packages, Fixture, ::testing::Range(std::size_t{0}, fixtures().size()),
                         [](const auto& info) {
                           const Expected& e = fixtures()[info.param];
                           // googletest wants unique names of letters, digits and underscores.
                           // notjudged stands in the table twice, and the suffix for a row with
                           // options tells the two apart; a third row for that fixture would need
                           // another suffix.
                           return std::string(e.fixture) + (e.options.empty() ? "" : "_allow_incomplete");
                         });


// The fixtures broken one way each: the fault line the format's rule gives.
TEST(FixtureBroken, EachFaultNamesTheRuleOfTheFormat) {
  // The fixtures used here pass with status 0 in the table above when unbroken, so the fault a row
  // expects comes from its own change.
  const struct {
    const char* name;
    const char* fixture;
    std::function<void(const fs::path&)> breaks;
    // Has to match on stderr; other faults that the same break causes are not looked at.
    const char* line;  // a pattern of a fault line
  } cases[] = {
      {"a 2025-09 key in a legacy package", "legacy",
       [](const fs::path& p) { replace_in(p / "problem.yaml", "  memory: 256\n", "  memory: 256\n  time_limit: 1\n"); },
       "legacy/problem.yaml:*: 'limits.time_limit' is a key of 2023-07-draft and 2025-09, not of legacy*"},
      {"legacy-icpc has no nested groups", "legacy",
       [](const fs::path& p) { replace_in(p / "problem.yaml", "name: Sum\n", "problem_format_version: legacy-icpc\nname: Sum\n"); },
       "legacy/data/secret/small: a group below secret/: legacy-icpc has only sample and secret*"},
      {"legacy judges by the default validator without validation: custom", "legacy",
       [](const fs::path& p) {
         // With the key gone types() sees no validation and does not set custom_output, while
         // output_validators/ is still in the package. That contradiction is what the expected
         // line names.
         replace_in(p / "problem.yaml", "validation: custom\nvalidator_flags: --sum\n", "");
         replace_in(p / "data/secret/testdata.yaml", "output_validator_flags: --lines 1\n", "");
       },
       "legacy/problem.yaml: validation is default, yet output_validators/ holds a validator*"},
      {"a legacy package's submissions.yaml", "legacy",
       [](const fs::path& p) { spit(p / "submissions/submissions.yaml", "accepted:\n  permitted: [AC]\n"); },
       "legacy/submissions/submissions.yaml: a 2023-07-draft and 2025-09 file: the legacy format judges by the folders alone*"},
      {"2025-09 arguments as a string", "arguments",
       [](const fs::path& p) { replace_in(p / "data/secret/plain/test_group.yaml", "[--sum]", "--sum"); },
       "arguments/data/secret/plain/test_group.yaml:*: output_validator_args is a string; it must be a list of strings: "
       "read split on blanks"},
      {"a constant that is not there", "arguments",
       [](const fs::path& p) { replace_in(p / "data/secret/negated/test_group.yaml", "{{max_value}}", "{{most}}"); },
       "arguments/data/secret/negated/test_group.yaml: {{most}} names no constant of problem.yaml"},
      {"a message no judge message holds", "arguments",
       [](const fs::path& p) { replace_in(p / "submissions/submissions.yaml", ", expected ", "the first tokens agree"); },
       "arguments/submissions/wrong_answer/plain_sum.cpp: no judge message holds \"the first tokens agree\" as *"},
      {"an input validator that ends with 0 on a valid case", "exitcodes",
       [](const fs::path& p) {
         // The answer fits the input, 7 + 1 = 8, so the expected fault is about the input
         // validator alone. It ends with 0 here, and only 42 counts as valid, so a plain success
         // status rejects the case.
         spit(p / "data/secret/03.in", "7 1\n");
         spit(p / "data/secret/03.ans", "8\n");
       },
       "exitcodes/data/secret/03.in: rejected by input_validators/ones (exit status 0)"},
      {"an output example the output validator must accept", "floats",
       [](const fs::path& p) { fs::remove(p / "data/valid_output/test_group.yaml"); },
       "floats/data/valid_output/01-close.out: rejected by the output validator, which must accept it*"},
      {"an output example the output validator must reject", "floats",
       [](const fs::path& p) { spit(p / "data/invalid_output/01-far.out", "1.5\n"); },
       "floats/data/invalid_output/01-far.out: accepted by the output validator, which must reject it"},
      {"a score other than submissions.yaml states", "scoring",
       [](const fs::path& p) { replace_in(p / "submissions/submissions.yaml", "score: 50", "score: [60, 70]"); },
       "scoring/submissions/partial/sum_only.cpp: score 50 where submissions/submissions.yaml:1 expects [60, 70]"},
      {"a partially accepted submission with the most", "legacyscoring",
       [](const fs::path& p) { fs::copy_file(p / "submissions/accepted/both.cpp", p / "submissions/partially_accepted/both.cpp"); },
       "legacyscoring/submissions/partially_accepted/both.cpp: score 6 of 6: a partially accepted submission scores more than "
       "0 and less than the most"},
      {"legacy's output_validators/ in a 2025-09 package", "arguments",
       [](const fs::path& p) {
         fs::rename(p / "output_validator", p / "output_validators");
       },
       "arguments/output_validators: output_validators/ is the legacy name; 2025-09 says output_validator/: read as it"},
      {"a case of a group's sub-folder is a case of the group, a folder of secret/ without configuration its own",
       "arguments",
       [](const fs::path& p) { fs::remove(p / "data/secret/files/test_group.yaml"); },
       "arguments/data/secret/files: a folder in data/secret without test_group.yaml: its cases are secret's own*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new copy for each row, so that one row's break is not there in the next, although the tag
    // is the same.
    const fs::path p = copy_of(c.fixture, "broken");
    c.breaks(p);
    const auto r = check(p);
    EXPECT_EQ(r.status.code, 1) << r.out << r.err;
    EXPECT_TRUE(has_line(r.err, c.line)) << "no fault matches " << c.line << " in:\n" << r.err;
  }
}

// A multi-pass validator that asks for more passes than validation_passes: a judge error, the
// tool's failure (exit 4), one line.
TEST(FixtureBroken, TooManyPassesAreTheValidatorsFailure) {
  const fs::path p = copy_of("multipass", "passes");
  // 2 is the lowest value limits() takes without a fault, so problem.yaml stays valid and the
  // failure comes from the validator asking for a pass too many: status 4, not 1.
  replace_in(p / "problem.yaml", "validation_passes: 3", "validation_passes: 2");
  const auto r = check(p);
  EXPECT_EQ(r.status.code, 4) << r.out << r.err;
  EXPECT_TRUE(has_line(r.err, "multipass/output_validator: judge error: *beyond the limit of 2 passes* on secret/01 with "
                              "submissions/accepted/sum_line.cpp*"))
      << r.err;
}

// The per-submission lines of an account: rel -> its verdict tally.
std::map<std::string, std::string> tallies(const std::string& out) {
  std::map<std::string, std::string> t;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    // The two blanks are part of the test: lines of the account that mention a submission further
    // in, such as "note: submissions/...", are no tally.
    if (!l.starts_with("  submissions/")) continue;
    // The search starts at 2, past the indent, whose first blank it would otherwise find. For
    // submissions/accepted/sum.cpp, 28 characters long, rel_end is 30 and the key is l.substr(2,
    // 28).
    const std::size_t rel_end = l.find(' ', 2);
    // What follows "slowest" is a measured time, which differs from run to run; cutting the line
    // there lets two checks be compared. A submission's line without that word is skipped below.
    const std::size_t slowest = l.find(" slowest ");
    if (rel_end == std::string::npos || slowest == std::string::npos) continue;
    std::string tally = l.substr(rel_end, slowest - rel_end);
    tally.erase(0, tally.find_first_not_of(' '));
    tally.erase(tally.find_last_not_of(' ') + 1);
    // The outcome is kept with the counts, so "AC 4 ok" and "AC 4 FAILED" differ in the
    // comparison. A line that ends in anything other than ok counts as FAILED.
    t[l.substr(2, rel_end - 2)] = tally + (l.ends_with("ok") ? " ok" : " FAILED");
  }
  return t;
}

class Upgrade : public ::testing::TestWithParam<const char*> {};

TEST_P(Upgrade, TheUpgradedPackageGivesTheSameVerdicts) {
  const std::string name = GetParam();
  fs::path from = fixture(name);
  if (name == "legacy") {
    // Legacy's two output validators, each of which must accept, have no 2025-09 form: refused.
    const auto refused = run_jury({"upgrade", from.string(), "--out", (scratch("formats_refused") / name).string()});
    // The refusal is tested on the fixture as it is, before the copy below loses one of its two
    // validators.
    EXPECT_EQ(refused.status.code, 2) << refused.out << refused.err;
    EXPECT_TRUE(has_line(refused.err, "*legacy: 2 output validators, each of which must accept: 2025-09 has one output "
                                      "validator, so the package is not upgraded*"))
        << refused.err;
    // With one of them (and without the submission only the other catches) it is upgraded.
    from = copy_of(name, "upgrade_from");
    fs::remove_all(from / "output_validators/one_line");
    // Left in, this program would no longer be caught, and a wrong_answer/ submission that gets
    // through fails the check of its package.
    fs::remove(from / "submissions/wrong_answer/two_lines.cpp");
  }
  const fs::path out = scratch("formats_upgrade_" + name) / name;
  const auto u = run_jury({"upgrade", from.string(), "--out", out.string()});
  // ASSERT ends the test here: without an upgraded package the checks below would fail for the
  // same reason.
  ASSERT_EQ(u.status.code, 0) << u.out << u.err;
  std::cout << u.out;
  const auto before = check(from);
  const auto after = check(out);
  EXPECT_EQ(after.status.code, 0) << after.out << after.err;
  EXPECT_TRUE(has_line(after.out, "read as 2025-09")) << after.out;
  EXPECT_FALSE(has_line(after.err, out.string())) << "a fault of the upgraded package:\n" << after.err;
  const auto a = tallies(before.out), b = tallies(after.out);
  // Two empty maps are equal, so without this a change in the account's layout that tallies()
  // cannot read would let the comparison below succeed with nothing compared.
  EXPECT_FALSE(a.empty()) << before.out;
  // The maps compare paths, counts and ok or FAILED, so a submission that the upgrade loses,
  // renames or has judged otherwise shows here.
  EXPECT_EQ(a, b) << before.out << "\n---- upgraded ----\n" << after.out;
  // The upgraded package holds no name of the older formats.
  for (const char* old : {"problem_statement", "output_validators", "input_format_validators", ".timelimit"})
    EXPECT_FALSE(fs::exists(out / old)) << old;
  // Walks all depths, because files of the old names can stand inside the groups' folders, where
  // the test of the top folder above does not look.
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    EXPECT_NE(e.path().filename(), "testdata.yaml") << e.path();
    EXPECT_NE(e.path().extension(), ".hint") << e.path();
    EXPECT_NE(e.path().extension(), ".args") << e.path();
  }
  // A 2025-09 package is not upgraded again.
  const auto again = run_jury({"upgrade", out.string(), "--out", (out.parent_path() / "again").string()});
  EXPECT_EQ(again.status.code, 2) << again.out << again.err;
  EXPECT_TRUE(has_line(again.err, "is a 2025-09 package already")) << again.err;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Upgrade, ::testing::Values("legacy", "legacyinteractive", "draft"),
                         [](const auto& info) { return std::string(info.param); });

// The report page of a package: drawn from its check's runs, the check's exit status kept.
TEST(PackageReport, ThePageDrawsTheChecksRunsByGroup) {
  const fs::path page = scratch("formats_report") / "legacy.html";
  const auto r = run_jury({"report", "--package", fixture("legacy").string(), "--out", page.string(), "--cache",
                           compile_cache().string()});
  EXPECT_EQ(r.status.code, 0) << r.out << r.err;
  EXPECT_TRUE(has_line(r.out, "package legacy: check passed")) << r.out;
  const std::string html = slurp(page);
  // small/deep is a group within a group, which legacy allows and legacy-icpc does not; the page
  // has to show it by its full path.
  for (const char* piece : {"read as legacy", "accepted/sum.cpp", "time_limit_exceeded/slow_when_big.cpp",
                            "data-group=\"small/deep\"", "its folder accepted/: permitted [AC]", "Print the sum"})
    EXPECT_NE(html.find(piece), std::string::npos) << piece;
  EXPECT_EQ(html.find("No definition of"), std::string::npos);
  // A package with a failing tool: the page still comes, the status is the check's.
  const auto failing = run_jury({"report", "--package", fixture("crashingvalidator").string(), "--out",
                                 (page.parent_path() / "crash.html").string(), "--cache", compile_cache().string()});
  // The status matches the crashingvalidator row above: drawing a page does not turn the check's 4
  // into 0. The page is read next, to show that it was written despite the failure.
  EXPECT_EQ(failing.status.code, 4) << failing.out << failing.err;
  EXPECT_NE(slurp(page.parent_path() / "crash.html").find("judge error"), std::string::npos);
  // One source of runs, not two.
  const auto both = run_jury({"report", "--package", fixture("legacy").string(), "--matrix", page.string()});
  EXPECT_EQ(both.status.code, 2) << both.err;
}

// A language whose runs cannot start under the package's memory limit (the JVM's floor: what it
// holds resident before the program allocates) is not judged, one line for its submissions,
// never judged into run-time errors.
TEST(LanguageFloor, SubmissionsBelowTheirLanguagesMemoryFloorAreNotJudged) {
  // The floor is Java's, so without a compiler there is nothing to test; GTEST_SKIP leaves the
  // test and reports it as skipped rather than passed.
  if (!fs::exists("/usr/bin/javac")) GTEST_SKIP() << "no Java compiler";
  const fs::path p = copy_of("languages", "floor");
  // 32 is an ordinary value for limits(), whose lowest for memory is 1, so problem.yaml gets no
  // fault; it is only less than Java can start in.
  replace_in(p / "problem.yaml", "memory: 256", "memory: 32");
  // Its Java submissions alone (the other languages' builds say nothing here).
  for (const auto& folder : fs::directory_iterator(p / "submissions"))
    if (folder.is_directory())
      for (const auto& e : fs::directory_iterator(folder.path()))
        if (e.path().filename().string().find("java") == std::string::npos) fs::remove_all(e.path());
  const auto r = check(p);
  // 5, check incomplete, as in the first notjudged row: the package has no fault, yet its
  // submissions were not run, so neither 1 nor 0 would be true.
  EXPECT_EQ(r.status.code, 5) << r.out << r.err;
  EXPECT_TRUE(has_line(r.out, "3 Java submissions not judged (*): Java needs a memory limit of at least * MiB; the "
                              "package's limit is 32 MiB"))
      << r.out;
  // The other half of the rule: were the JVM started under 32 MiB, its failure would show here as
  // a run-time error of the program.
  EXPECT_FALSE(has_line(r.out, "sum_java.java *RTE")) << r.out;
}

}  // namespace

// problem.yaml's languages: a submission in another language is a fault of the package; the
// check says which Python runs the Python 3 submissions, and --pypy moves them to PyPy.
TEST(PackageLanguages, TheListedLanguagesBoundTheSubmissionsAndThePythonIsSaid) {
  // Both interpreters are needed, since the same copy is checked on CPython first and then with
  // --pypy.
  if (!fs::exists("/usr/bin/python3") || !fs::exists("/usr/bin/pypy3")) GTEST_SKIP() << "no CPython or no PyPy";
  const fs::path p = copy_of("languages", "listed");
  // Keeps the programs whose names end in _py.py, and sum_cpp.cpp. The count of 2 expected below
  // rests on this, and the C++ program is there to show what the list allows.
  for (const auto& folder : fs::directory_iterator(p / "submissions"))
    if (folder.is_directory())
      for (const auto& e : fs::directory_iterator(folder.path()))
        if (!e.path().filename().string().ends_with("_py.py") && e.path().filename() != "sum_cpp.cpp")
          fs::remove_all(e.path());
  fs::remove(p / "submissions" / "submissions.yaml");
  const auto plain = check(p);
  EXPECT_EQ(plain.status.code, 0) << plain.out << plain.err;
  EXPECT_TRUE(has_line(plain.out, "2 Python 3 submissions run on CPython *")) << plain.out;
  const auto pypy = check(p, {"--pypy"});
  EXPECT_EQ(pypy.status.code, 0) << pypy.out << pypy.err;
  EXPECT_TRUE(has_line(pypy.out, "2 Python 3 submissions run on PyPy *")) << pypy.out;
  // Added only after the two checks that must pass. The list is written [cpp, c] but the fault
  // says (c, cpp): languages() inserts the codes in a collection that does not keep the file's
  // order.
  replace_in(p / "problem.yaml", "license: cc0\n", "license: cc0\nlanguages: [cpp, c]\n");
  const auto listed = check(p);
  EXPECT_EQ(listed.status.code, 1) << listed.out << listed.err;
  for (const char* sub : {"accepted/sum_py.py", "wrong_answer/product_py.py"})
    EXPECT_TRUE(has_line(listed.err, std::string("*") + sub + "*in python3, a language problem.yaml's languages does not allow (c, cpp)*"))
        << sub << "\n" << listed.err;
  // Guards against a check that refuses everything once the key is there: cpp is in the list, so
  // the C++ program must raise no fault.
  EXPECT_FALSE(has_line(listed.err, "*sum_cpp.cpp*")) << listed.err;
}
