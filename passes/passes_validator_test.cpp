// The pass-counting validator and generators, through the built executables: a table of
// invalid files (each with the rule its message must name), seeded mutations of generated
// files judged against an independent plain check, every generator call of the definition
// valid and together reaching every bound, the generators' intents checked with the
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

#include "passes_limits.h"
#include "testing.h"
#include "validator_testing.h"

namespace {

using ck::testing::cat;
using ck::testing::words;

const ck::testing::ProblemTools tools{"passes", "passes_validator", "passes_gen"};

// The answers of the reference program, one per line.
std::vector<std::string> answers(std::string_view input) {
  const auto r = ck::testing::run_program("passes_ordered_sets", input);
  EXPECT_TRUE(r.status.success()) << r.err;
  return words(r.out);
}

// An independent plain reading of the format: lines split at line feeds, tokens at single
// spaces, numbers as plain digit strings. True when the file is valid.
bool plain_check(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  const auto lines = ck::testing::lines_of(text);
  auto number = [](const std::string& s, long long lo, long long hi, long long& v) {
    if (s.empty() || s.size() > 7 || (s[0] == '0' && s.size() > 1)) return false;
    if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    v = std::stoll(s);
    return v >= lo && v <= hi;
  };
  long long t = 0;
  if (!number(lines[0], limits::t_min, limits::t_max, t) || lines.size() != static_cast<std::size_t>(2 * t + 1))
    return false;
  long long sum = 0;
  for (long long k = 0; k < t; ++k) {
    long long n = 0;
    if (!number(lines[1 + 2 * k], limits::n_min, limits::n_max, n)) return false;
    sum += n;
    const std::string& row = lines[2 + 2 * k];
    long long count = 0;
    for (std::size_t at = 0;; ++count) {
      const auto end = std::min(row.find(' ', at), row.size());
      long long v = 0;
      if (!number(row.substr(at, end - at), 1, n, v)) return false;
      if (end == row.size()) break;
      at = end + 1;
    }
    if (count + 1 != n) return false;
  }
  return sum >= limits::sum_n_min && sum <= limits::sum_n_max;
}

TEST(PassesValidator, RejectsEachBrokenRuleWithItsMessage) {
  const std::vector<ck::testing::Invalid> cases = {
      {"empty file", "", "line 1, token 1: the input ends where t should be"},
      {"junk", "abc\n", "line 1, token 1 \"abc\": t is not a canonical"},
      {"t below its minimum", "0\n", "t = 0 is below 1 (t_min)"},
      {"t above its maximum", "10001\n", "t = 10001 is above 10000 (t_max)"},
      {"negative t", "-1\n", "t = -1 is below 1"},
      {"minus zero", "-0\n", "t is not a canonical"},
      {"leading zero", "01\n1\n1\n", "line 1, token 1 \"01\": t is not a canonical"},
      {"plus sign", "1\n1\n+1\n", "test 1: line 3, token 1 \"+1\": a_1 is not a canonical"},
      {"number beyond 64 bits", "1\n99999999999999999999\n", "n is not a canonical 64-bit integer"},
      {"n below its minimum", "1\n0\n\n", "test 1: line 2, token 1 \"0\": n = 0 is below 1 (n_min)"},
      {"n above its maximum", cat("1\n", limits::n_max + 1, "\n1\n"),
       cat("n = ", limits::n_max + 1, " is above ", limits::n_max, " (n_max)")},
      {"value below 1", "1\n3\n1 0 2\n", "test 1: line 3, token 2 \"0\": a_2 = 0 is below 1 (a_min)"},
      {"value above n", "2\n1\n1\n3\n1 4 2\n", "test 2: line 5, token 2 \"4\": a_2 = 4 is above 3 (the n of this test)"},
      {"double space", "1\n3\n1  2 3\n", "test 1: line 3, token 2: expected a_2, found a blank"},
      {"trailing blank", "1\n3\n1 2 3 \n", "test 1: line 3, token 3 \" \": expected a line feed here"},
      {"trailing blank after n", "1\n1 \n1\n", "expected a line feed here"},
      {"leading blank", "1\n1\n 1\n", "expected a_1, found a blank"},
      {"tab between values", "1\n2\n1\t2\n", "unexpected byte in a_1"},
      {"carriage return", "1\r\n1\n1\n", "unexpected byte in t"},
      {"missing final line feed", "1\n1\n1", "test 1: line 3, token 1: the input ends where a line feed should be"},
      {"too few values", "1\n3\n1 2\n", "test 1: line 3, token 2 \"\\x0a\": expected one space here"},
      {"too many values", "1\n2\n1 2 1\n", "expected a line feed here"},
      {"values on the n line", "1\n2 1 1\n", "test 1: line 2, token 1 \" \": expected a line feed here"},
      {"a test missing", "2\n1\n1\n", "test 2: line 4, token 1: the input ends where n should be"},
      {"values missing", "1\n2\n", "test 1: line 3, token 1: the input ends where a_1 should be"},
      {"a blank line between tests", "2\n1\n1\n\n1\n1\n", "test 2: line 4, token 1: expected n, found a blank"},
      {"an empty line at the end", "1\n1\n1\n\n", "line 4: unexpected bytes after the last test"},
      {"a further test", "1\n1\n1\n1\n1\n", "unexpected bytes after the last test"},
      {"sum of n above its maximum",
       cat("2\n", limits::n_max, "\n", ck::testing::repeat_line(limits::n_max, 1), "1\n1\n"),
       cat("test 2: line 4, token 1 \"1\": the sum of n reaches ", limits::n_max + 1, ", above ", limits::sum_n_max,
           " (sum_n_max)")},
  };
  ck::testing::expect_rejected(tools, cases);
}

TEST(PassesValidator, AcceptsTheBoundsAndReportsWhichWereReached) {
  // The smallest file: every minimum reached, the value 1 is also the n of its test.
  auto r = tools.validate("1\n1\n1\n", true);
  EXPECT_EQ(r.status.code, 42) << r.err;
  EXPECT_EQ(r.out, "t 1 0\nn 1 0\na 1 1\nsum_n 1 0\n");
  // One test of the largest n: n and the sum at their maximum, values 2..n only (no 1).
  std::string big = cat("1\n", limits::n_max, "\n");
  for (long long i = 0; i < limits::n_max; ++i) {
    if (i > 0) big += ' ';
    big += std::to_string(limits::n_max - i / 2);
  }
  big += "\n";
  r = tools.validate(big, true);
  EXPECT_EQ(r.status.code, 42) << r.err;
  EXPECT_EQ(r.out, "t 1 0\nn 0 1\na 0 1\nsum_n 0 1\n");
  // The largest t, each test one element; without --coverage nothing is printed.
  std::string many = std::to_string(limits::t_max) + "\n";
  for (long long i = 0; i < limits::t_max; ++i) many += "1\n1\n";
  r = tools.validate(many);
  EXPECT_EQ(r.status.code, 42) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(tools.validate(many, true).out, "t 0 1\nn 1 0\na 1 1\nsum_n 0 0\n");
}

// The tokens of a valid file, with the line each stands on and, for a value, the n of its test.
struct Token {
  std::size_t at, len, line;
  long long n;  // 0 for t and n tokens
};

std::vector<Token> tokens_of(const std::string& s) {
  std::vector<Token> out;
  std::size_t line = 0;
  long long n = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\n') {
      ++line, ++i;
      continue;
    }
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\n') ++j;
    const bool value = line > 0 && line % 2 == 0;
    if (line > 0 && line % 2 == 1) n = std::stoll(s.substr(i, j - i));
    out.push_back({i, j - i, line, value ? n : 0});
    i = j;
  }
  return out;
}

