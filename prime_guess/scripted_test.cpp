// Dialogues the judge does not play: arbitrary replies to prime_guess_bits's ignored queries,
// and input that ends or stops being a number (each program then treats every reply as a
// refusal and ends its plan of queries with its documented fallback, exit status 0).
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "judge_client.h"
#include "testing.h"

namespace {

using prime_guess_testing::ScriptedJudge;

// Parses "? M R"; returns false for any other line.
bool parse_query(const std::string& line, long& m, long& r) {
  return std::sscanf(line.c_str(), "? %ld %ld", &m, &r) == 2;
}

TEST(PrimeGuessBits, RepliesToTheFirst981QueriesNeverChangeTheAnswer) {
  // Any 32-bit value is read and dropped; values that are not 0 or 1 would corrupt a bit query.
  const std::vector<std::string> junk{"-7", "12345", "2147483647", "-2147483648", "0", "1", "2", "+3"};
  for (long x : {3L, 999983L, 524309L}) {
    SCOPED_TRACE("x = " + std::to_string(x));
    ScriptedJudge judge("prime_guess_bits");
    for (int k = 0; k < 981; ++k) {
      const auto line = judge.line();
      ASSERT_EQ(line, "? 2 0") << "query " << k + 1;
      judge.reply(junk[static_cast<std::size_t>(k) % junk.size()]);
    }
    for (int i = 1; i <= 19; ++i) {
      const auto line = judge.line();
      ASSERT_TRUE(line);
      long m = 0, r = 0;
      ASSERT_TRUE(parse_query(*line, m, r)) << *line;
      EXPECT_EQ(m, 2L << i);
      judge.reply(x % m == r ? "1" : "0");
    }
    EXPECT_EQ(judge.line(), "! " + std::to_string(x));
    EXPECT_EQ(judge.line(), std::nullopt) << "output after the answer";
    EXPECT_TRUE(judge.finish().success());
  }
}

struct Ending {
  const char* program;
  long queries;          // query lines written before the program ends
  const char* last;      // its last line: the fallback answer, or the last query
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.program; }

class FailedReads : public ::testing::TestWithParam<Ending> {};

TEST_P(FailedReads, EndThePlanWithItsFallback) {
  const Ending& e = GetParam();
  for (std::string_view input : {std::string_view{}, std::string_view{"no number here\n"}}) {
    SCOPED_TRACE("input '" + std::string(input) + "'");
    const ck::RunResult r = ck::testing::run_program(e.program, input);
    ASSERT_TRUE(r.status.success()) << r.status.describe() << ": " << r.err;
    long queries = 0;
    std::string last;
    for (std::size_t at = 0; at < r.out.size();) {
      const std::size_t nl = r.out.find('\n', at);
      ASSERT_NE(nl, std::string::npos) << "unterminated last line";
      last = r.out.substr(at, nl - at);
      queries += last.starts_with("? ");
      at = nl + 1;
    }
    EXPECT_EQ(queries, e.queries);
    EXPECT_EQ(last, e.last);
  }
}

const Ending kEndings[] = {
    {"prime_guess_crt", 871, "! 0"},                  // both residues stay 0
    {"prime_guess_crt_thousand", 400, "! 5"},         // nothing coprime to 1000 confirmed
    {"prime_guess_buckets", 548, "? 1009997 547"},    // residue 0, whose bucket is 547 alone
    {"prime_guess_sieve", 402, "? 1000 999"},         // no residue modulo 1000, so none modulo 1001
    {"prime_guess_bits", 1000, "! 1048575"},          // every bit query refused
    {"prime_guess_scan", 78497, "? 999983 0"},        // every odd prime refused
};

INSTANTIATE_TEST_SUITE_P(PrimeGuess, FailedReads, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           return std::string(info.param.program).substr(12);
                         });

}  // namespace
