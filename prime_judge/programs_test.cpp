// The adaptive judge on the six hidden-prime programs. The adversary's replies always fit the
// prime it names at the end, so judging the same program with that prime fixed must replay the
// same dialogue: same verdict, same number of queries.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "judge_testing.h"
#include "testing.h"

namespace {

using ck::testing::bin;
using prime_judge::testing::json_field;

std::string judge(const std::string& program, std::vector<std::string> options) {
  options.insert(options.end(), {"--json", "--queries", "0", "--time", "120"});
  const ck::RunResult r = prime_judge::testing::run_judge(bin("prime_judge"), options, {bin(program)});
  return r.out.substr(0, r.out.find('\n'));
}

struct Case {
  const char* program;
  const char* verdict;
  long least, most;        // the range of query counts the adversary may drive it to
  std::optional<long> x;   // the prime the adversary ends with, where the outcome is forced
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.program; }

class JudgeAdaptive : public ::testing::TestWithParam<Case> {};

TEST_P(JudgeAdaptive, EndsAsTheSameProgramDoesOnTheNamedPrime) {
  const Case& c = GetParam();
  const std::string adaptive = judge(c.program, {"--adaptive"});
  EXPECT_EQ(json_field(adaptive, "verdict"), std::string("\"") + c.verdict + "\"") << adaptive;
  EXPECT_EQ(json_field(adaptive, "primes_left"), "1") << adaptive;
  const long queries = std::stol(json_field(adaptive, "queries"));
  EXPECT_GE(queries, c.least) << adaptive;
  EXPECT_LE(queries, c.most) << adaptive;
  if (c.x) {
    EXPECT_EQ(json_field(adaptive, "x"), std::to_string(*c.x)) << adaptive;
  }

  const std::string fixed = judge(c.program, {"--x", json_field(adaptive, "x")});
  for (const char* key : {"verdict", "answer", "queries"}) EXPECT_EQ(json_field(fixed, key), json_field(adaptive, key)) << key;
}

INSTANTIATE_TEST_SUITE_P(Programs, JudgeAdaptive, ::testing::Values(
    // The reference always spends its full budget.
    Case{"prime_guess_crt", "accepted", 871, 871, std::nullopt},
    Case{"prime_guess_crt_thousand", "accepted", 3, 1118, std::nullopt},
    // Here the larger part leads to the worst case of the program: x = 997,727 and x = 997.
    Case{"prime_guess_buckets", "accepted", 694, 694, 997727},
    Case{"prime_guess_sieve", "accepted", 613, 613, 997},
    Case{"prime_guess_bits", "accepted", 1000, 1000, std::nullopt},
    // Every odd prime is refused in turn, the last query is a tie with 2, and 2 is never asked.
    Case{"prime_guess_scan", "no answer", 78497, 78497, 2}),
    [](const auto& info) { return std::string(info.param.program); });

}  // namespace
