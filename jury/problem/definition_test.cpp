// The definition loader: a valid file read whole, and a table of broken ones, each refused with
// one line naming the file, the line and the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "problem/definition.h"
#include "judging/programs.h"
#include "testing.h"
#include "base/files.h"
#include "base/sha256.h"

namespace fs = std::filesystem;

namespace {

// Line numbers matter: the cases below replace whole lines of this file.
const std::vector<std::string> kValid{
    "name: Tiny",                                                                            // 1
    "package: tiny",                                                                         // 2
    "uuid: 7d0c2a52-1f7e-4b8e-9a65-3c0d3e1b2a90",                                            // 3
    "type: batch",                                                                           // 4
    "statement: \"n from {{n_min}} to {{n_max}}, a up to {{a_max}}\"",                       // 5
    "limits:",                                                                               // 6
    "  n: {min: 1, max: 10, doc: size}",                                                     // 7
    "  a: {min: 1, max: n, doc: value}",                                                     // 8
    "  sum_n: {max: 100, doc: sum}",                                                         // 9
    "time_limit: {seconds: 1.5, ac_to_time_limit: 2.0, time_limit_to_tle: 1.5, resolution: 0.5, repeats: 5}",  // 10
    "memory_mib: 256",                                                                       // 11
    "reference: good",                                                                       // 12
    "validator: tiny_validator",                                                             // 13
    "generator: tiny_gen",                                                                   // 14
    "programs:",                                                                             // 15
    "  good: {expected: accepted, why: the reference}",                                      // 16
    "  bad: {expected: accepted, groups: {big: wrong_answer}, why: overflows}",              // 17
    "tests:",                                                                                // 18
    "  sample: [example seed=1]",                                                            // 19
    "  groups:",                                                                             // 20
    "    big: [max seed=2 n=10, random seed=3]",                                             // 21
};

// Gives each test a scratch folder with one problem folder, tiny, in it. The tests change lines of
// kValid, write the result there and load it, so the loader works on a real file with a real
// folder around it. The files a definition names can then be put beside it.
class DefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests within one process
    // share the path, which works because they run one after another and TearDown empties it in
    // between.
    dir_ = fs::temp_directory_path() / ("jury_definition_test_" + std::to_string(::getpid()));
    // The loader takes a definition's id from its folder's name, so calling this folder something
    // else would change the id that ReadsAValidFileWhole expects.
    fs::create_directories(dir_ / "tiny");
  }
  // GoogleTest runs this after a failed ASSERT in the test body too, so a test that stops halfway
  // leaves no files for the next one to find.
  void TearDown() override { fs::remove_all(dir_); }
  // Joins the elements with one line break each, so element i becomes line i + 1 of the file. An
  // element that itself contains line breaks pushes the lines after it down. Each call overwrites
  // the same problem.yaml: load the file before writing the next version.
  fs::path write(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    jury::write_file(dir_ / "tiny" / "problem.yaml", text);
    return dir_ / "tiny" / "problem.yaml";
  }
  fs::path dir_;
};

// Checks kValid unchanged, both the values it states and the defaults for those it leaves out. The
// other tests start from the same lines, so when this one fails, look here first.
TEST_F(DefinitionTest, ReadsAValidFileWhole) {
  const jury::Definition d = jury::load_definition(write(kValid));
  EXPECT_EQ(d.id, "tiny");
  EXPECT_EQ(d.type, "batch");
  ASSERT_EQ(d.limits.size(), 3u);
  ASSERT_NE(d.bound("a"), nullptr);
  // The max of a is written as n, so the end holds a name in ref and not a number. That is also
  // why the statement below reads "a up to n" and not "a up to 10": {{a_max}} is replaced by the
  // name, while {{n_max}} becomes 10.
  EXPECT_EQ(d.bound("a")->max->ref, "n");
  EXPECT_FALSE(d.bound("sum_n")->min);
  EXPECT_EQ(d.statement_text(), "n from 1 to 10, a up to n");
  // The stated 0.5 differs from TimePolicy's default of 1.0, so this fails if the key is skipped.
  // A value equal to its default, such as repeats: 5, could not show that.
  EXPECT_DOUBLE_EQ(d.time.resolution, 0.5);
  EXPECT_EQ(d.memory_mib, 256);
  ASSERT_EQ(d.programs.size(), 2u);
  EXPECT_EQ(d.programs[1].first, "bad");
  // Expectation::in looks the group up among the program's own groups first. big is listed there
  // and gives wrong_answer; sample on the next line is not, so it falls back to the program's
  // general verdicts, here accepted.
  EXPECT_EQ(d.expectation("bad")->in("big"), jury::VerdictSet{jury::Verdict::wrong_answer});
  EXPECT_TRUE(d.expectation("bad")->in("sample").only_accepted());
  // An empty source means the program is one already built in bin/, not one the jury compiles from
  // the problem's folder.
  EXPECT_TRUE(d.expectation("bad")->source.empty());
  ASSERT_EQ(d.groups.size(), 1u);
  ASSERT_EQ(d.groups[0].tests.size(), 2u);
  // A fixed test file leaves call empty, so this has to stop the test before the next line
  // dereferences it.
  ASSERT_TRUE(d.groups[0].tests[0].call);
  const jury::Call& c = *d.groups[0].tests[0].call;
  EXPECT_EQ(c.generator, "max");
  EXPECT_EQ(c.text, "max seed=2 n=10");
  // The generator's name is not counted among the arguments: "max seed=2 n=10" gives max and the
  // two pairs seed=2 and n=10, in the order written. The seed stays an ordinary argument.
  ASSERT_EQ(c.args.size(), 2u);
  EXPECT_EQ(c.args[1], (std::pair<std::string, std::string>{"n", "10"}));
  EXPECT_EQ(d.sample.tests.size(), 1u);
  EXPECT_TRUE(d.stress.empty());
  EXPECT_TRUE(d.divergences.empty());
  // The figures a definition may leave out.
  EXPECT_DOUBLE_EQ(d.time.seconds, 1.5);
  // Definition itself starts stack_mib at 0, so 256 shows that the loader filled it in from
  // memory_mib.
  EXPECT_EQ(d.stack_mib, 256) << "the stack is the memory limit unless stated";
  EXPECT_EQ(d.output_mib, 8);
  EXPECT_EQ(d.license, "permission");
  EXPECT_EQ(d.credits, "contest_kit jury");
  EXPECT_FALSE(d.output_validator);
  EXPECT_EQ(d.group_names(), (std::vector<std::string>{"sample", "big"}));
}

