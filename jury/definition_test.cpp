// The definition loader: a valid file read whole, and a table of broken ones, each refused with
// one line naming the file, the line and the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "definition.h"
#include "matrix.h"
#include "support.h"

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
    "time_limit: {ac_to_time_limit: 2.0, time_limit_to_tle: 1.5, resolution: 0.5, repeats: 5}",  // 10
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

// Gives each test a folder of its own with a tiny/ problem folder in it. The process number in the
// name keeps test processes that run side by side apart; within one process the tests run in turn,
// and TearDown clears the folder between them.
class DefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("jury_definition_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "tiny");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Ends every entry with a newline, so that entry i of the vector, counted from 0, is line i + 1
  // of the file; the line numbers the tests expect rest on this. The path is the same on each
  // call, so the table test writes its cases over one another.
  fs::path write(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    jury::write_file(dir_ / "tiny" / "problem.yaml", text);
    return dir_ / "tiny" / "problem.yaml";
  }
  fs::path dir_;
};

TEST_F(DefinitionTest, ReadsAValidFileWhole) {
  const jury::Definition d = jury::load_definition(write(kValid));
  // The id comes from the folder, not from the package key: in the load_all test below each file
  // says package: tiny, and the ids still differ.
  EXPECT_EQ(d.id, "tiny");
  EXPECT_EQ(d.type, "batch");
  ASSERT_EQ(d.limits.size(), 3u);
  // Fatal, unlike the EXPECT lines, because the next check dereferences the pointer.
  ASSERT_NE(d.bound("a"), nullptr);
  // The bound is kept as a reference to n and is not replaced by n's max, 10.
  EXPECT_EQ(d.bound("a")->max->ref, "n");
  // An end left out stays unset, which is not the same as 0.
  EXPECT_FALSE(d.bound("sum_n")->min);
  // Numeric ends are filled in as numbers, but a's max is itself a name, so {{a_max}} becomes n
  // and not 10.
  EXPECT_EQ(d.statement_text(), "n from 1 to 10, a up to n");
  EXPECT_DOUBLE_EQ(d.time.resolution, 0.5);
  EXPECT_EQ(d.memory_mib, 256);
  ASSERT_EQ(d.programs.size(), 2u);
  // Programs keep the order of the file: sorted by name, bad would come before good and be at
  // index 0.
  EXPECT_EQ(d.programs[1].first, "bad");
  // The entry under groups overrides the program's general verdict for big alone; sample has no
  // entry, so the next line falls back to accepted.
  EXPECT_EQ(d.expectation("bad")->in("big"), jury::Verdict::wrong_answer);
  EXPECT_EQ(d.expectation("bad")->in("sample"), jury::Verdict::accepted);
  // The sample calls are held apart in d.sample, so big is the one group here.
  ASSERT_EQ(d.groups.size(), 1u);
  ASSERT_EQ(d.groups[0].calls.size(), 2u);
  const jury::Call& c = d.groups[0].calls[0];
  EXPECT_EQ(c.generator, "max");
  // The call is kept as written as well as split up. The generator's name is not among the args,
  // so seed=2 is args[0] and n=10 is args[1].
  EXPECT_EQ(c.text, "max seed=2 n=10");
  ASSERT_EQ(c.args.size(), 2u);
  EXPECT_EQ(c.args[1], (std::pair<std::string, std::string>{"n", "10"}));
  EXPECT_EQ(d.sample.calls.size(), 1u);
  // Both keys are optional; leaving them out gives empty containers, not an error.
  EXPECT_TRUE(d.stress.empty());
  EXPECT_TRUE(d.divergences.empty());
}

TEST_F(DefinitionTest, ReadsTheStressCallsAndTheDivergences) {
  std::vector<std::string> lines = kValid;
  lines.push_back("stress: [random seed=0 n_max=4]");
  // answer is accepted here beside the names of bounds; a name that is neither is refused, as the
  // table below shows.
  lines.push_back("divergences: {bad: {answer: {min: -5, max: 5}, n: {max: 3}}}");
  const jury::Definition d = jury::load_definition(write(lines));
  ASSERT_EQ(d.stress.size(), 1u);
  EXPECT_EQ(d.stress[0].generator, "random");
  ASSERT_EQ(d.divergences.count("bad"), 1u);
  const auto& r = d.divergences.at("bad").ranges;
  // The ranges keep the order of the file, answer before n, so they can be checked by index.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].first, "answer");
  // The max belongs to the range: 5 is inside and 6 is the first value outside.
  EXPECT_TRUE(r[0].second.contains(5));
  EXPECT_FALSE(r[0].second.contains(6));
  EXPECT_EQ(r[1].first, "n");
  // Only max was given for n, so the range has no lower end.
  EXPECT_FALSE(r[1].second.min);
}

