// The six programs played against prime_judge: answers, query counts and the queries
// themselves for the hidden numbers that show each program's plan, its ends and its
// documented differences; replies padded with blanks; a yes written as 2.
#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "judge_client.h"

namespace {

using prime_guess_testing::play;
using prime_guess_testing::Query;
using prime_guess_testing::Verdict;

// The queries a run must contain: 1-based positions, negative ones counted from the end.
using Spots = std::vector<std::pair<int, Query>>;

// One row serves both the Dialogue and the PaddedReplies suites. Only Dialogue looks at spots, so
// the padded rows leave it empty.
struct Case {
  const char* program;
  long x;
  std::optional<long> answer;  // std::nullopt: no answer line
  // An exact count, not an upper bound. It also decides through limit_for whether the judge's
  // limit has to be lifted.
  long queries;
  Spots spots;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter in its output. Without it a Case would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.program << " x=" << c.x; }

// The expected verdict is derived, so a row cannot contradict itself: prime_guess_bits with x = 2
// and answer 1048575 gives "wrong answer". The empty case must be tested first, since
// dereferencing an empty optional is undefined.
std::string verdict_for(const Case& c) {
  if (!c.answer) return "no answer";
  return *c.answer == c.x ? "accepted" : "wrong answer";
}

// The default limit of 1000 queries where the program keeps within it.
std::vector<std::string> limit_for(long queries) {
  // A limit of 0 means no limit. The comparison is strict, so the 1000 queries of prime_guess_bits
  // still run under the default limit, while the 1118 of prime_guess_crt_thousand on 1999 do not.
  return queries > 1000 ? std::vector<std::string>{"--queries", "0"} : std::vector<std::string>{};
}

// prime[i] for 0 <= i <= n.
std::vector<bool> prime_table(long n) {
  // One extra element makes index n itself valid. n must be at least 1, because entries 0 and 1
  // are written unconditionally.
  std::vector<bool> prime(static_cast<std::size_t>(n) + 1, true);
  prime[0] = prime[1] = false;
  for (long i = 2; i * i <= n; ++i)
    if (prime[static_cast<std::size_t>(i)])
      for (long j = i * i; j <= n; j += i) prime[static_cast<std::size_t>(j)] = false;
  return prime;
}

class Dialogue : public ::testing::TestWithParam<Case> {};

TEST_P(Dialogue, AnswersAfterTheStatedQueries) {
  const Case& c = GetParam();
  // The final true asks for the transcript, which the checks on v.dialogue below depend on.
  const Verdict v = play(c.program, c.x, limit_for(c.queries), true);
  EXPECT_EQ(v.verdict, verdict_for(c)) << v.json;
  EXPECT_EQ(v.answer, c.answer) << v.json;
  EXPECT_EQ(v.queries, c.queries) << v.json;
  // This has to be an ASSERT: the loop below bounds its indexes by c.queries, so a shorter
  // transcript would be read past its end.
  ASSERT_EQ(static_cast<long>(v.dialogue.size()), c.queries) << "queries in the transcript";
  for (const auto& [at, q] : c.spots) {
    // Position 1 becomes index 0, and with 871 queries position -1 becomes 870. Position 0 would
    // become 871, which the range check rejects.
    const long index = at > 0 ? at - 1 : c.queries + at;
    ASSERT_TRUE(index >= 0 && index < c.queries) << "position " << at;
    const Query& got = v.dialogue[static_cast<std::size_t>(index)];
    EXPECT_EQ(got, q) << "query " << at << " is ? " << got.m << ' ' << got.r << ", expected ? " << q.m << ' ' << q.r;
  }
}

// Answers and counts as documented per program; x = 2 and x = 999,983 for every program
// (prime_guess_scan's x = 2 has its own test below, as it is long).
const Case kCases[] = {
    {"prime_guess_crt", 5, 5, 1, {{1, {595, 5}}}},
    {"prime_guess_crt", 7, 7, 2, {{-1, {595, 7}}}},
    {"prime_guess_crt", 17, 17, 3, {{-1, {595, 17}}}},
    {"prime_guess_crt", 2, 2, 4, {{1, {595, 5}}, {2, {595, 7}}, {3, {595, 17}}, {4, {1716, 2}}}},
    {"prime_guess_crt", 3, 3, 5, {{-1, {1716, 3}}}},
    {"prime_guess_crt", 11, 11, 6, {{-1, {1716, 11}}}},
    {"prime_guess_crt", 13, 13, 7, {{-1, {1716, 13}}}},
    {"prime_guess_crt", 19, 19, 871, {{8, {595, 1}}, {-1, {1716, 1715}}}},
    {"prime_guess_crt", 1009, 1009, 871, {}},
    {"prime_guess_crt", 1721, 1721, 871, {}},  // residue 5 modulo 1716 below 531 modulo 595
    {"prime_guess_crt", 999983, 999983, 871, {{8, {595, 1}}, {-1, {1716, 1715}}}},

    {"prime_guess_crt_thousand", 2, 5, 400, {{1, {1000, 1}}, {-1, {1000, 999}}}},
    {"prime_guess_crt_thousand", 5, 5, 400, {{-1, {1000, 999}}}},
    {"prime_guess_crt_thousand", 3, 3, 5, {{2, {1000, 3}}, {-1, {1001, 3}}}},
    {"prime_guess_crt_thousand", 7, 7, 724, {{3, {1000, 7}}, {-2, {1001, 1000}}, {-1, {1001, 7}}}},
    {"prime_guess_crt_thousand", 11, 11, 727, {{-2, {1001, 7}}, {-1, {1001, 11}}}},
    {"prime_guess_crt_thousand", 13, 13, 729, {{-3, {1001, 7}}, {-2, {1001, 11}}, {-1, {1001, 13}}}},
    {"prime_guess_crt_thousand", 1999, 1999, 1118, {{400, {1000, 999}}, {-1, {1001, 998}}}},
    {"prime_guess_crt_thousand", 2003, 2003, 3, {{1, {1000, 1}}, {2, {1000, 3}}, {3, {1001, 1}}}},
    {"prime_guess_crt_thousand", 999983, 999983, 1103, {{394, {1000, 983}}, {-1, {1001, 985}}}},

    {"prime_guess_buckets", 547, 547, 2, {{1, {547, 0}}, {2, {1009997, 547}}}},
    {"prime_guess_buckets", 2, 2, 4, {{1, {547, 0}}, {3, {547, 2}}, {4, {1009997, 2}}}},
    {"prime_guess_buckets", 3, 3, 5, {{-1, {1009997, 3}}}},
    {"prime_guess_buckets", 997727, 997727, 694, {{547, {547, 546}}, {548, {1009997, 1093}}, {-1, {1009997, 997727}}}},
    {"prime_guess_buckets", 999983, 999983, 209, {{1, {547, 0}}, {-1, {1009997, 999983}}}},

    {"prime_guess_sieve", 2, 2, 3, {{1, {1000, 1}}, {2, {1000, 2}}, {3, {1001, 2}}}},
    {"prime_guess_sieve", 5, 5, 5, {{1, {1000, 1}}, {2, {1000, 2}}, {3, {1000, 3}}, {4, {1000, 5}}, {5, {1001, 5}}}},
    {"prime_guess_sieve", 997001, 997001, 2, {{1, {1000, 1}}, {2, {1001, 5}}}},
    {"prime_guess_sieve", 997, 997, 613, {{401, {1000, 997}}, {-1, {1001, 997}}}},
    {"prime_guess_sieve", 999983, 999983, 595, {{1, {1000, 1}}, {-1, {1001, 985}}}},

    {"prime_guess_bits", 3, 3, 1000, {{1, {2, 0}}, {981, {2, 0}}, {982, {4, 1}}, {-1, {1048576, 3}}}},
    {"prime_guess_bits", 999983, 999983, 1000, {{982, {4, 1}}, {-1, {1048576, 475695}}}},
    {"prime_guess_bits", 2, 1048575, 1000, {{982, {4, 1}}, {-1, {1048576, 524287}}}},

    {"prime_guess_scan", 3, 3, 1, {{1, {3, 0}}}},
    {"prime_guess_scan", 5, 5, 2, {{1, {3, 0}}, {2, {5, 0}}}},
    {"prime_guess_scan", 999983, 999983, 78497, {{1, {3, 0}}, {-1, {999983, 0}}}},
};

// Gives names such as crt_x5. Test names must be unique within a suite, so a table using this
// function may hold each pair of program and x only once, and x must not be negative, as a minus
// sign is not allowed in a name.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.program).substr(std::string("prime_guess_").size());
  return name + "_x" + std::to_string(info.param.x);
}