// Fixed test files beside the calls, verdict lists, programs compiled from a source, the figures
// of the statement, an output validator and the hand-made invalid inputs.
TEST_F(DefinitionTest, ReadsTheFilesListsAndFiguresBesideTheCalls) {
  // The files a definition names must exist when it is loaded, otherwise the loader answers "no
  // file". SetUp made tiny but not its tests folder, so this also relies on write_file creating
  // the folder.
  for (const char* f : {"kept.in", "bad_one.in", "bad.cpp"}) jury::write_file(dir_ / "tiny" / "tests" / f, "1\n");
  jury::write_file(dir_ / "tiny" / "bad.cpp", "int main() {}\n");
  std::vector<std::string> lines = kValid;
  lines[4] = "statement: \"{{time_limit}} s, {{memory_mib}} MiB, stack {{stack_mib}} MiB, n up to {{n_max}}\"";
  // One element that holds five lines. Everything after it moves down by four, so the margin
  // numbers of kValid no longer hold in this file; nothing in this test depends on a line number.
  lines[10] = "memory_mib: 256\nstack_mib: 64\noutput_mib: 16\nlicense: cc by\ncredits: A. Setter";
  lines[16] = "  bad: {expected: accepted, groups: {big: [wrong_answer, time_limit_exceeded]}, why: overflows, "
              "source: bad.cpp}";
  // A group's list may mix both forms: a plain call, and a map that names a fixed file with its
  // reason and the programs it should catch. The file form needs its why, and each name in catches
  // must be one of the programs.
  lines[20] = "    big: [max seed=2 n=10, {file: tests/kept.in, why: the largest value, catches: [bad]}]";
  lines.push_back("output_validator: {program: tiny_checker, source: bad.cpp}");
  lines.push_back("invalid_inputs: [{file: tests/bad_one.in, why: t = 0}]");
  const jury::Definition d = jury::load_definition(write(lines));
  // The time limit is written as 1.5, without padding zeros, and stack_mib shows its own 64 rather
  // than the 256 it would take from memory_mib.
  EXPECT_EQ(d.statement_text(), "1.5 s, 256 MiB, stack 64 MiB, n up to 10");
  EXPECT_EQ(d.stack_mib, 64);
  EXPECT_EQ(d.output_mib, 16);
  EXPECT_EQ(d.license, "cc by");
  EXPECT_EQ(d.credits, "A. Setter");
  // A list of verdicts is read as a set, so the comparison below holds in whichever order the two
  // are written.
  const jury::VerdictSet slow_or_wrong{jury::Verdict::wrong_answer, jury::Verdict::time_limit_exceeded};
  EXPECT_EQ(d.expectation("bad")->in("big"), slow_or_wrong);
  // Paths in a definition are relative to its folder and come back joined to it. The loader
  // refuses one that leads outside, such as ../bad.cpp.
  EXPECT_EQ(d.expectation("bad")->source, dir_ / "tiny" / "bad.cpp");
  ASSERT_EQ(d.groups[0].tests.size(), 2u);
  const jury::TestEntry& kept = d.groups[0].tests[1];
  EXPECT_FALSE(kept.call);
  EXPECT_EQ(kept.file, dir_ / "tiny" / "tests" / "kept.in");
  // With no call there is no generator name to use, so the stem comes from the file: tests/kept.in
  // gives kept.
  EXPECT_EQ(kept.stem(), "kept");
  EXPECT_EQ(kept.why, "the largest value");
  EXPECT_EQ(kept.catches, std::vector<std::string>{"bad"});
  ASSERT_TRUE(d.output_validator);
  EXPECT_EQ(d.output_validator->program, "tiny_checker");
  ASSERT_EQ(d.invalid_inputs.size(), 1u);
  EXPECT_EQ(d.invalid_inputs[0].why, "t = 0");
}