TEST_F(DefinitionTest, ReadsTheInputLayoutAndTheInvalidInputs) {
  std::vector<std::string> lines = kValid;
  lines.push_back("input:");
  lines.push_back("  case:");
  lines.push_back("    - {line: [n], words: [none]}");
  lines.push_back("    - {values: a, length: 2n + 1}");
  lines.push_back("invalid_inputs: [{file: zero.in, why: n = 0}]");
  // Must be there before the load, which refuses an invalid input whose file does not exist.
  jury::write_file(dir_ / "tiny" / "zero.in", "0\n");
  const jury::Definition d = jury::load_definition(write(lines));
  ASSERT_TRUE(d.input);
  // A layout may leave out count; the loader then leaves the name empty.
  EXPECT_EQ(d.input->count, "");
  ASSERT_EQ(d.input->lines.size(), 2u);
  const auto& single = d.input->lines[0];
  // The form of a line follows from its key: line gives single, values gives list.
  EXPECT_EQ(single.kind, jury::LayoutLine::Kind::single);
  EXPECT_EQ(single.words, std::vector<std::string>{"none"});
  EXPECT_EQ(single.yaml_line, 24);
  const auto& list = d.input->lines[1];
  EXPECT_EQ(list.kind, jury::LayoutLine::Kind::list);
  // A length is held as k * size + c: 2n + 1 gives k = 2, size n and c = 1, which is 21 values
  // when n is 10.
  EXPECT_EQ(list.length.k, 2);
  EXPECT_EQ(list.length.size, "n");
  EXPECT_EQ(list.length.c, 1);
  ASSERT_EQ(d.invalid_inputs.size(), 1u);
  // Compares the last part of the path only, since the loader may put the problem's folder in
  // front.
  EXPECT_EQ(d.invalid_inputs[0].file.filename(), "zero.in");
  EXPECT_EQ(d.invalid_inputs[0].why, "n = 0");
}

// Each case changes one line of the valid file, so the refusal must come from that change. The
// error must give the line and the dotted key, as in "problem.yaml:7: limits.n.step"; entries of a
// list are counted from 1, so big[1] is the first call.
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
      {"too few timed runs", 10, "time_limit: {ac_to_time_limit: 2.0, time_limit_to_tle: 1.5, resolution: 0.5, repeats: 3}",
       "10: time_limit.repeats", "outside 5.."},
      {"a factor below 1", 10, "time_limit: {ac_to_time_limit: 0.5, time_limit_to_tle: 1.5, resolution: 0.5, repeats: 5}",
       "10: time_limit.ac_to_time_limit", "outside"},
      {"an unknown type", 4, "type: scoring", "4: type", "neither batch nor interactive"},
      {"an interactive problem without a query bound", 4, "type: interactive", "7: limits.queries", "queries bound"},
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
      {"an empty group", 21, "    big: []", "21: tests.groups.big", "no generator call"},
      {"a secret group named sample", 21, "    sample: [max seed=1]", "21: tests.groups.sample", "not a group name"},
      {"a bound given twice", 8, "  n: {min: 1, max: 5, doc: again}", "8: limits.n", "given twice"},
      {"stress calls that are not a list", 0, "stress: random seed=1", "22: stress", "not a list"},
      {"a divergence of an unknown program", 0, "divergences: {other: {n: {max: 3}}}", "22: divergences.other",
       "not one of the programs"},
      {"a divergence over an unknown name", 0, "divergences: {bad: {m: {max: 3}}}", "22: divergences.bad.m",
       "neither a bound nor answer"},
      {"a divergence range the wrong way round", 0, "divergences: {bad: {answer: {min: 3, max: 2}}}",
       "22: divergences.bad.answer.min", "above max"},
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
       "22: invalid_inputs[1].file", "no such file"},
      {"broken YAML", 7, "  n: {min: 1, max: [10, doc: size}", "7: ", ""},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that changes do not add up.
    std::vector<std::string> lines = kValid;
    if (c.line == 0)
      lines.push_back(c.text);
    else if (std::string(c.text).empty())
      lines.erase(lines.begin() + (c.line - 1));
    else
      lines[c.line - 1] = c.text;
    const fs::path file = write(lines);
    try {
      jury::load_definition(file);
      // Reached when the loader took the broken file. The failure is recorded and the loop goes
      // on, so one run shows all the cases that are wrongly accepted.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const jury::DefinitionError& e) {
      const std::string msg = e.what();
      // Searched for rather than compared whole, as the message may start with the path of the
      // folder. The file name is joined to the line number, so a match ties the two together.
      EXPECT_NE(msg.find("problem.yaml:" + std::string(c.where)), std::string::npos) << c.what << ": " << msg;
      // The broken YAML case has an empty fragment, which find always matches: its reason is left
      // open and only its line is checked.
      EXPECT_NE(msg.find(c.fragment), std::string::npos) << c.what << ": " << msg;
      EXPECT_EQ(msg.find('\n'), std::string::npos) << c.what << ": " << msg;
    }
  }
}

