// The invalid inputs each problem's layout makes: for small valid bases, the kinds expected in
// their order, each rejected by the problem's real validator (exit 43) with a message naming
// the rule the kind's name says; no two alike, none a base. Also the hidden prime's hand-made
// files, and the few kinds a definition without a layout still gets.
#include "problem/invalid_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "problem/definition.h"
#include "process.h"
#include "base/files.h"
#include "testing.h"

namespace fs = std::filesystem;

namespace {

// One expected candidate: the kind must equal InvalidInput::kind exactly, while the message is
// looked for anywhere in the validator's stderr. A piece therefore needs enough of the text to
// tell the rule, but may leave out the test, line and token around it.
struct Kind {
  const char* kind;
  const char* message;  // a piece of the validator's one line
};

// One row of the table that drives the layout test. The messages hold numbers that come from the
// bases, so changing a base usually means changing messages too. With the tree base of n = 4, for
// instance, the vertex above the bound is 5, and the message says so.
struct Problem {
  const char* name;
  fs::path definition;
  const char* validator;
  std::vector<std::string> bases;  // valid, smallest first
  std::vector<Kind> kinds;         // every kind made, in order
};

// The kinds every layout of t cases gets, with the messages of the common token reader.
std::vector<Kind> grammar(const char* number_fault) {
  // The order here is part of the expectation, because the test compares the whole list of kinds.
  // The token that a damaged number lands on differs from problem to problem (a_1, a, edge 1 u),
  // so the caller passes that message in. 18446744073709551616 is 2^64, one more than an unsigned
  // 64-bit integer holds. With a case too few the reader looks for another n and meets the end of
  // the input; with a case too many it finds bytes after the last test it was told of.
  return {{"empty_file", "the input ends where t should be"},
          {"no_final_newline", "the input ends where a line feed should be"},
          {"blank_line_at_end", "unexpected bytes after the last test"},
          {"trailing_blank", "expected a line feed here"},
          {"leading_blank", "expected t, found a blank"},
          {"crlf", "unexpected byte in t"},
          {"double_blank", "found a blank"},
          {"leading_zero", number_fault},
          {"plus_sign", number_fault},
          {"letter_for_number", number_fault},
          {"beyond_64_bits", "\"18446744073709551616\": "},
          {"fewer_cases_than_t", "the input ends where n should be"},
          {"more_cases_than_t", "unexpected bytes after the last test"},
          {"t_below_min", "t = 0 is below 1"}};
}

// Appends b after a, keeping both orders, so a problem's own kinds follow the grammar kinds in the
// expected list. Taking a by value lets the caller's temporary be extended and returned.
std::vector<Kind> with(std::vector<Kind> a, const std::vector<Kind>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Fits problems whose folder lies directly under the source directory; the tiny test problem lies
// deeper, so its row builds the path itself.
fs::path definition(const std::string& id) { return ck::testing::source_dir() / id / "problem.yaml"; }

// Some messages can be traced from the bases. The first base of passes has n = 1, so a_above_max
// writes 2. The first base of tree_tour has no edges, so its edge kinds need the second, the path
// 1-2-3-4: repeated_edge makes edge 3 the first edge reversed (2 1), and cycle_and_forest joins 1
// and 3 there, leaving vertex 4 out. In tiny the added line stands where test 2's n belongs, so
// its first token 0 is read as n = 0. Since n is at most 8 there, two cases reach only 16.
std::vector<Problem> problems() {
  return {
      {"passes", definition("passes"), "passes_validator",
       {"1\n1\n1\n", "3\n3\n3 2 1\n4\n2 3 1 1\n3\n1 3 3\n"},
       with(grammar("a_1 is not a canonical 64-bit integer"),
            {{"t_above_max", "t = 10001 is above 10000 (t_max)"},
             {"n_below_min", "n = 0 is below 1 (n_min)"},
             {"n_above_max", "n = 300001 is above 300000 (n_max)"},
             {"a_below_min", "a_1 = 0 is below 1 (a_min)"},
             {"a_above_max", "a_1 = 2 is above 1 (the n of this test)"},
             {"sum_n_above_max", "the sum of n reaches 300001, above 300000 (sum_n_max)"},
             {"line_too_short", "expected one space here"},
             {"line_too_long", "expected a line feed here"},
             {"missing_line", "the input ends where a_1 should be"},
             {"extra_line", "test 2: line 4, token 1 \" \": expected a line feed here"}})},
      {"tree_tour", definition("tree_tour"), "tree_tour_validator",
       {"1\n1\n", "2\n4\n1 2\n2 3\n3 4\n2\n2 1\n"},
       with(grammar("edge 1 u is not a canonical 64-bit integer"),
            {{"t_above_max", "t = 10001 is above 10000 (t_max)"},
             {"n_below_min", "n = 0 is below 1 (n_min)"},
             {"n_above_max", "n = 300001 is above 300000 (n_max)"},
             {"vertex_below_min", "edge 1 u = 0 is below 1 (vertex_min)"},
             {"vertex_above_max", "edge 1 u = 5 is above 4 (the n of this test)"},
             {"sum_n_above_max", "the sum of n reaches 300001, above 300000 (sum_n_max)"},
             {"line_too_short", "expected one space here"},
             {"line_too_long", "expected a line feed here"},
             {"missing_line", "the input ends where edge 1 u should be"},
             {"extra_line", "expected a line feed here"},
             {"loop", "edge 1 joins vertex 1 to itself"},
             {"repeated_edge", "edge 3 repeats edge 1 (2 1)"},
             {"cycle_and_forest", "edge 3 closes a cycle: 1 and 3 are already connected"}})},
      {"pair_split", definition("pair_split"), "pair_split_validator",
       {"2\n1\n1 5\n4 2\n1\n0 0\n0 0\n"},
       with(grammar("a_1 is not a canonical 64-bit integer"),
            {{"t_above_max", "t = 10001 is above 10000 (t_max)"},
             {"n_below_min", "n = 0 is below 1 (n_min)"},
             {"n_above_max", "n = 15001 is above 15000 (n_max)"},
             {"cost_below_min", "a_1 = -1000000001 is below -1000000000 (cost_min)"},
             {"cost_above_max", "a_1 = 1000000001 is above 1000000000 (cost_max)"},
             {"sum_n_above_max", "the sum of n reaches 15001, above 15000 (sum_n_max)"},
             {"line_too_short", "expected one space here"},
             {"line_too_long", "expected a line feed here"},
             {"missing_line", "the input ends where b_1 should be"},
             {"extra_line", "expected a line feed here"}})},
      // One case per file, and a word: no count, and no list of two values to cut or lengthen.
      {"prime_guess", definition("prime_guess"), "prime_guess_validator",
       {"adaptive\n", "1721\n"},
       {{"empty_file", "the input ends where x should be"},
        {"no_final_newline", "the input ends where a line feed should be"},
        {"blank_line_at_end", "unexpected bytes after the last test"},
        // After the word adaptive a blank starts its tie-break, and a second word must be one.
        {"trailing_blank", "expected the tie-break, found a blank"},
        {"leading_blank", "expected x, found a blank"},
        {"crlf", "unexpected byte in x"},
        {"leading_zero", "x is not a canonical 64-bit integer"},
        {"plus_sign", "x is neither a number nor the word adaptive"},
        {"letter_for_number", "x is neither a number nor the word adaptive"},
        {"beyond_64_bits", "x is not a canonical 64-bit integer"},
        {"x_below_min", "x = 1 is below 2 (x_min)"},
        {"x_above_max", "x = 1000001 is above 1000000 (x_max)"},
        {"line_too_short", "expected x, found a blank"},
        {"line_too_long", "\"adaptive\": the tie-break is one, high or random"},
        {"extra_line", "unexpected bytes after the last test"}}},
      // A sum whose max is above one case's: three cases make it.
      {"tiny", ck::testing::source_dir() / "jury" / "testdata" / "tiny" / "problem.yaml", "tiny_validator",
       {"2\n2\n0 7\n1\n5\n"},
       with(grammar("a is not a canonical 64-bit integer"),
            {{"t_above_max", "t = 5 is above 4"},
             {"n_below_min", "n = 0 is below 1"},
             {"n_above_max", "n = 9 is above 8"},
             {"a_below_min", "a = -1 is below 0"},
             {"a_above_max", "a = 101 is above 100"},
             {"sum_n_above_max", "the sum of n is above sum_n_max"},
             {"line_too_short", "expected one space here"},
             {"line_too_long", "expected a line feed here"},
             {"missing_line", "the input ends where a should be"},
             {"extra_line", "test 2: line 4, token 1 \"0\": n = 0 is below 1"}})},
  };
}

// Runs the validator's built binary with text on its standard input. The callers read the exit
// code (42 valid, 43 invalid) and the message on stderr from the result.
ck::RunResult validate(const std::string& validator, const std::string& text) {
  return ck::run({ck::testing::bin(validator)}, text);
}

// For each problem the bases are proved valid first, then the candidates are made once and checked
// twice: as a list of kinds, and one by one through the validator.
TEST(InvalidInputs, EachLayoutBreaksEveryRuleOnceAndTheValidatorSaysWhich) {
  for (const Problem& p : problems()) {
    SCOPED_TRACE(p.name);
    const jury::Definition def = jury::load_definition(p.definition);
    // A base that is itself invalid would make a later rejection prove nothing about the
    // candidate's fault, so this is an ASSERT and ends the whole test, the remaining problems
    // included.
    for (const auto& b : p.bases) ASSERT_EQ(validate(p.validator, b).status.code, 42) << "base " << b;
    const auto made = jury::invalid_inputs(def, p.bases);
    std::vector<std::string> kinds, expected;
    for (const auto& m : made) kinds.push_back(m.kind);
    for (const auto& k : p.kinds) expected.push_back(k.kind);
    // Comparing whole lists catches a kind that is missing, unexpected, doubled or out of order.
    // It is an EXPECT, so the candidates are still run after a mismatch.
    EXPECT_EQ(kinds, expected);
    // Starting the set with the bases lets the single insert below detect both faults: a candidate
    // equal to a base and one equal to an earlier candidate.
    std::set<std::string> texts(p.bases.begin(), p.bases.end());
    for (const auto& m : made) {
      const auto k = std::find_if(p.kinds.begin(), p.kinds.end(), [&](const Kind& e) { return m.kind == e.kind; });
      // A kind without an expected row has already failed the list comparison, and there is no
      // message to hold it to; going on would dereference the end iterator.
      if (k == p.kinds.end()) continue;
      EXPECT_TRUE(texts.insert(m.text).second) << m.kind << ": the same bytes as another file or a base";
      EXPECT_FALSE(m.why.empty()) << m.kind;
      const ck::RunResult r = validate(p.validator, m.text);
      EXPECT_EQ(r.status.code, 43) << m.kind << ": " << r.err;
      // The exit code alone would also accept a file rejected for some other rule, so the message
      // has to name the intended one. Only the first 200 bytes of the candidate are printed, as
      // those that exceed a sum or a count can be very long.
      EXPECT_NE(r.err.find(k->message), std::string::npos)
          << m.kind << " (" << m.why << "): " << r.err << "for\n" << m.text.substr(0, 200);
      // The first line feed must be the last byte, which holds the validator to one finished line
      // per rejection.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << m.kind << ": " << r.err;
    }
  }
}

// What the layout cannot state: each hand-made file of the hidden prime is rejected for it.
TEST(InvalidInputs, TheHiddenPrimesHandMadeFilesAreRejectedForTheirRule) {
  const jury::Definition def = jury::load_definition(definition("prime_guess"));
  // Listed in the order of the definition's invalid_inputs, since the loop pairs the two by index.
  // The values sit next to the rule they break: 994009 is 997 squared and within the bounds, while
  // 1000003 is a prime, so only x_max can reject it.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"invalid_square_of_prime.in", "x = 994009 is not a prime"},
      {"invalid_composite_max.in", "x = 1000000 is not a prime"},
      {"invalid_prime_above_max.in", "x = 1000003 is above 1000000 (x_max)"},
      {"invalid_negative_prime.in", "x = -7 is below 2 (x_min)"},
      {"invalid_adaptive_misspelt.in", "\"adaptiv\": x is neither a number nor the word adaptive"},
      {"invalid_adaptive_capital.in", "\"Adaptive\": x is neither a number nor the word adaptive"},
      {"invalid_adaptive_and_number.in", "\"1721\": the tie-break is one, high or random"},
      {"invalid_tie_break_default.in", "\"zero\": the tie-break is one, high or random"},
      {"invalid_tie_break_unknown.in", "\"low\": the tie-break is one, high or random"},
      {"invalid_random_without_seed.in", "token 2 \"\\x0a\": expected one space here"},
      {"invalid_tie_seed_leading_zero.in", "\"07\": the seed is not a decimal from 0 to 18446744073709551615"},
      {"invalid_tie_seed_above_64_bits.in", "\"18446744073709551616\": the seed is not a decimal"},
  };
  // Must stop the test on a difference, because the loop indexes def.invalid_inputs by the length
  // of expected. It also makes a file added to the definition fail here until its message is
  // listed.
  ASSERT_EQ(def.invalid_inputs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& f = def.invalid_inputs[i];
    EXPECT_EQ(f.file.filename(), expected[i].first);
    const ck::RunResult r = validate("prime_guess_validator", jury::read_file(f.file));
    EXPECT_EQ(r.status.code, 43) << f.file;
    EXPECT_NE(r.err.find(expected[i].second), std::string::npos) << f.file << ": " << r.err;
  }
}

// A default Definition has no input layout, so nothing tells which number is a count, a bound or a
// list. The exact list also fails if a kind that needs such knowledge slips in.
TEST(InvalidInputs, WithoutALayoutOnlyTheLinesAndBlanksAreBroken) {
  jury::Definition def;
  const auto made = jury::invalid_inputs(def, {"1\n2 3\n"});
  std::vector<std::string> kinds;
  for (const auto& m : made) kinds.push_back(m.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"empty_file", "no_final_newline", "blank_line_at_end", "leading_blank"}));
  // With no base there is nothing to break, and even empty_file is not made.
  EXPECT_TRUE(jury::invalid_inputs(def, {}).empty());
}

}  // namespace