// The output validator's arguments: the problem's, and a group's own in place of them (a group
// written as a map; the bare list stays valid). With a problem's own output validator any words go.
TEST_F(DefinitionTest, ReadsTheOutputValidatorArgumentsOfTheProblemAndItsGroups) {
  jury::write_file(dir_ / "tiny" / "tests" / "kept.in", "1\n");
  std::vector<std::string> lines = kValid;
  lines[18] = "  sample: {tests: [example seed=1]}";
  // This one element holds two groups in block style. big is a map with arguments of its own;
  // plain is a bare list without any. Between them they cover both ways of writing a group and
  // both outcomes of the lookup below.
  lines[20] = "    big:\n      output_validator_args: [case_sensitive]\n      tests:\n        - max seed=2 n=10\n"
              "        - {file: tests/kept.in, why: kept, catches: [bad]}\n    plain: [random seed=3]";
  lines.push_back("output_validator_args: [float_tolerance, 1e-6]");
  const jury::Definition d = jury::load_definition(write(lines));
  EXPECT_EQ(d.output_validator_args, (std::vector<std::string>{"float_tolerance", "1e-6"}));
  ASSERT_EQ(d.groups.size(), 2u);
  ASSERT_EQ(d.groups[0].tests.size(), 2u);
  EXPECT_EQ(d.groups[0].tests[1].catches, std::vector<std::string>{"bad"});
  // The group's arguments replace the problem's and are not added to them: big gets case_sensitive
  // alone, without the float_tolerance pair. plain and sample give none and get the problem's.
  // sample is written as a map here, so the map form by itself does not cut a group off from the
  // problem's arguments.
  EXPECT_EQ(jury::output_validator_args(d, "big"), std::vector<std::string>{"case_sensitive"});
  EXPECT_EQ(jury::output_validator_args(d, "plain"), d.output_validator_args);
  EXPECT_EQ(jury::output_validator_args(d, "sample"), d.output_validator_args);
  ASSERT_EQ(d.sample.tests.size(), 1u);

  // Starts again from kValid to drop the groups and the arguments above; a second
  // output_validator_args line would otherwise give the key twice.
  lines = kValid;
  jury::write_file(dir_ / "tiny" / "checker.cpp", "int main() {}\n");
  // The short form names just the program. It is what makes the next line acceptable: without an
  // output validator of its own, the problem's words are checked against the default one's
  // options, and --mode would be refused like the misspelt float_tolerence in the table of broken
  // files.
  lines.push_back("output_validator: checker");
  lines.push_back("output_validator_args: [--mode, strict]");
  EXPECT_EQ(jury::load_definition(write(lines)).output_validator_args, (std::vector<std::string>{"--mode", "strict"}));
}

TEST_F(DefinitionTest, ReadsTheStressCallsAndTheDivergences) {
  std::vector<std::string> lines = kValid;
  lines.push_back("stress: [random seed=0 n_max=4]");
  // The ranges are kept in the order written, answer before n, which is why they can be checked by
  // index below. Both ends belong to a range: with -5 to 5, the value 5 is inside and 6 is
  // outside. n gives no min, so that end stays open.
  lines.push_back("divergences: {bad: {answer: {min: -5, max: 5}, n: {max: 3}}}");
  const jury::Definition d = jury::load_definition(write(lines));
  ASSERT_EQ(d.stress.size(), 1u);
  EXPECT_EQ(d.stress[0].generator, "random");
  ASSERT_EQ(d.divergences.count("bad"), 1u);
  const auto& r = d.divergences.at("bad").ranges;
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].first, "answer");
  EXPECT_TRUE(r[0].second.contains(5));
  EXPECT_FALSE(r[0].second.contains(6));
  EXPECT_EQ(r[1].first, "n");
  EXPECT_FALSE(r[1].second.min);
}

// The hidden prime declares its judge's strategies and its one bound of the dialogue.
TEST_F(DefinitionTest, ReadsTheStressStrategiesAndTheProtocolBound) {
  // Reads the real prime_guess definition from the source tree, not a scratch copy, so a change to
  // its strategies or to the name of its query bound has to be made here as well.
  const jury::Definition d = jury::load_definition(ck::testing::source_dir() / "prime_guess" / "problem.yaml");
  EXPECT_EQ(d.stress_strategies, (std::vector<std::string>{"prime_judge_adversary", "prime_judge_sweep"}));
  EXPECT_TRUE(d.declares_strategy("prime_judge_sweep"));
  ASSERT_NE(d.protocol_bound(), nullptr);
  EXPECT_EQ(d.protocol_bound()->name, "queries");
  EXPECT_FALSE(d.bound("x")->protocol);
  // The counterpart: a batch problem has no dialogue, and protocol_bound reports that with a null
  // pointer. Callers must test for it before using the result.
  const jury::Definition batch = jury::load_definition(ck::testing::source_dir() / "passes" / "problem.yaml");
  EXPECT_TRUE(batch.stress_strategies.empty());
  EXPECT_EQ(batch.protocol_bound(), nullptr);
}