// With no file there is no line to name, so the message goes from the file name straight to the
// reason.
TEST_F(DefinitionTest, MissingFileIsOneLine) {
  try {
    jury::load_definition(dir_ / "none" / "problem.yaml");
    ADD_FAILURE() << "accepted";
  } catch (const jury::DefinitionError& e) {
    EXPECT_NE(std::string(e.what()).find("problem.yaml: cannot read the file"), std::string::npos) << e.what();
  }
}

TEST_F(DefinitionTest, LoadAllPutsTheFourProblemsFirst) {
  // Created in neither the expected nor the alphabetical order, so that a loader that returned
  // folders as it met them would be unlikely to pass.
  for (const char* id : {"zeta", "pair_split", "alpha", "passes"}) {
    std::vector<std::string> lines = kValid;
    fs::create_directories(dir_ / "all" / id);
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    jury::write_file(dir_ / "all" / id / "problem.yaml", text);
  }
  fs::create_directories(dir_ / "all" / "build");  // no problem.yaml: not a problem
  std::vector<std::string> ids;
  for (const auto& d : jury::load_all(dir_ / "all")) ids.push_back(d.id);
  // passes and pair_split come first in a fixed order, which is not that of their names; alpha and
  // zeta follow by name. Comparing the whole list also shows that build was skipped.
  EXPECT_EQ(ids, (std::vector<std::string>{"passes", "pair_split", "alpha", "zeta"}));
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(jury::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // Fits one 64-byte block: 3 bytes of text, 1 byte of padding mark and 8 bytes of length.
  EXPECT_EQ(jury::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the first block.
  EXPECT_EQ(jury::sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // 1000000 is 15625 blocks of 64 bytes exactly, so the last block hashed holds nothing but
  // padding and the length.
  EXPECT_EQ(jury::sha256_hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(CompareTokens, CaseAndSpacingDoNotMatterTheFirstDifferenceIsNamed) {
  // An empty result means the outputs agree, hence EXPECT_FALSE. Line breaks count as spacing:
  // three tokens on two lines would match them on one, as the two tokens do here.
  EXPECT_FALSE(jury::compare_tokens("3\n-1\n", "3 -1"));
  EXPECT_FALSE(jury::compare_tokens("YES\n", "yes\n"));
  EXPECT_EQ(*jury::compare_tokens("3\n5\n", "3\n7\n"), "line 2: got \"5\", expected \"7\"");
  // The output has no token to point at, so the line given is that of the answer's first unmatched
  // token.
  EXPECT_EQ(*jury::compare_tokens("3\n", "3\n7\n"), "the output ends too early: expected \"7\" (answer line 2)");
  EXPECT_EQ(*jury::compare_tokens("3\n7\n8\n", "3\n7\n"), "line 3: \"8\" after the last expected token");
  EXPECT_EQ(*jury::compare_tokens("3 5\n", "3\n7\n"), "line 1: got \"5\", expected \"7\" (answer line 2)");
}

}  // namespace
