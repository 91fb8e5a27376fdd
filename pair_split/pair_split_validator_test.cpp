// The pair-split validator and generators, through the built executables: a table of invalid
// files (each with the part of the message that must name the rule), seeded mutations of
// generated files judged against an independent plain check, every generator call of the
// definition valid and together reaching every bound, the generators' intents checked with the
// reference program, and the requests the generators must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pair_split_limits.h"
#include "testing.h"
#include "validator_testing.h"

namespace {

using ck::testing::cat;
using ck::testing::words;

const ck::testing::ProblemTools tools{"pair_split", "pair_split_validator", "pair_split_gen"};

// The reference program's answers, one per test.
std::vector<long long> answers(std::string_view input) {
  const auto r = ck::testing::run_program("pair_split_table", input);
  EXPECT_TRUE(r.status.success()) << r.err;
  std::vector<long long> out;
  for (const auto& w : words(r.out)) out.push_back(std::stoll(w));
  return out;
}

// A generated file read back: per test its two cost lists.
struct Case {
  std::vector<long long> a, b;
};
std::vector<Case> cases_of(const std::string& file) {
  const auto tok = words(file);
  std::vector<Case> out;
  std::size_t at = 1;
  for (long long k = std::stoll(tok.at(0)); k > 0; --k) {
    const long long n = std::stoll(tok.at(at++));
    Case c;
    for (long long i = 0; i < 2 * n; ++i) c.a.push_back(std::stoll(tok.at(at++)));
    for (long long i = 0; i < 2 * n; ++i) c.b.push_back(std::stoll(tok.at(at++)));
    out.push_back(std::move(c));
  }
  EXPECT_EQ(at, tok.size());
  return out;
}

// An independent plain reading of the format: lines split at line feeds, tokens at single
// spaces, numbers as an optional minus and digits without a leading zero. True when valid.
bool plain_check(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  const auto lines = ck::testing::lines_of(text);
  auto number = [](const std::string& s, long long lo, long long hi, long long& v) {
    const std::size_t digits = s.size() - (!s.empty() && s[0] == '-');
    if (digits == 0 || digits > 10) return false;
    const std::string d = s.substr(s.size() - digits);
    if (!std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    if (d[0] == '0' && (digits > 1 || s[0] == '-')) return false;
    v = std::stoll(s);
    return v >= lo && v <= hi;
  };
  auto row = [&](const std::string& line, long long count) {
    long long seen = 0;
    for (std::size_t at = 0;;) {
      const auto end = std::min(line.find(' ', at), line.size());
      long long v = 0;
      if (!number(line.substr(at, end - at), limits::cost_min, limits::cost_max, v)) return false;
      ++seen;
      if (end == line.size()) break;
      at = end + 1;
    }
    return seen == count;
  };
  long long t = 0;
  if (!number(lines[0], limits::t_min, limits::t_max, t) || lines.size() != static_cast<std::size_t>(3 * t + 1))
    return false;
  long long sum = 0;
  for (long long k = 0; k < t; ++k) {
    long long n = 0;
    if (!number(lines[1 + 3 * k], limits::n_min, limits::n_max, n)) return false;
    sum += n;
    if (!row(lines[2 + 3 * k], 2 * n) || !row(lines[3 + 3 * k], 2 * n)) return false;
  }
  return sum >= limits::sum_n_min && sum <= limits::sum_n_max;
}

TEST(PairSplitValidator, RejectsEachBrokenRuleWithItsMessage) {
  const std::string over = cat(limits::cost_max + 1), under = cat(limits::cost_min - 1);
  const std::vector<ck::testing::Invalid> cases = {
      {"empty file", "", "line 1, token 1: the input ends where t should be"},
      {"junk", "pairs\n", "line 1, token 1 \"pairs\": t is not a canonical"},
      {"t below its minimum", "0\n", "t = 0 is below 1 (t_min)"},
      {"t above its maximum", cat(limits::t_max + 1, "\n"), cat("is above ", limits::t_max, " (t_max)")},
      {"n below its minimum", "1\n0\n\n\n", "test 1: line 2, token 1 \"0\": n = 0 is below 1 (n_min)"},
      {"n above its maximum", cat("1\n", limits::n_max + 1, "\n"),
       cat("n = ", limits::n_max + 1, " is above ", limits::n_max, " (n_max)")},
      {"negative n", "1\n-1\n", "n = -1 is below 1"},
      {"first-kind cost above its maximum", cat("1\n1\n1 ", over, "\n1 1\n"),
       cat("test 1: line 3, token 2 \"", over, "\": a_2 = ", over, " is above ", limits::cost_max, " (cost_max)")},
      {"second-kind cost below its minimum", cat("1\n1\n1 1\n", under, " 1\n"),
       cat("test 1: line 4, token 1 \"", under, "\": b_1 = ", under, " is below ", limits::cost_min, " (cost_min)")},
      {"cost beyond 64 bits", "1\n1\n1 -99999999999999999999\n1 1\n", "a_2 is not a canonical 64-bit integer"},
      {"minus zero", "1\n1\n-0 1\n1 1\n", "test 1: line 3, token 1 \"-0\": a_1 is not a canonical"},
      {"leading zero", "1\n1\n1 1\n1 07\n", "test 1: line 4, token 2 \"07\": b_2 is not a canonical"},
      {"leading zero of a negative", "1\n1\n-07 1\n1 1\n", "a_1 is not a canonical"},
      {"plus sign", "1\n+1\n", "test 1: line 2, token 1 \"+1\": n is not a canonical"},
      {"double space", "1\n1\n1  1\n1 1\n", "test 1: line 3, token 2: expected a_2, found a blank"},
      {"leading blank", "1\n1\n1 1\n 1 1\n", "test 1: line 4, token 1: expected b_1, found a blank"},
      {"trailing blank", "1\n1\n1 1 \n1 1\n", "test 1: line 3, token 2 \" \": expected a line feed here"},
      {"tab", "1\n1\n1\t1\n1 1\n", "unexpected byte in a_1"},
      {"carriage return", "1\r\n1\n1 1\n1 1\n", "unexpected byte in t"},
      {"missing final line feed", "1\n1\n1 1\n1 1", "test 1: line 4, token 2: the input ends where a line feed should be"},
      {"too few first-kind costs", "1\n2\n1 2 3\n1 2 3 4\n", "test 1: line 3, token 3 \"\\x0a\": expected one space here"},
      {"n costs instead of 2n", "1\n1\n5\n4\n", "test 1: line 3, token 1 \"\\x0a\": expected one space here"},
      {"too many second-kind costs", "1\n1\n1 1\n1 1 1\n", "test 1: line 4, token 2 \" \": expected a line feed here"},
      {"both lists on one line", "1\n1\n1 5 4 2\n", "expected a line feed here"},
      {"the second list missing", "1\n1\n1 5\n", "test 1: line 4, token 1: the input ends where b_1 should be"},
      {"costs on the n line", "1\n1 1 5\n4 2\n", "test 1: line 2, token 1 \" \": expected a line feed here"},
      {"a test missing", "2\n1\n1 5\n4 2\n", "test 2: line 5, token 1: the input ends where n should be"},
      {"a blank line between tests", "2\n1\n1 5\n4 2\n\n1\n1 5\n4 2\n", "test 2: line 5, token 1: expected n, found a blank"},
      {"an empty line at the end", "1\n1\n1 5\n4 2\n\n", "line 5: unexpected bytes after the last test"},
      {"a further test", "1\n1\n1 5\n4 2\n1\n1 5\n4 2\n", "unexpected bytes after the last test"},
      {"sum of n above its maximum",
       cat("2\n", limits::sum_n_max, "\n", ck::testing::repeat_line(2 * limits::sum_n_max, 0), ck::testing::repeat_line(2 * limits::sum_n_max, 0),
           "1\n0 0\n0 0\n"),
       cat("test 2: line 5, token 1 \"1\": the sum of n reaches ", limits::sum_n_max + 1, ", above ", limits::sum_n_max,
           " (sum_n_max)")},
  };
  ck::testing::expect_rejected(tools, cases);
}

TEST(PairSplitValidator, AcceptsTheBoundsAndReportsWhichWereReached) {
  // The smallest file, costs strictly inside the range.
  auto r = tools.validate("1\n1\n1 5\n-4 2\n", true);
  EXPECT_EQ(r.status.code, 42) << r.err;
  EXPECT_EQ(r.out, "t 1 0\nn 1 0\ncost 0 0\nsum_n 1 0\n");
  // Both ends of the cost range, in either list.
  r = tools.validate(cat("1\n1\n", limits::cost_min, " 0\n0 ", limits::cost_max, "\n"), true);
  EXPECT_EQ(r.status.code, 42) << r.err;
  EXPECT_EQ(r.out, "t 1 0\nn 1 0\ncost 1 1\nsum_n 1 0\n");
  // One test of the largest n: n and the sum at their maximum.
  const std::string big = cat("1\n", limits::n_max, "\n", ck::testing::repeat_line(2 * limits::n_max, -3), ck::testing::repeat_line(2 * limits::n_max, 7));
  r = tools.validate(big, true);
  EXPECT_EQ(r.status.code, 42) << r.err;
  EXPECT_EQ(r.out, "t 1 0\nn 0 1\ncost 0 0\nsum_n 0 1\n");
  // The largest t; without --coverage nothing is printed.
  std::string many = cat(limits::t_max, "\n");
  for (long long i = 0; i < limits::t_max; ++i) many += "1\n1 2\n3 4\n";
  r = tools.validate(many);
  EXPECT_EQ(r.status.code, 42) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(tools.validate(many, true).out, "t 0 1\nn 1 0\ncost 0 0\nsum_n 0 0\n");
}

// The tokens of a valid file: where each stands and what it is.
struct Token {
  enum Kind { count, size, cost } kind;
  std::size_t at, len;
};

std::vector<Token> tokens_of(const std::string& s) {
  std::vector<Token> out;
  std::size_t line = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\n' || s[i] == ' ') {
      line += s[i] == '\n';
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\n') ++j;
    out.push_back({line == 0 ? Token::count : line % 3 == 1 ? Token::size : Token::cost, i, j - i});
    i = j;
  }
  return out;
}

// Mutations of generated files. Those invalid by construction (a line duplicated or removed
// breaks the count of lines, a cost just outside its range or an n and t set to 0, a leading
// zero or a plus sign, a blank added, the final line feed dropped) must be rejected; a changed
// byte or a minus sign may keep the file valid, so the verdict must match the plain check.
TEST(PairSplitValidator, RejectsMutatedGeneratedFiles) {
  const std::vector<std::string> bases = {
      tools.generated("random seed=101 t=30 n_max=5 cost_min=-50 cost_max=50"),
      tools.generated("max_costs seed=102 t=6 n=3 mode=mixed"),
      tools.generated("negative_costs seed=103 t=10 n_max=4 cost=1000000000"),
      tools.generated("example seed=1 which=1"),
  };
  ck::testing::expect_mutation_verdicts(
      tools, bases, 2026, 500, plain_check, [](std::string& s, std::mt19937_64& rng) -> ck::testing::Mutation {
        auto below = [&](std::size_t k) { return static_cast<std::size_t>(rng() % k); };
        const auto tokens = tokens_of(s);
        const Token tok = tokens[below(tokens.size())];
        const int kind = static_cast<int>(below(9));
        std::string what;
        switch (kind) {
          case 0: {  // a whole line duplicated or removed
            const std::size_t lines = static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
            const std::size_t line = below(lines);
            what = ck::testing::duplicate_or_remove_line(s, line, rng() & 1);
            break;
          }
          case 1:
            s.insert(tok.at, "0"), what = "leading zero";
            break;
          case 2:
            s.insert(tok.at, "+"), what = "plus sign";
            break;
          case 3: {  // a number just outside its range
            const std::string by = tok.kind != Token::cost ? "0"
                                   : rng() & 1         ? std::to_string(limits::cost_max + 1)
                                                       : std::to_string(limits::cost_min - 1);
            s.replace(tok.at, tok.len, by), what = "set to " + by;
            break;
          }
          case 4:
            s.insert(tok.at + tok.len, " "), what = "blank after a token";
            break;
          case 5:
            s.insert(tok.at, " "), what = "blank before a token";
            break;
          case 6:
            s.pop_back(), what = "final line feed dropped";
            break;
          case 7:
            s.insert(tok.at, "-"), what = "minus sign";
            break;
          default: {  // one byte changed to any other byte
            ck::testing::change_byte(s, rng);
            what = "byte changed";
            break;
          }
        }
        return {kind < 7, what};
      });
}

TEST(PairSplitGenerators, EveryCallOfTheDefinitionIsValidAndTheyReachEveryBound) {
  ck::testing::expect_calls_valid_reaching(tools, {"t", "n", "cost", "sum_n"});
}

TEST(PairSplitGenerators, MakeTheTestsTheirNamesPromise) {
  constexpr long long kInt32Max = 2147483647;
  EXPECT_EQ(answers(tools.generated("example seed=1 which=1")), (std::vector<long long>{3, 9}));
  EXPECT_EQ(answers(tools.generated("example seed=1 which=2")), std::vector<long long>{9});
  // minus_pruned: n = 1; the first test is 0 -100 / 20 10; in every test the path that takes
  // the first-kind 0 first totals q = b_2, above the least total, and the other path starts at
  // b_1 >= q, so a search cut by its first total misses the least one.
  const auto mp = tools.generated("minus_pruned seed=4 t=300");
  const auto mp_cases = cases_of(mp);
  ASSERT_EQ(mp_cases.size(), 300u);
  EXPECT_EQ(mp_cases[0].a, (std::vector<long long>{0, -100}));
  EXPECT_EQ(mp_cases[0].b, (std::vector<long long>{20, 10}));
  const auto mp_answers = answers(mp);
  for (std::size_t k = 0; k < mp_cases.size(); ++k) {
    const auto& c = mp_cases[k];
    ASSERT_EQ(c.a.size(), 2u);
    EXPECT_EQ(c.a[0], 0);
    EXPECT_LT(mp_answers[k], c.b[1]) << "test " << k + 1;
    EXPECT_GE(c.b[0], c.b[1]) << "test " << k + 1;
  }
  EXPECT_EQ(mp_answers[0], -80);
  // wrap_32: every least total leaves the 32-bit range; the costs are not negative.
  const auto w = tools.generated("wrap_32 seed=5 t=200 n_max=12");
  for (const auto v : answers(w)) EXPECT_GT(v, kInt32Max);
  for (const auto& c : cases_of(w)) EXPECT_GE(*std::min_element(c.b.begin(), c.b.end()), 0);
  EXPECT_EQ(answers(tools.generated("max_costs seed=1 n=2 mode=max")), std::vector<long long>{4 * limits::cost_max});
  EXPECT_EQ(answers(tools.generated("max_costs seed=1 n=2 mode=min")), std::vector<long long>{4 * limits::cost_min});
  // mixed_pairs: every item at both ends of the range, one end in each list.
  for (const auto& c : cases_of(tools.generated("max_costs seed=2 t=20 n=3 mode=mixed_pairs")))
    for (std::size_t i = 0; i < c.a.size(); ++i) {
      EXPECT_TRUE(c.a[i] == limits::cost_max || c.a[i] == limits::cost_min);
      EXPECT_EQ(c.a[i] + c.b[i], limits::cost_max + limits::cost_min);
    }
  // negative_costs: a negative cost in every test; all_zero: 0; equal_keys: one key per test.
  for (const auto& c : cases_of(tools.generated("negative_costs seed=6 t=300 n_max=3 cost=5")))
    EXPECT_LT(std::min(*std::min_element(c.a.begin(), c.a.end()), *std::min_element(c.b.begin(), c.b.end())), 0);
  for (const auto v : answers(tools.generated("all_zero seed=7 t=50 n_max=30"))) EXPECT_EQ(v, 0);
  for (const auto& c : cases_of(tools.generated("equal_keys seed=8 t=50 n_max=6"))) {
    std::set<long long> keys;
    for (std::size_t i = 0; i < c.a.size(); ++i) keys.insert(c.a[i] - c.b[i]);
    EXPECT_EQ(keys.size(), 1u);
  }
  // prune_killer: one cost everywhere.
  const auto pk = cases_of(tools.generated("prune_killer seed=9 n=7 value=3"));
  ASSERT_EQ(pk.size(), 1u);
  EXPECT_EQ(pk[0].a, std::vector<long long>(14, 3));
  EXPECT_EQ(pk[0].b, std::vector<long long>(14, 3));
  // max_random: the whole budget by default, costs of both signs.
  const auto mr = cases_of(tools.generated("max_random seed=10"));
  ASSERT_EQ(mr.size(), 1u);
  EXPECT_EQ(mr[0].a.size(), static_cast<std::size_t>(2 * limits::sum_n_max));
  EXPECT_LT(*std::min_element(mr[0].a.begin(), mr[0].a.end()), 0);
  EXPECT_GT(*std::max_element(mr[0].a.begin(), mr[0].a.end()), 0);
  // The same call gives the same bytes; another seed another test.
  EXPECT_EQ(tools.generated("random seed=3 t=20 n_max=9"), tools.generated("random seed=3 t=20 n_max=9"));
  EXPECT_NE(tools.generated("random seed=3 t=20 n_max=9"), tools.generated("random seed=4 t=20 n_max=9"));
}

TEST(PairSplitGenerators, RefuseRequestsOutsideTheLimits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {cat("random seed=1 t=", limits::t_max + 1), cat("t=", limits::t_max + 1, " is outside 1..")},
      {"random seed=1 t=0", "t=0 is outside"},
      {cat("random seed=1 n_max=", limits::n_max + 1), "is outside"},
      {"random seed=1 n_min=10 n_max=5", "n_max=5 is outside 10.."},
      {cat("random seed=1 t=", limits::t_max, " n_min=3"), "exceed sum_n_max"},
      {cat("random seed=1 cost_min=", limits::cost_min - 1), "is outside"},
      {cat("random seed=1 cost_max=", limits::cost_max + 1), "is outside"},
      {"random seed=1 cost_min=5 cost_max=4", "cost_max=4 is outside 5.."},
      {cat("max_random seed=1 t=2 n=", limits::sum_n_max / 2 + 1), "exceed sum_n_max"},
      {"prune_killer seed=1 n=0", "n=0 is outside"},
      {cat("prune_killer seed=1 value=", limits::cost_max + 1), "is outside"},
      {"wrap_32 seed=1 n_min=1", "n_min=1 is outside 2.."},
      {"max_costs seed=1 mode=middle", "mode=middle is not one of max|min|mixed|mixed_pairs"},
      {"negative_costs seed=1 cost=0", "cost=0 is outside"},
      {cat("minus_pruned seed=1 t=", limits::t_max + 1), "is outside"},
      {"example seed=1 which=3", "which=3 is outside 1..2"},
      {"random t=1", "seed=S is needed"},
      {"random seed=-1", "seed=-1 is not a 64-bit unsigned integer"},
      {"random seed=1 t=x", "t=x is not an integer"},
      {"random seed=1 bogus=2", "unknown parameter 'bogus'"},
      {"random seed=1 t", "is not key=value"},
      {"random seed=1 t=1 t=2", "'t' is given twice"},
      {"nosuch seed=1", "unknown generator 'nosuch'"},
      {"", "usage: pair_split_gen"},
  };
  ck::testing::expect_refused(tools, cases, "usage: pair_split_gen GENERATOR seed=S");
}

}  // namespace