TEST_F(DefinitionTest, ReadsTheMutationFloorAndTheProgramsThatDispatch) {
  std::vector<std::string> lines = kValid;
  // emulate is written as one string and split at spaces into a command prefix, here three words.
  // An argument that contains a space could not be written this way.
  lines.push_back("mutation: {min_score: 0.95, dispatch: {bad: {feature: avx2, with: the wide pass, without: the narrow "
                  "pass, emulate: qemu-x86_64 -cpu SandyBridge}}}");
  const jury::Definition d = jury::load_definition(write(lines));
  ASSERT_TRUE(d.mutation.min_score);
  EXPECT_DOUBLE_EQ(*d.mutation.min_score, 0.95);
  ASSERT_EQ(d.mutation.dispatch.count("bad"), 1u);
  const jury::Dispatch& x = d.mutation.dispatch.at("bad");
  EXPECT_EQ(x.feature, "avx2");
  EXPECT_EQ(x.with, "the wide pass");
  EXPECT_EQ(x.without, "the narrow pass");
  EXPECT_EQ(x.emulate, (std::vector<std::string>{"qemu-x86_64", "-cpu", "SandyBridge"}));
  // Without a mutation key the score floor stays empty, which is different from a floor of 0.
  // Overwriting the file here does not disturb d, which is already loaded.
  EXPECT_FALSE(jury::load_definition(write(kValid)).mutation.min_score);
}

TEST_F(DefinitionTest, ReadsTheInputLayoutAndTheInvalidInputs) {
  std::vector<std::string> lines = kValid;
  lines.push_back("input:");
  lines.push_back("  case:");
  lines.push_back("    - {line: [n], words: [none]}");
  // A list line with a length of the form k * SIZE + c: "2n + 1" gives k = 2, size n and c = 1, so
  // a case with n = 10 has 21 values of a. n has to stand on an earlier line, as it does here, or
  // the length would be refused.
  lines.push_back("    - {values: a, length: 2n + 1}");
  lines.push_back("invalid_inputs: [{file: zero.in, why: n = 0}]");
  jury::write_file(dir_ / "tiny" / "zero.in", "0\n");
  const jury::Definition d = jury::load_definition(write(lines));
  ASSERT_TRUE(d.input);
  // No count is given, so the file holds a single case and has no first line with the number of
  // cases.
  EXPECT_EQ(d.input->count, "");
  ASSERT_EQ(d.input->lines.size(), 2u);
  const auto& single = d.input->lines[0];
  EXPECT_EQ(single.kind, jury::LayoutLine::Kind::single);
  EXPECT_EQ(single.words, std::vector<std::string>{"none"});
  EXPECT_EQ(single.yaml_line, 24);
  const auto& list = d.input->lines[1];
  EXPECT_EQ(list.kind, jury::LayoutLine::Kind::list);
  EXPECT_EQ(list.length.k, 2);
  EXPECT_EQ(list.length.size, "n");
  EXPECT_EQ(list.length.c, 1);
  ASSERT_EQ(d.invalid_inputs.size(), 1u);
  EXPECT_EQ(d.invalid_inputs[0].file.filename(), "zero.in");
  EXPECT_EQ(d.invalid_inputs[0].why, "n = 0");
}