// Mutations of generated files. Those invalid by construction (a line added or removed breaks
// the count of lines, a value moved just outside 1..n, a token given a leading zero or a sign,
// a blank doubled or added at a line's end, the final line feed dropped) must be rejected; a
// deleted token, a number moved by one and a changed byte may keep the file valid, so their
// verdict must match the plain check.
TEST(PassesValidator, RejectsMutatedGeneratedFiles) {
  const std::vector<std::string> bases = {
      tools.generated("random seed=101 t=40 n_min=1 n_max=9 feasible_pct=60"),
      tools.generated("permutation seed=102 t=5 n=30"),
      tools.generated("minus_one_late seed=103 t=3 n=25"),
      tools.generated("example seed=1 which=2"),
  };
  ck::testing::expect_mutation_verdicts(
      tools, bases, 2024, 400, plain_check, [](std::string& s, std::mt19937_64& rng) -> ck::testing::Mutation {
        auto below = [&](std::size_t k) { return static_cast<std::size_t>(rng() % k); };
        const auto tokens = tokens_of(s);
        const Token tok = tokens[below(tokens.size())];
        const int kind = static_cast<int>(below(10));
        bool broken = true;  // invalid by construction
        std::string what;
        switch (kind) {
          case 0: {  // a whole line duplicated or removed
            const std::size_t line = below(tokens.back().line + 1);
            what = ck::testing::duplicate_or_remove_line(s, line, rng() & 1);
            break;
          }
          case 1:
            s.insert(tok.at, "0"), what = "leading zero";
            break;
          case 2:
            s.insert(tok.at, rng() & 1 ? "+" : "-"), what = "sign";
            break;
          case 3: {  // a value just outside 1..n (t and n tokens: set to 0)
            const std::string by = tok.n == 0 || (rng() & 1) ? "0" : std::to_string(tok.n + 1);
            s.replace(tok.at, tok.len, by), what = "set to " + by;
            break;
          }
          case 4:
            s.insert(tok.at + tok.len, " "), what = "blank after a token";
            break;
          case 5:
            s.pop_back(), what = "final line feed dropped";
            break;
          case 6:
            s.insert(tok.at, " "), what = "blank before a token";
            break;
          case 7:  // a token deleted with the blank or line feed after it
            s.erase(tok.at, tok.len + 1), what = "token deleted";
            broken = false;
            break;
          case 8: {  // a number moved by one, either way
            const long long v = std::stoll(s.substr(tok.at, tok.len)) + (rng() & 1 ? 1 : -1);
            s.replace(tok.at, tok.len, std::to_string(v)), what = "moved by one to " + std::to_string(v);
            broken = false;
            break;
          }
          default: {  // one byte changed to any other byte
            ck::testing::change_byte(s, rng);
            what = "byte changed";
            broken = false;
            break;
          }
        }
        return {broken, what};
      });
}