INSTANTIATE_TEST_SUITE_P(PrimeGuess, Dialogue, ::testing::ValuesIn(kCases), case_name);

// x = 1721 is none of the seven divisors asked first, so nothing ends the run early. Its residues
// are 531 modulo 595 and 5 modulo 1716, yet the plan goes on to the last coprime residue of each
// modulus: a yes does not cut a pass short.
TEST(PrimeGuessCrt, FullRunAsksTheDivisorsThenEveryCoprimeResidueInAscendingOrder) {
  std::vector<Query> plan{{595, 5}, {595, 7}, {595, 17}, {1716, 2}, {1716, 3}, {1716, 11}, {1716, 13}};
  for (long m : {595L, 1716L})
    for (long i = 1; i < m; ++i)
      if (std::gcd(i, m) == 1) plan.push_back({m, i});
  // 7 divisors, 384 residues coprime to 595 and 480 coprime to 1716 make 871. Checking the
  // expected plan first separates a mistake in this test from one in the program.
  ASSERT_EQ(plan.size(), 871u);
  const Verdict v = play("prime_guess_crt", 1721, {}, true);
  EXPECT_EQ(v.verdict, "accepted") << v.json;
  EXPECT_EQ(v.dialogue, plan);
}

TEST(PrimeGuessBuckets, TestsThePrimesOfTheResidueClassInAscendingOrder) {
  const auto prime = prime_table(1010000);
  // x mod 547 is 546, the last residue, so the first stage takes all 547 queries. P exceeds x, so
  // x mod P is x itself and a yes to ? P d means d = x.
  const long x = 997727, m = 547, P = 1009997;
  std::vector<Query> plan;
  for (long r = 0; r <= x % m; ++r) plan.push_back({m, r});
  // The class 546 starts with the prime 1093, and the loop stops at x because its yes ends the
  // run. That leaves 147 candidates, 694 queries in total.
  for (long d = 2; d <= x; ++d)
    if (prime[static_cast<std::size_t>(d)] && d % m == x % m) plan.push_back({P, d});
  const Verdict v = play("prime_guess_buckets", x, {}, true);
  EXPECT_EQ(v.verdict, "accepted") << v.json;
  EXPECT_EQ(v.dialogue, plan);
}