TEST_F(DefinitionTest, RefusesEachBrokenFileNamingTheLineAndTheKey) {
  struct Case {
    const char* what;
    int line;               // replaced (0: appended)
    const char* text;       // the new line; empty: the line is removed
    const char* where;      // expected "LINE: KEY"
    const char* fragment;   // part of the reason
  };
  const std::vector<Case> cases{
      {"an unknown top key", 0, "colour: red", "22: colour", "unknown key"},
      {"an unknown key of a bound", 7, "  n: {min: 1, max: 10, doc: size, step: 2}", "7: limits.n.step", "unknown key"},
      {"a missing field", 14, "", "1: generator", "missing"},
      {"a bound without doc", 9, "  sum_n: {max: 100}", "9: limits.sum_n.doc", "missing"},
      {"min above max", 7, "  n: {min: 11, max: 10, doc: size}", "7: limits.n.min", "above max"},
      {"a dependent min above the bound it names", 8, "  a: {min: 20, max: n, doc: value}", "8: limits.a.min", "above max"},
      {"a dependent bound naming an unknown bound", 8, "  a: {min: 1, max: m, doc: value}", "8: limits.a.max", "'m'"},
      {"a bound bounded by itself", 8, "  a: {min: 1, max: a, doc: value}", "8: limits.a.max", "itself"},
      {"a sum below one value's max", 9, "  sum_n: {max: 5, doc: sum}", "9: limits.sum_n.max", "below n's max 10"},
      {"an end that is neither integer nor name", 7, "  n: {min: 1, max: 1e5, doc: size}", "7: limits.n.max", "neither"},
      {"an integer beyond 64 bits", 7, "  n: {min: 1, max: 99999999999999999999, doc: size}", "7: limits.n.max",
       "64 bits"},
      {"a placeholder naming no bound", 5, "statement: \"up to {{m_max}}\"", "5: statement", "'m'"},
      {"a placeholder for an end the bound lacks", 5, "statement: \"{{sum_n_min}}\"", "5: statement", "no min"},
      {"a placeholder naming no bound in a map of languages", 5, "statement: {en: \"{{m_max}}\"}", "5: statement.en", "'m'"},
      {"a statement language without its name", 5, "statement: {en: a, de: b}", "1: name",
       "its languages (en) are not the statement's (de, en)"},
      {"a name language without its statement", 1, "name: {en: Tiny, nl: Klein}", "1: name",
       "its languages (en, nl) are not the statement's (en)"},
      {"a language code that is none", 1, "name: {EN: Tiny}", "1: name.EN", "not a language code"},
      {"an empty statement of one language", 5, "statement: {en: \"\"}", "5: statement.en", "is empty"},
      {"too few timed runs", 10, "time_limit: {ac_to_time_limit: 2.0, time_limit_to_tle: 1.5, resolution: 0.5, repeats: 3}",
       "10: time_limit.repeats", "outside 5.."},
      {"a factor below 1", 10, "time_limit: {ac_to_time_limit: 0.5, time_limit_to_tle: 1.5, resolution: 0.5, repeats: 5}",
       "10: time_limit.ac_to_time_limit", "outside"},
      {"an unknown type", 4, "type: scoring", "4: type", "neither batch nor interactive"},
      {"a malformed uuid", 3, "uuid: 1234", "3: uuid", "UUID"},
      {"a group named in programs that does not exist", 17,
       "  bad: {expected: accepted, groups: {huge: wrong_answer}, why: overflows}", "17: programs.bad.groups.huge",
       "no such test group"},
      {"an unknown verdict", 17, "  bad: {expected: wrong, why: overflows}", "17: programs.bad.expected", "'wrong'"},
      {"memory limit exceeded as an expected verdict", 17, "  bad: {expected: memory_limit_exceeded, why: big}",
       "17: programs.bad.expected", "counts as run_time_error"},
      {"an expected verdict without its reason", 17, "  bad: {expected: accepted}", "17: programs.bad.why", "missing"},
      {"a reference not accepted everywhere", 16,
       "  good: {expected: accepted, groups: {big: run_time_error}, why: the reference}", "16: programs.good.groups.big",
       "accepted on every group"},
      {"a reference not among the programs", 12, "reference: other", "12: reference", "not one of the programs"},
      {"a call without a seed", 21, "    big: [max n=10]", "21: tests.groups.big[1]", "no seed"},
      {"a call argument that is not key=value", 21, "    big: [max seed=1 n]", "21: tests.groups.big[1]", "key=value"},
      {"an argument given twice", 21, "    big: [max seed=1 seed=2]", "21: tests.groups.big[1]", "given twice"},
      {"an empty group", 21, "    big: []", "21: tests.groups.big", "has no test"},
      {"a secret group named sample", 21, "    sample: [max seed=1]", "21: tests.groups.sample", "not a group name"},
      {"a bound given twice", 8, "  n: {min: 1, max: 5, doc: again}", "8: limits.n", "given twice"},
      {"stress calls that are not a list", 0, "stress: random seed=1", "22: stress", "not a list"},
      {"a divergence of an unknown program", 0, "divergences: {other: {n: {max: 3}}}", "22: divergences.other",
       "not one of the programs"},
      {"a divergence over an unknown name", 0, "divergences: {bad: {m: {max: 3}}}", "22: divergences.bad.m",
       "neither a bound nor answer"},
      {"a divergence range the wrong way round", 0, "divergences: {bad: {answer: {min: 3, max: 2}}}",
       "22: divergences.bad.answer.min", "above max"},
      {"a protocol bound of a batch problem", 9, "  sum_n: {max: 100, doc: sum, protocol: true}",
       "9: limits.sum_n.protocol", "only a dialogue has bounds of its own"},
      {"a protocol flag that is neither true nor false", 9, "  sum_n: {max: 100, doc: sum, protocol: yes}",
       "9: limits.sum_n.protocol", "neither true nor false"},
      {"an unknown stress strategy", 0, "stress_strategies: [fuzz]", "22: stress_strategies[1]", "'fuzz' is not a strategy"},
      {"the judge's strategy for a batch problem", 0, "stress_strategies: [prime_judge_sweep]", "22: stress_strategies[1]",
       "for an interactive problem"},
      {"a score floor above 1", 0, "mutation: {min_score: 1.5}", "22: mutation.min_score", "outside 0..1"},
      {"an unknown mutation key", 0, "mutation: {floor: 0.9}", "22: mutation.floor", "unknown key"},
      {"a dispatch of an unknown program", 0,
       "mutation: {dispatch: {other: {feature: avx2, with: a, without: b, emulate: qemu-x86_64}}}",
       "22: mutation.dispatch.other", "not one of the programs"},
      {"a dispatch without its emulator", 0, "mutation: {dispatch: {bad: {feature: avx2, with: a, without: b}}}",
       "22: mutation.dispatch.bad.emulate", "missing"},
      {"a feature that is no feature's name", 0,
       "mutation: {dispatch: {bad: {feature: AVX 2, with: a, without: b, emulate: qemu-x86_64}}}",
       "22: mutation.dispatch.bad.feature", "not a processor feature"},
      // The input layout.
      {"a layout key that is unknown", 0, "input: {case: [[n]], order: 1}", "22: input.order", "unknown key"},
      {"a count that is no bound", 0, "input: {count: m, case: [[n]]}", "22: input.count", "'m' is not a bound"},
      {"a layout without its case", 0, "input: {count: n}", "22: input.case", "missing"},
      {"a line naming an unknown bound", 0, "input: {case: [[m]]}", "22: input.case[1]", "'m' is not a bound"},
      {"a length over a name not on an earlier line", 0, "input: {case: [{values: n, length: n}]}",
       "22: input.case[1].length", "'n' is not a value on an earlier line"},
      {"a length that is no k*NAME + c", 0, "input: {case: [[n], {values: a, length: n*n}]}",
       "22: input.case[2].length", "is not a length"},
      {"two lists of different lengths", 0, "input: {case: [[n], {values: a, length: n}, {values: a, length: 2n}]}",
       "22: input.case[3].length", "differs from the length n"},
      {"a tree with as many edges as vertices", 0, "input: {case: [[n], {lines: n, each: [a, a], graph: tree}]}",
       "22: input.case[2].lines", "SIZE - 1 edges"},
      {"an unknown kind of graph", 0, "input: {case: [[n], {lines: n - 1, each: [a, a], graph: dag}]}",
       "22: input.case[2].graph", "'dag' is not a graph kind"},
      {"a value bounded by a size that comes later", 0, "input: {case: [{values: a, length: 3}, [n]]}",
       "22: input.case[1].values", "bounded by n"},
      {"a sum over the file as a value", 0, "input: {case: [[sum_n]]}", "22: input.case[1]", "a sum over the file"},
      {"a size given twice", 0, "input: {case: [[n], [n]]}", "22: input.case[2]", "given twice in a case"},
      {"a line of two forms", 0, "input: {case: [[n], {values: a, lines: n}]}", "22: input.case[2]", "exactly one of"},
      {"a word that is a number", 0, "input: {case: [{line: [n], words: [\"7\"]}]}", "22: input.case[1].words",
       "not a word"},
      {"an invalid input that is not there", 0, "invalid_inputs: [{file: nosuch.in, why: x}]",
       "22: invalid_inputs[1].file", "no file"},
      {"broken YAML", 7, "  n: {min: 1, max: [10, doc: size}", "7: ", ""},
      {"no time limit", 10, "time_limit: {ac_to_time_limit: 2.0, time_limit_to_tle: 1.5, resolution: 0.5, repeats: 5}",
       "10: time_limit.seconds", "missing"},
      {"a time limit off the resolution", 10,
       "time_limit: {seconds: 1.2, ac_to_time_limit: 2.0, time_limit_to_tle: 1.5, resolution: 0.5, repeats: 5}",
       "10: time_limit.seconds", "not a multiple of the resolution"},
      {"a stack above the memory", 0, "stack_mib: 512", "22: stack_mib", "outside 1..256"},
      {"an unknown license", 0, "license: gpl", "22: license", "'gpl'"},
      {"a verdict list holding accepted", 17, "  bad: {expected: accepted, groups: {big: [accepted, wrong_answer]}, why: x}",
       "17: programs.bad.groups.big", "accepted stands alone"},
      {"a verdict list naming one twice", 17,
       "  bad: {expected: accepted, groups: {big: [wrong_answer, wrong_answer]}, why: x}", "17: programs.bad.groups.big",
       "given twice"},
      {"an empty verdict list", 17, "  bad: {expected: [], why: x}", "17: programs.bad.expected", "empty list"},
      {"a source that is not there", 17, "  bad: {expected: accepted, why: x, source: nope.cpp}", "17: programs.bad.source",
       "no file"},
      {"a source in no judged language", 17, "  bad: {expected: accepted, why: x, source: problem.yaml}",
       "17: programs.bad.source", "not a source of a judged language"},
      {"a source outside the problem", 17, "  bad: {expected: accepted, why: x, source: ../bad.cpp}",
       "17: programs.bad.source", "not a path inside"},
      {"a fixed test without why", 21, "    big: [{file: problem.yaml}]", "21: tests.groups.big[1].why", "missing"},
      {"a fixed test that is not NAME.in", 21, "    big: [{file: problem.yaml, why: x}]", "21: tests.groups.big[1].file",
       "is not NAME.in"},
      {"a test with a call and a file", 21, "    big: [{call: max seed=1, file: x.in, why: y}]", "21: tests.groups.big[1]",
       "both call and file"},
      {"a test catching an unknown program", 21, "    big: [{call: max seed=1, catches: [other]}]",
       "21: tests.groups.big[1].catches", "'other'"},
      {"an interaction in a batch problem", 19, "  sample: [{call: example seed=1, interaction: problem.yaml}]",
       "19: tests.sample[1].interaction", "only a sample of an interactive problem"},
      {"an interactive problem without an interactor", 4, "type: interactive", "1: output_validator", "interactor"},
      {"an interactive problem without a query bound", 4, "type: interactive\noutput_validator: judge", "8: limits.queries",
       "queries bound"},
      {"an invalid input without why", 0, "invalid_inputs: [{file: problem.yaml}]", "22: invalid_inputs[1].why",
       "missing"},
      // What YAML allows that a definition has no use for, and messages that quote the file.
      {"a key that is a list", 0, "? [a, b]\n: 1", "22: (top)", "a key that is not a single value"},
      {"a key of a bound that is a map", 7, "  n: {min: 1, max: 10, doc: size, ? {x: 1} : 2}", "7: limits.n",
       "a key that is not a single value"},
      {"a layout key that is a list", 0, "input: {? [case] : [[n]]}", "22: input", "a key that is not a single value"},
      {"a line break in a quoted value", 2, "package: \"ti\\nny\"", "2: package", "'ti\\nny' is not"},
      {"a control character in the YAML reader's words", 5, "statement: \"a\\\rb\"", "5: ", "character: \\r"},
      {"a case of no values", 0, "input: {count: n, case: [{values: a, length: 0}]}", "22: input.case",
       "holds no value"},
      {"an unknown option of the default output validator", 0, "output_validator_args: [float_tolerence, 1e-6]",
       "22: output_validator_args[1]", "'float_tolerence' is not an option of the default output validator"},
      {"a tolerance without its value", 0, "output_validator_args: [case_sensitive, float_tolerance]",
       "22: output_validator_args", "float_tolerance needs a value"},
      {"arguments as one string", 0, "output_validator_args: float_tolerance 1e-6", "22: output_validator_args",
       "is not a list of arguments"},
      {"a group's float_tolerance beside another tolerance", 21,
       "    big: {tests: [random seed=3], output_validator_args: [float_tolerance, 1e-6, float_relative_tolerance, 1]}",
       "21: tests.groups.big.output_validator_args[3]", "does not go with float_relative_tolerance"},
      {"an unknown key of a group's map", 21, "    big: {tests: [random seed=3], colour: red}",
       "21: tests.groups.big.colour", "unknown key"},
      {"a group's map without tests", 21, "    big: {output_validator_args: [case_sensitive]}",
       "21: tests.groups.big.tests", "missing"},
      {"a call without seed in a group's map", 21, "    big: {tests: [max n=10]}", "21: tests.groups.big.tests[1]",
       "has no seed"},
      {"a fixed count above any test file", 0, "input: {case: [[n], {values: a, length: 1000001}]}",
       "22: input.case[2].length", "more values than a test file holds"},
  };
  // Each case starts from a fresh copy of kValid, so the mistakes do not pile up and a message can
  // be traced to one change.
  for (const auto& c : cases) {
    std::vector<std::string> lines = kValid;
    if (c.line == 0)
      lines.push_back(c.text);
    else if (std::string(c.text).empty())
      lines.erase(lines.begin() + (c.line - 1));
    else
      lines[c.line - 1] = c.text;
    const fs::path file = write(lines);
    // Only a DefinitionError counts as a refusal. An exception of another type is not caught here
    // and ends the whole test, leaving the remaining cases unchecked.
    try {
      jury::load_definition(file);
      // Reached when the loader accepts the broken file. ADD_FAILURE records the failure without
      // leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const jury::DefinitionError& e) {
      const std::string msg = e.what();
      // The folder in front of problem.yaml changes with the process, so the search begins at the
      // file name. It is a search for a part: "7: limits.n" would also match a message about
      // limits.n.step, so a new case should give the key in full.
      EXPECT_NE(msg.find("problem.yaml:" + std::string(c.where)), std::string::npos) << c.what << ": " << msg;
      // An empty fragment is found in any text, so the broken YAML case checks the place alone and
      // leaves the YAML reader's wording open.
      EXPECT_NE(msg.find(c.fragment), std::string::npos) << c.what << ": " << msg;
      // Messages quote text from the file, and that text may contain a line break. The package
      // "ti\nny" must appear with the break written as an escape, or the message would run over
      // two lines.
      EXPECT_EQ(msg.find('\n'), std::string::npos) << c.what << ": " << msg;
    }
  }
}