TEST(PassesGenerators, EveryCallOfTheDefinitionIsValidAndTheyReachEveryBound) {
  ck::testing::expect_calls_valid_reaching(tools, {"t", "n", "a", "sum_n"});
}

TEST(PassesGenerators, MakeTheTestsTheirNamesPromise) {
  // descending: n passes; ascending and all ones: one; many_passes: exactly the passes asked.
  EXPECT_EQ(answers(tools.generated("descending seed=1 t=2 n=57")), (std::vector<std::string>{"57", "57"}));
  EXPECT_EQ(answers(tools.generated("ascending seed=1 n=40")), std::vector<std::string>{"1"});
  EXPECT_EQ(answers(tools.generated("all_ones seed=1 n=40")), std::vector<std::string>{"1"});
  EXPECT_EQ(answers(tools.generated("many_passes seed=5 t=3 n=200 passes=17")),
            (std::vector<std::string>{"17", "17", "17"}));
  EXPECT_EQ(answers(tools.generated("many_passes seed=5 n=9 passes=9")), std::vector<std::string>{"9"});
  // The statement's examples.
  EXPECT_EQ(answers(tools.generated("example seed=1 which=1")), (std::vector<std::string>{"3", "2", "-1"}));
  // minus_one_late: -1, yet sorted, b_i <= i for every i below the shortage and b_at > at.
  for (const int at : {1, 2, 150, 199}) {
    const std::string file = tools.generated(cat("minus_one_late seed=9 n=200 at=", at));
    EXPECT_EQ(answers(file), std::vector<std::string>{"-1"});
    auto tok = words(file);
    std::vector<long long> b;
    for (std::size_t i = 2; i < tok.size(); ++i) b.push_back(std::stoll(tok[i]));
    std::sort(b.begin(), b.end());
    for (int i = 1; i < at; ++i) EXPECT_LE(b[i - 1], i) << "at=" << at;
    EXPECT_GT(b[at - 1], at) << "at=" << at;
  }
  // Collectable tests stay collectable.
  for (const auto& a : answers(tools.generated("random seed=7 t=200 n_max=40 feasible_pct=100"))) EXPECT_NE(a, "-1");
  for (const auto& a : answers(tools.generated("repeats seed=7 t=50 n=60"))) EXPECT_NE(a, "-1");
  for (const auto& a : answers(tools.generated("max_random seed=7 n=5000"))) EXPECT_NE(a, "-1");
  // exhaustive_small: every array once.
  const auto ex = tools.generated("exhaustive_small seed=1 n_max=3");
  std::istringstream in(ex);
  std::set<std::string> seen;
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "32");
  while (std::getline(in, line) && std::getline(in, line)) seen.insert(line);
  EXPECT_EQ(seen.size(), 32u);
  // The same call gives the same bytes; another seed another test.
  EXPECT_EQ(tools.generated("random seed=3 t=20 n_max=50"), tools.generated("random seed=3 t=20 n_max=50"));
  EXPECT_NE(tools.generated("random seed=3 t=20 n_max=50"), tools.generated("random seed=4 t=20 n_max=50"));
}