TEST(PrimeGuessSieve, AsksOnlyResiduesThatSomePrimeTakesInAscendingOrder) {
  for (long x : {2L, 997L, 999983L}) {
    SCOPED_TRACE("x = " + std::to_string(x));
    const Verdict v = play("prime_guess_sieve", x, {}, true);
    EXPECT_EQ(v.verdict, "accepted") << v.json;
    // -1 lies below every residue, so the first query passes the ascending check. In last1001 it
    // also marks that the second modulus has not been reached.
    long last1000 = -1, last1001 = -1;
    for (const Query& q : v.dialogue) {
      if (q.m == 1000) {
        EXPECT_EQ(last1001, -1) << "a query modulo 1000 after one modulo 1001";
        EXPECT_GT(q.r, last1000);
        // A prime other than 2 and 5 shares no factor with 1000, so these are the only residues a
        // prime can leave. A skipped residue would not be noticed here; the exact counts in kCases
        // cover that.
        EXPECT_TRUE(q.r == 2 || q.r == 5 || std::gcd(q.r, 1000L) == 1) << "residue " << q.r << " modulo 1000";
        last1000 = q.r;
      } else {
        EXPECT_EQ(q.m, 1001);
        EXPECT_GT(q.r, last1001);
        last1001 = q.r;
      }
    }
    // Together with the ascending order, this shows that each stage stops at its yes: for 999983
    // the last residues are 983 and 985.
    EXPECT_EQ(last1000, x % 1000);
    EXPECT_EQ(last1001, x % 1001);
  }
}

TEST(PrimeGuessScan, AsksEveryOddPrimeBelowAMillionAndNoAnswerForTwo) {
  const auto prime = prime_table(1000000);
  std::vector<Query> plan;
  for (long p = 3; p < 1000000; ++p)
    if (prime[static_cast<std::size_t>(p)]) plan.push_back({p, 0});
  ASSERT_EQ(plan.size(), 78497u);
  // 2 leaves remainder 2 modulo every odd prime, so each query is refused and the whole plan is
  // played. That is far over the default limit, hence the 0.
  const Verdict v = play("prime_guess_scan", 2, {"--queries", "0"}, true);
  EXPECT_EQ(v.verdict, "no answer") << v.json;
  EXPECT_EQ(v.answer, std::nullopt) << v.json;
  EXPECT_EQ(v.queries, 78497) << v.json;
  // Comparing inside EXPECT_TRUE keeps the two long vectors out of the failure message.
  EXPECT_TRUE(v.dialogue == plan) << "the moduli asked are not the odd primes below 1,000,000 in order";
}