// A name and a statement per language: each read, the English ones standing for the problem,
// the limits written into every language.
TEST_F(DefinitionTest, ReadsTheNameAndTheStatementPerLanguage) {
  std::vector<std::string> lines = kValid;
  lines[0] = "name: {en: Tiny, de: Winzig, pt-BR: Pequeno}";
  // The languages must be the same as those of name. Had one of the three been left out here, the
  // loader would refuse the file with a message at name.
  lines[4] = "statement: {en: \"n up to {{n_max}}\", de: \"n bis {{n_max}}\", pt-BR: \"n até {{n_max}}\"}";
  const jury::Definition d = jury::load_definition(write(lines));
  EXPECT_EQ(d.name, "Tiny");
  // names is a map sorted by language code, so de comes before en whatever the order in the file.
  // The problem's own name is still the English one, not the first in the map.
  EXPECT_EQ(d.names, (std::map<std::string, std::string>{{"de", "Winzig"}, {"en", "Tiny"}, {"pt-BR", "Pequeno"}}));
  EXPECT_EQ(d.statement_text(), "n up to 10");
  EXPECT_EQ(d.statement_text("de"), "n bis 10");
  EXPECT_EQ(d.statement_text("pt-BR"), "n até 10");

  // A plain string is English; without English, the first language stands for the problem.
  const jury::Definition plain = jury::load_definition(write(kValid));
  EXPECT_EQ(plain.names, (std::map<std::string, std::string>{{"en", "Tiny"}}));
  // Both lines have to change together, because name and statement must have the same languages.
  lines[0] = "name: {nl: Klein, de: Winzig}";
  lines[4] = "statement: {nl: \"n tot {{n_max}}\", de: \"n bis {{n_max}}\"}";
  const jury::Definition two = jury::load_definition(write(lines));
  // The first language is the first by code, not the first written: nl stands first in the file,
  // but de sorts before it, so Winzig and the German statement stand for the problem.
  EXPECT_EQ(two.name, "Winzig");
  EXPECT_EQ(two.statement_text(), "n bis 10");
}