TEST(PassesGenerators, RefuseRequestsOutsideTheLimits) {
  const std::string n_over = cat(limits::n_max + 1);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"random seed=1 t=10001", "t=10001 is outside 1..10000"},
      {"random seed=1 t=0", "t=0 is outside"},
      {"descending seed=1 n=" + n_over, "n=" + n_over + " is outside"},
      {"max_random seed=1 n=0", "n=0 is outside"},
      {"descending seed=1 t=2 n=150001", "exceed sum_n_max"},
      {"random seed=1 t=10000 n_min=31", "exceed sum_n_max"},
      {"random seed=1 n_min=10 n_max=5", "n_max=5 is outside 10.."},
      {"exhaustive_small seed=1 n_max=6", "does not fit"},
      {"minus_one_late seed=1 n=1", "n=1 is outside 2.."},
      {"minus_one_late seed=1 n=10 at=10", "at=10 is outside 1..9"},
      {"many_passes seed=1 n=10 passes=11", "passes=11 is outside"},
      {"example seed=1 which=3", "which=3 is outside 1..2"},
      {"example seed=1", "which=... is needed"},
      {"random t=1", "seed=S is needed"},
      {"random seed=-1", "seed=-1 is not a 64-bit unsigned integer"},
      {"random seed=1 t=x", "t=x is not an integer"},
      {"random seed=1 bogus=2", "unknown parameter 'bogus'"},
      {"random seed=1 t", "is not key=value"},
      {"random seed=1 t=1 t=2", "'t' is given twice"},
      {"big_among_small seed=1 t=3 small_max=10 n=299981", "with 2 tests of up to small_max=10 exceeds sum_n_max"},
      {"big_among_small seed=1 t=1", "t=1 is outside 2.."},
      {"nosuch seed=1", "unknown generator 'nosuch'"},
      {"", "usage: passes_gen"},
  };
  ck::testing::expect_refused(tools, cases, "usage: passes_gen GENERATOR seed=S");
}

}  // namespace
