// The pass counters on hand-made inputs: the problem's edge cases (one table, every program),
// input layouts, files without tests, each program's own handling of values outside the range
// of the problem, and the inputs each program refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_arrays.h"
#include "passes_test_support.h"
#include "testing.h"

namespace passes_test {
namespace {

// Pairs an array with the number of passes it needs, or -1 when some element can never be
// collected.
struct Expected {
  Case c;
  int answer;
};

using pass_arrays::descending;

// Built once and returned by reference. Order matters: the programs get the rows as one file, and
// the single 1 straight after the descending 12 would show state left over from a longer test.
const std::vector<Expected>& edge_cases() {
  // To check a row by hand, let k be the number collected; a value v is allowed when v <= k + 1.
  // For {4, 3, 2, 1, 1} the first pass takes only the two ones (k = 2), the second takes 3 and
  // then 2 (k = 4), and the third takes the 4, so the answer is 3. For {2, 1, 4, 4} collecting
  // stops at k = 2, where 4 > 3, giving -1.
  static const std::vector<Expected> cases = {
      {{"one element", {1}}, 1},
      {{"ascending: each collection allows the next in the same pass", {1, 2, 3}}, 1},
      {{"all ones", {1, 1, 1}}, 1},
      {{"descending: one element per pass", {3, 2, 1}}, 3},
      {{"two one: the 2 waits for the second pass", {2, 1}}, 2},
      {{"first element taken last", {3, 1, 2}}, 2},
      {{"repeats after the first", {2, 1, 1}}, 2},
      {{"two ones free the 3 and the 2", {2, 3, 1, 1}}, 2},
      {{"the 3 passed before it became allowed", {1, 3, 2}}, 2},
      {{"the 3 behind the 2 waits with it", {2, 1, 3}}, 2},
      {{"wraps from the end to position 0", {4, 3, 2, 1, 1}}, 3},
      {{"interleaved halves", {4, 1, 5, 2, 6, 3}}, 2},
      {{"long descending", descending(12)}, 12},
      {{"short after long", {1}}, 1},
      {{"no element of value 1", {2, 2}}, -1},
      {{"stuck after the 1", {1, 3, 3}}, -1},
      {{"all equal to n", {5, 5, 5, 5, 5}}, -1},
      {{"stuck after three", {1, 2, 3, 5, 5}}, -1},
      {{"stuck after a wrap", {2, 1, 4, 4}}, -1},
  };
  return cases;
}

// The parameter is the name of the program to run, so each TEST_P below is repeated for each name
// in kPrograms.
class PassCounter : public ::testing::TestWithParam<std::string_view> {};

// Runs no program: a failure here means that the table and the reference disagree, whatever the
// programs do.
TEST(PassOracle, AnswersTheEdgeCases) {
  for (const Expected& e : edge_cases()) EXPECT_EQ(oracle(e.c.values), e.answer) << e.c.name;
}

TEST_P(PassCounter, AnswersTheEdgeCasesInOneFile) {
  std::vector<Case> cases;
  std::vector<int> answers;
  for (const Expected& e : edge_cases()) {
    cases.push_back(e.c);
    answers.push_back(e.answer);
  }
  expect_answers(GetParam(), cases, answers);
}

TEST_P(PassCounter, EachAnswerDependsOnlyOnItsOwnTest) {
  // Large and small tests alternate so that data kept from a 2000-element test would spoil the
  // small one after it. The empty fourth case is filled in below.
  std::vector<Case> cases = {{"long descending", descending(2000)}, {"small", {2, 1}}, {"one", {1}},
                             {"long ascending with a late block", {}}, {"stuck", {1, 3, 3}}, {"small again", {1, 1, 2}}};
  // The index 3 is tied to the order of the list above. The array becomes 1..1500, 1502, 1501: the
  // first pass reaches 1502 when the limit is 1501, skips it and takes 1501, so a second pass is
  // needed and the answer is 2.
  for (int x = 1; x <= 1500; ++x) cases[3].values.push_back(x);
  cases[3].values.push_back(1502);
  cases[3].values.push_back(1501);
  expect_answers(GetParam(), cases, {{2000, 2, 1, 2, -1, 1}});
}

// The same three tests in different token layouts: only the tokens count.
TEST_P(PassCounter, ReadsTokensWhateverTheLayout) {
  // Each layout holds {3, 1, 2}, {1} and {2, 3, 1, 1}, whose answers are 2, 1 and 2. A new layout
  // must keep these tokens in this order, since the expected output is shared.
  const std::vector<std::string> layouts = {
      "3\n3\n3 1 2\n1\n1\n4\n2 3 1 1\n",
      "3 3 3 1 2 1 1 4 2 3 1 1",
      "3\n3\n3\n1\n2\n1\n1\n4\n2\n3\n1\n1\n",
      "3\t3\t3\t1\t2\n1\t1\n4\t2 \t3\t1\t1",
      "\n\n  3\n\n3\n\n3 1   2\n\n\n1\n1\n\n4\n2 3\n\n1 1\n\n\n",
      "3\r\n3\r\n3 1 2\r\n1\r\n1\r\n4\r\n2 3 1 1\r\n",
  };
  for (const std::string& input : layouts) {
    const ck::RunResult r = ck::testing::run_program(GetParam(), input);
    EXPECT_TRUE(r.status.success()) << r.status.describe();
    EXPECT_EQ(r.out, "2\n1\n2\n") << "input: " << ::testing::PrintToString(input);
    EXPECT_EQ(r.err, "");
  }
}

TEST_P(PassCounter, WritesNothingForNoTestsAndReadsNothingAfterTheLast) {
  // With t = 0 the tokens that follow must not produce an answer; with t = 1 neither a whole
  // further test nor text that is no number may change the output or the exit status.
  const struct {
    std::string input, output;
  } cases[] = {
      {"0\n", ""},
      {"0", ""},
      {"0\n3\n3 2 1\n", ""},
      {"1\n2\n2 1\n1\n1\n", "2\n"},
      {"1\n1\n1\nnot a number\n", "1\n"},
  };
  for (const auto& c : cases) {
    const ck::RunResult r = ck::testing::run_program(GetParam(), c.input);
    EXPECT_TRUE(r.status.success()) << r.status.describe();
    EXPECT_EQ(r.out, c.output) << "input: " << ::testing::PrintToString(c.input);
    EXPECT_EQ(r.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, PassCounter, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param); });

// Values outside 1..n that a program still handles, each in its own documented way.
TEST(PassCounters, KeepTheirOwnHandlingOfValuesOutsideOneToN) {
  // With k elements collected the limit is k + 1. In "2 0" the segment programs skip the 2, take
  // the 0, and need a second pass for the 2; in "0 0 3" two zeros raise the limit to 3, so one
  // pass is enough.
  const struct {
    std::string_view program;
    std::string input, output, why;
  } cases[] = {
      {"passes_ordered_sets", "1\n2\n1 0\n", "-1\n", "a 0 never becomes allowed"},
      {"passes_ordered_sets", "1\n3\n0 1 2\n", "-1\n", "a 0 in front never becomes allowed"},
      {"passes_segment_bisect", "1\n2\n2 0\n", "2\n", "a 0 is collectable from the start"},
      {"passes_segment_bisect", "1\n3\n-7 2 1\n", "1\n", "a negative value is collectable from the start"},
      {"passes_segment_bisect", "1\n2\n1 5\n", "-1\n", "a value above n fails the sorted test"},
      {"passes_segment_bisect", "1\n2\n1 3000000000\n", "-1\n", "a value above the sentinel fails the sorted test"},
      {"passes_segment_tree", "1\n2\n2 0\n", "2\n", "a 0 is collectable from the start"},
      {"passes_segment_tree", "1\n3\n0 0 3\n", "1\n", "zeros raise the limit like any collected element"},
      {"passes_segment_tree", "1\n2\n1 5\n", "-1\n", "a value above n is never collected"},
      {"passes_segment_tree", "1\n2\n2147483647 1\n", "-1\n", "the largest 32-bit value is never collected"},
  };
  for (const auto& c : cases) {
    const ck::RunResult r = ck::testing::run_program(c.program, c.input);
    EXPECT_TRUE(r.status.success()) << c.program << ": " << r.status.describe();
    EXPECT_EQ(r.out, c.output) << c.program << ": " << c.why;
    EXPECT_EQ(r.err, "") << c.program;
  }
}

// A refusal keeps the answers of the earlier tests, writes one line on stderr naming the
// program and the test, nothing more on stdout, and exits with status 1.
TEST(PassCounters, RefuseWhatWouldReachOutsideTheirStorage) {
  // The message is a fragment that must occur in the stderr line, not the whole line. Rows that
  // begin with a valid test also check that its answer still reaches stdout when the next test is
  // refused.
  const struct {
    std::string_view program;
    std::string input, output, message;
  } cases[] = {
      {"passes_ordered_sets", "2\n1\n1\n0\n", "1\n", "test 2: n = 0"},
      {"passes_ordered_sets", "1\n-4\n1 1 1 1\n", "", "test 1: n = -4"},
      {"passes_ordered_sets", "2\n1\n1\n", "1\n", "test 2: the input ends where n is due"},
      {"passes_ordered_sets", "2\n2\n2 1\n3\n1 4 1\n", "2\n", "test 2: value 4 at position 2 is outside 0..3"},
      {"passes_ordered_sets", "1\n3\n1 1 -1\n", "", "test 1: value -1 at position 3 is outside 0..3"},
      {"passes_ordered_sets", "1\n2\n1 99999999999\n", "", "test 1: a value is not a 32-bit integer"},
      {"passes_ordered_sets", "2\n1\n1\n2147483647\n", "1\n", "test 2: n = 2147483647 is above the capacity of 2147483646"},
      {"passes_segment_bisect", "2\n1\n1\n0\n", "1\n", "test 2: n = 0"},
      {"passes_segment_bisect", "1\n-1\n", "", "test 1: n = -1"},
      {"passes_segment_bisect", "2\n1\n1\n", "1\n", "test 2: the input ends where n is due"},
      {"passes_segment_bisect", "3\n2\n2 1\n262145\n1\n", "2\n", "test 2: n = 262145 is above"},
      {"passes_segment_tree", "2\n1\n1\n0\n", "1\n", "test 2: n = 0"},
      {"passes_segment_tree", "1\n-2147483648\n", "", "test 1: n = -2147483648"},
      {"passes_segment_tree", "3\n1\n1\n2\n2 1\n", "1\n2\n", "test 3: the input ends where n is due"},
      // A lift of 1,000,000,228 leaves a negative value collectable again, and its sums would
      // leave 32 bits; a lifted 0 must stay above the last limit n + 1.
      {"passes_segment_tree", "2\n1\n1\n3\n1 -1 2\n", "1\n", "test 2: value -1 at position 2 is below 0"},
      {"passes_segment_tree", "2\n1\n1\n2\n-2000000455 1\n", "1\n", "test 2: value -2000000455 at position 1 is below 0"},
      {"passes_segment_tree", "1\n1000000227\n", "", "test 1: n = 1000000227 is above the capacity of 1000000226"},
  };
  for (const auto& c : cases) {
    const ck::RunResult r = ck::testing::run_program(c.program, c.input);
    const std::string where = std::string(c.program) + " on " + ::testing::PrintToString(c.input);
    EXPECT_TRUE(r.status.exited && r.status.code == 1) << where << ": " << r.status.describe();
    EXPECT_EQ(r.out, c.output) << where;
    EXPECT_EQ(r.err.find(std::string(c.program) + ": "), 0u) << where << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << where << ": " << r.err;
    // The first line feed must also be the last byte. An empty stderr would satisfy this too, as
    // npos equals size() - 1 wrapped around, so the prefix check above is what rules it out.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << where << ": not one line: " << r.err;
  }
}

}  // namespace
}  // namespace passes_test