TEST_F(DefinitionTest, MissingFileIsOneLine) {
  try {
    // The folder none does not exist either. The failure to read must arrive as a DefinitionError
    // like the other mistakes, but without a line number, since no line was read.
    jury::load_definition(dir_ / "none" / "problem.yaml");
    ADD_FAILURE() << "accepted";
  } catch (const jury::DefinitionError& e) {
    EXPECT_NE(std::string(e.what()).find("problem.yaml: cannot read the file"), std::string::npos) << e.what();
  }
}

// The definition in folder `id` of `tree`, with a package name and uuid of its own.
void write_problem(const fs::path& tree, const std::string& id, int k) {
  std::vector<std::string> lines = kValid;
  lines[1] = "package: p" + std::to_string(k);
  // k becomes the last digit of the uuid, so it must lie between 0 and 9; 10 would make the last
  // part 13 characters long, and the loader would refuse the uuid. Problems written with the same
  // k share both package name and uuid, which the test of copied folders uses on purpose.
  lines[2] = "uuid: 7d0c2a52-1f7e-4b8e-9a65-3c0d3e1b2a9" + std::to_string(k);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  fs::create_directories(tree / id);
  jury::write_file(tree / id / "problem.yaml", text);
}

TEST_F(DefinitionTest, LoadAllPutsTheFourProblemsFirst) {
  int k = 0;
  // Written in an order that is neither the expected one nor alphabetical, so the result cannot
  // come out right by chance. k++ gives each problem its own package name and uuid; otherwise
  // load_all would throw over the duplicates.
  for (const char* id : {"zeta", "pair_split", "alpha", "passes"}) write_problem(dir_ / "all", id, k++);
  fs::create_directories(dir_ / "all" / "build");  // no problem.yaml: not a problem
  std::vector<std::string> ids;
  for (const auto& d : jury::load_all(dir_ / "all")) ids.push_back(d.id);
  // passes and pair_split come first in their fixed order, and the two of the fixed four that are
  // absent here leave no gap. alpha and zeta follow by name.
  EXPECT_EQ(ids, (std::vector<std::string>{"passes", "pair_split", "alpha", "zeta"}));
}