// Replies with blanks and a blank line before the token read the same as bare ones.
class PaddedReplies : public ::testing::TestWithParam<Case> {};

TEST_P(PaddedReplies, ReadTheSameAsBareOnes) {
  const Case& c = GetParam();
  std::vector<std::string> args = limit_for(c.queries);
  args.push_back("--pad-replies");
  // No transcript is requested, as only the verdict, the answer and the count are compared.
  const Verdict v = play(c.program, c.x, args);
  EXPECT_EQ(v.verdict, verdict_for(c)) << v.json;
  EXPECT_EQ(v.answer, c.answer) << v.json;
  EXPECT_EQ(v.queries, c.queries) << v.json;
}

// These rows repeat results from kCases, wrong answers included, so padding must leave even the
// documented failures unchanged.
const Case kPadded[] = {
    {"prime_guess_crt", 1721, 1721, 871, {}},
    {"prime_guess_crt_thousand", 13, 13, 729, {}},
    {"prime_guess_crt_thousand", 2, 5, 400, {}},
    {"prime_guess_buckets", 999983, 999983, 209, {}},
    {"prime_guess_sieve", 997, 997, 613, {}},
    {"prime_guess_bits", 999983, 999983, 1000, {}},
    {"prime_guess_bits", 2, 1048575, 1000, {}},
    {"prime_guess_scan", 5, 5, 2, {}},
};

INSTANTIATE_TEST_SUITE_P(PrimeGuess, PaddedReplies, ::testing::ValuesIn(kPadded), case_name);

// A yes written as 2: the 32-bit readers take any nonzero value as a yes; prime_guess_sieve
// takes only 1, refuses every residue and ends without an answer; prime_guess_bits puts the
// reply into its arithmetic (1 - 2 = -1 sets every higher bit) and writes a negative residue.
struct YesTwo {
  const char* program;
  long x;
  // Spelled out rather than derived as in verdict_for, because "no answer" and "malformed line"
  // both come without an answer.
  const char* verdict;
  long queries;
};

void PrintTo(const YesTwo& c, std::ostream* os) { *os << c.program << " x=" << c.x; }

class YesWrittenAsTwo : public ::testing::TestWithParam<YesTwo> {};

TEST_P(YesWrittenAsTwo, IsAYesOnlyForTheProgramsThatTestNonzero) {
  const YesTwo& c = GetParam();
  const Verdict v = play(c.program, c.x, {"--yes-reply", "2"});
  EXPECT_EQ(v.verdict, c.verdict) << v.json;
  EXPECT_EQ(v.queries, c.queries) << v.json;
  // An answer is expected only with "accepted", so a "wrong answer" row would not fit this table.
  // The conversion to std::string makes the comparison one of text, not of pointers.
  const std::optional<long> answer = std::string(c.verdict) == "accepted" ? std::optional<long>(c.x) : std::nullopt;
  EXPECT_EQ(v.answer, answer) << v.json;
}

// prime_guess_sieve asks its 402 residues modulo 1000 and then nothing modulo 1001. For
// prime_guess_bits with x = 3, query 982 is ? 4 1, a no since 3 mod 4 = 3; the first 2 comes at
// query 983, and the malformed line after it is not counted.
const YesTwo kYesTwo[] = {
    {"prime_guess_crt", 1721, "accepted", 871},
    {"prime_guess_crt_thousand", 2003, "accepted", 3},
    {"prime_guess_buckets", 999983, "accepted", 209},
    {"prime_guess_sieve", 999983, "no answer", 402},
    {"prime_guess_sieve", 2, "no answer", 402},
    {"prime_guess_bits", 3, "malformed line", 983},
    {"prime_guess_scan", 5, "accepted", 2},
};

INSTANTIATE_TEST_SUITE_P(PrimeGuess, YesWrittenAsTwo, ::testing::ValuesIn(kYesTwo),
                         [](const ::testing::TestParamInfo<YesTwo>& info) {
                           // The 12 characters dropped are "prime_guess_". x has to be part of the
                           // name because prime_guess_sieve appears twice in the table.
                           return std::string(info.param.program).substr(12) + "_x" + std::to_string(info.param.x);
                         });

}  // namespace