// A folder copied to start a new problem keeps the package name and uuid: load_all refuses the
// pair in one line naming both files, even when it may leave broken ones out.
TEST_F(DefinitionTest, LoadAllRefusesTwoProblemsWithOnePackageNameOrUuid) {
  struct Case {
    const char* what;
    const char* old_line;  // replaced in the copy by new_line (empty: the copy as it is)
    const char* new_line;
    const char* fragment;
  };
  // The colon that ends the last two fragments matters: it follows directly on the shared value,
  // so a message that named both the package and the uuid would not match. Replacing the first
  // eight digits of the uuid with zeros keeps it well formed, so the pair is refused for the
  // package name and not for a bad uuid.
  const std::vector<Case> cases{
      {"a plain copy", "", "", "the same package name p1 and uuid 7d0c2a52-1f7e-4b8e-9a65-3c0d3e1b2a91"},
      {"the uuid left as it was", "package: p1", "package: other", "the same uuid 7d0c2a52-1f7e-4b8e-9a65-3c0d3e1b2a91:"},
      {"the package name left as it was", "uuid: 7d0c2a52", "uuid: 00000000", "the same package name p1:"},
  };
  for (const auto& c : cases) {
    const fs::path tree = dir_ / "copied";
    // The cases share one path, so the tree is cleared to keep an edited first_copy from reaching
    // the next case.
    fs::remove_all(tree);
    // A third problem that clashes with neither of the others; the message must name first and
    // first_copy.
    write_problem(tree, "alpha", 0);
    write_problem(tree, "first", 1);
    write_problem(tree, "first_copy", 1);
    // Tests the first character: the plain copy has an empty old_line and is left as written.
    if (*c.old_line) {
      std::string text = jury::read_file(tree / "first_copy" / "problem.yaml");
      // Changes the first occurrence only, and the new text may be longer than the old. old_line
      // must occur in the file: when find fails, replace throws std::out_of_range and the test
      // ends there.
      text.replace(text.find(c.old_line), std::string_view(c.old_line).size(), c.new_line);
      jury::write_file(tree / "first_copy" / "problem.yaml", text);
    }
    std::vector<std::string> broken;
    try {
      // Passing broken normally makes load_all collect messages instead of throwing. Two problems
      // with one identity must be thrown all the same, as leaving either out would be an arbitrary
      // choice.
      jury::load_all(tree, &broken);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const jury::DefinitionError& e) {
      const std::string msg = e.what();
      // Together with the next check this fixes the order of the names: first, then first_copy,
      // joined by "and" in one sentence.
      EXPECT_NE(msg.find("first/problem.yaml and "), std::string::npos) << c.what << ": " << msg;
      EXPECT_NE(msg.find("first_copy/problem.yaml have "), std::string::npos) << c.what << ": " << msg;
      EXPECT_NE(msg.find(c.fragment), std::string::npos) << c.what << ": " << msg;
      EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    }
  }
}

// The inputs cover the ways a message can fill the 64-byte blocks: nothing but padding, one short
// block, padding that spills into a second block (56 bytes, a marker byte and an 8-byte length
// make 65), and many blocks.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(jury::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(jury::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the first block.
  EXPECT_EQ(jury::sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // 1,000,000 bytes are exactly 15,625 blocks of 64, so the padding takes a block of its own after
  // the data. This also checks that the state is carried correctly over a long run of blocks.
  EXPECT_EQ(jury::sha256_hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
