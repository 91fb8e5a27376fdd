// The primes, the seeded draw and the two hidden-number strategies; the adversary is checked
// against a plain model of the set of primes on every query.
#include "hidden.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "primes.h"
#include "testing.h"

namespace {

using prime_judge::Adversary;
using prime_judge::FixedPrime;
using prime_judge::primes;

TEST(JudgePrimes, AreEveryPrimeUpToOneMillion) {
  const auto p = primes();
  ASSERT_EQ(p.size(), prime_judge::kPrimeCount);
  EXPECT_EQ(p.front(), 2u);
  EXPECT_EQ(p[100], 547u);
  EXPECT_EQ(p.back(), 999983u);
  for (std::uint64_t v : {2u, 3u, 5u, 999983u}) EXPECT_TRUE(prime_judge::is_prime(v)) << v;
  for (std::uint64_t v : {0u, 1u, 4u, 9u, 999999u, 1000003u}) EXPECT_FALSE(prime_judge::is_prime(v)) << v;
}

TEST(JudgePrimes, SeedsSpreadOverTheRange) {
  std::set<std::uint32_t> drawn;
  std::uint32_t low = 0, high = 0;
  for (std::uint64_t seed = 0; seed < 2000; ++seed) {
    const std::uint32_t x = prime_judge::prime_from_seed(seed);
    ASSERT_TRUE(prime_judge::is_prime(x));
    drawn.insert(x);
    (x < 500'000 ? low : high) += 1;
  }
  EXPECT_GT(drawn.size(), 1900u);
  // About 41,500 of the 78,498 primes lie below 500,000.
  EXPECT_NEAR(static_cast<double>(low) / 2000.0, 41538.0 / 78498.0, 0.05);
  EXPECT_GT(high, 0u);
}

// --seed promises the same prime for the same seed on every platform and build: these are the
// primes the draw gives today, written down once, so a change to the generator, the rejection
// bound or the prime list shows here.
TEST(JudgePrimes, SeedsGiveTheirRecordedPrimes) {
  const std::pair<std::uint64_t, std::uint32_t> recorded[] = {
      {0, 908503}, {1, 92849}, {7, 392069}, {42, 856147}, {123456789, 642487}, {UINT64_MAX, 252913}};
  for (const auto& [seed, prime] : recorded) EXPECT_EQ(prime_judge::prime_from_seed(seed), prime) << "seed " << seed;
}

TEST(JudgeFixedPrime, RepliesByTheResidueEvenForModuliAboveEveryX) {
  FixedPrime h(999983);
  EXPECT_TRUE(h.ask(1716, 999983 % 1716));
  EXPECT_FALSE(h.ask(1716, 999983 % 1716 + 1));
  EXPECT_TRUE(h.ask(1009997, 999983));
  EXPECT_FALSE(h.ask(1048576, 999982));
  EXPECT_TRUE(h.ask(999999999999999999ULL, 999983));
  EXPECT_EQ(h.name(5), 999983u);
  EXPECT_EQ(h.name(std::nullopt), 999983u);
  EXPECT_FALSE(h.candidates());
}

// The set of primes kept plainly, to check the adversary's replies and what it keeps.
struct Model {
  std::vector<std::uint32_t> live{primes().begin(), primes().end()};
  bool ask(std::uint64_t m, std::uint64_t r) {
    std::vector<std::uint32_t> yes, no;
    for (std::uint32_t p : live) (p % m == r ? yes : no).push_back(p);
    const bool reply = yes.size() > no.size();
    live = reply ? yes : no;
    return reply;
  }
};

TEST(JudgeAdversary, KeepsTheLargerPartOnEveryQuery) {
  Adversary a;
  Model model;
  std::mt19937_64 rng(7);
  const int rounds = ck::testing::kSanitized ? 150 : 600;
  for (int i = 0; i < rounds; ++i) {
    std::uint64_t m, r;
    switch (i % 4) {
      case 0: m = 2 + rng() % 40; break;           // small moduli: the live list is scanned
      case 1: m = 300 + rng() % 3000; break;       // medium moduli: residue classes are walked
      case 2: m = 1'000'001 + rng() % 100; break;  // equality tests
      default: m = 2 + rng() % 1'000'000; break;
    }
    // Ask mostly about residues that live primes have, so that the set keeps shrinking.
    r = (rng() % 3 == 0 || model.live.size() < 2) ? rng() % m : model.live[rng() % model.live.size()] % m;
    ASSERT_EQ(a.ask(m, r), model.ask(m, r)) << "query " << i << ": ? " << m << " " << r;
    ASSERT_EQ(*a.candidates(), model.live.size()) << "query " << i;
    if (model.live.size() == 1) break;
  }
  for (std::uint32_t p : model.live) EXPECT_TRUE(a.fits(p));
}

TEST(JudgeAdversary, RefusesTheSmallerPartAndATie) {
  Adversary a;
  EXPECT_FALSE(a.ask(2, 0));  // only 2 is even
  EXPECT_EQ(*a.candidates(), prime_judge::kPrimeCount - 1);
  EXPECT_FALSE(a.fits(2));
  EXPECT_TRUE(a.ask(2, 1));  // every prime left is odd: nothing is lost
  EXPECT_EQ(*a.candidates(), prime_judge::kPrimeCount - 1);
  // Equality tests remove one prime each, down to the last two.
  const auto p = primes();
  for (std::size_t i = 1; i + 2 < p.size(); ++i) ASSERT_FALSE(a.ask(1'000'003, p[i]));
  ASSERT_EQ(*a.candidates(), 2u);
  EXPECT_FALSE(a.ask(1'000'003, 999979));  // one against one: a tie answers 0
  EXPECT_EQ(*a.candidates(), 1u);
  EXPECT_TRUE(a.fits(999983));
  EXPECT_TRUE(a.ask(2, 1));  // the last prime is never given up
  EXPECT_EQ(a.name(999983), 999983u);
  EXPECT_EQ(a.name(std::nullopt), 999983u);
  EXPECT_EQ(a.name(999979), 999983u);
}

TEST(JudgeAdversary, NamesAnotherFittingPrimeForAnAnswerTheRepliesDidNotForce) {
  Adversary a;
  EXPECT_FALSE(a.ask(2, 0));
  EXPECT_EQ(a.name(3), 5u);  // 3 still fits, but so does 5
  EXPECT_EQ(a.name(2), 3u);  // 2 was refused: the smallest prime left
  EXPECT_EQ(a.name(1048575), 3u);
  EXPECT_FALSE(a.name(std::nullopt));  // no answer and many primes left: none is named
}

TEST(JudgeAdversary, LeavesTwoForAScanOfTheOddPrimes) {
  // One divisibility query per odd prime, ascending: every reply is 0, and the last query is a
  // tie between 999,983 and 2, so 2 is what is left.
  Adversary a;
  for (std::uint32_t p : primes().subspan(1)) ASSERT_FALSE(a.ask(p, 0)) << p;
  EXPECT_EQ(*a.candidates(), 1u);
  EXPECT_EQ(a.name(std::nullopt), 2u);
}

// Down to the two largest primes by equality tests, then one query that tells them apart: a
// tie, which each tie-break settles its own way; the prime left is the one named.
std::uint32_t left_after_a_tie(Adversary& a, std::uint64_t m, std::uint64_t r) {
  const auto p = primes();
  for (std::size_t i = 0; i + 2 < p.size(); ++i) EXPECT_FALSE(a.ask(1'000'003, p[i]));
  EXPECT_EQ(*a.candidates(), 2u);
  a.ask(m, r);
  EXPECT_EQ(*a.candidates(), 1u);
  return *a.name(std::nullopt);
}

TEST(JudgeAdversary, SettlesATieByItsTieBreak) {
  using prime_judge::TieBreak;
  // 999979 = 1 mod 2, 999983 = 1 mod 2; mod 4 they are 3 and 3; mod 3 they are 1 and 2.
  struct Case {
    TieBreak tie;
    std::uint64_t m, r;
    std::uint32_t left;
  } cases[] = {
      {TieBreak::zero, 3, 1, 999983},  // answers 0: the class of 1 mod 3 goes
      {TieBreak::zero, 3, 2, 999979},
      {TieBreak::one, 3, 1, 999979},  // answers 1: the class stays
      {TieBreak::one, 3, 2, 999983},
      {TieBreak::high, 3, 1, 999983},  // the part without the smaller prime 999979 stays
      {TieBreak::high, 3, 2, 999983},
      {TieBreak::high, 1'000'003, 999983, 999983},
  };
  for (const Case& c : cases) {
    Adversary a(c.tie);
    EXPECT_EQ(left_after_a_tie(a, c.m, c.r), c.left)
        << prime_judge::tie_break_name(c.tie) << ": ? " << c.m << " " << c.r;
  }
}

TEST(JudgeAdversary, FlipsItsRandomTieBreakFromItsSeed) {
  using prime_judge::TieBreak;
  // The same seed gives the same coins; over seeds both primes are left about equally often.
  std::map<std::uint32_t, int> left;
  const int seeds = ck::testing::kSanitized ? 8 : 40;
  for (int seed = 0; seed < seeds; ++seed) {
    Adversary a(TieBreak::random, static_cast<std::uint64_t>(seed)), b(TieBreak::random, static_cast<std::uint64_t>(seed));
    const std::uint32_t x = left_after_a_tie(a, 3, 1);
    EXPECT_EQ(left_after_a_tie(b, 3, 1), x) << "seed " << seed;
    ++left[x];
  }
  EXPECT_EQ(left.size(), 2u);
  for (const auto& [x, count] : left) EXPECT_GE(count, seeds / 5) << x;
  // Only ties draw coins: without one, the replies are those of the default adversary.
  Adversary coins(TieBreak::random, 5);
  Model model;
  for (std::uint64_t m = 3; m < 60; ++m) ASSERT_EQ(coins.ask(m, m / 2), model.ask(m, m / 2)) << m;
}

TEST(JudgeAdversary, ReadsTheAdversaryOfATestLine) {
  using prime_judge::TieBreak;
  struct Case {
    const char* line;
    std::optional<TieBreak> tie;
    std::uint64_t seed;
  } cases[] = {
      {"adaptive", TieBreak::zero, 0},
      {"adaptive one", TieBreak::one, 0},
      {"adaptive high", TieBreak::high, 0},
      {"adaptive random 0", TieBreak::random, 0},
      {"adaptive random 17", TieBreak::random, 17},
      {"adaptive random 18446744073709551615", TieBreak::random, UINT64_MAX},
      {"adaptive zero", std::nullopt, 0},  // the default is written as the word alone
      {"adaptive random", std::nullopt, 0},
      {"adaptive random ", std::nullopt, 0},
      {"adaptive random 07", std::nullopt, 0},
      {"adaptive random 18446744073709551616", std::nullopt, 0},
      {"adaptive random 5 6", std::nullopt, 0},
      {"adaptive random -1", std::nullopt, 0},
      {"adaptive  one", std::nullopt, 0},
      {"adaptive one 5", std::nullopt, 0},
      {"adaptivе", std::nullopt, 0},
      {"adaptiveone", std::nullopt, 0},
      {"1721", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto rule = prime_judge::parse_adaptive_line(c.line);
    ASSERT_EQ(rule.has_value(), c.tie.has_value()) << "'" << c.line << "'";
    if (!rule) continue;
    EXPECT_EQ(rule->tie, *c.tie) << c.line;
    EXPECT_EQ(rule->seed, c.seed) << c.line;
  }
  for (TieBreak t : {TieBreak::zero, TieBreak::one, TieBreak::high, TieBreak::random})
    EXPECT_EQ(prime_judge::parse_tie_break(prime_judge::tie_break_name(t)), t);
  EXPECT_FALSE(prime_judge::parse_tie_break("low"));
}

TEST(JudgeAdversary, RepeatedQueriesLeaveTheSetAlone) {
  Adversary a;
  for (int i = 0; i < 981; ++i) ASSERT_FALSE(a.ask(2, 0));
  EXPECT_EQ(*a.candidates(), prime_judge::kPrimeCount - 1);
  std::uint64_t bits = 1;
  for (int i = 1; i < 20; ++i) {
    if (!a.ask(std::uint64_t{2} << i, bits)) bits |= std::uint64_t{1} << i;
  }
  EXPECT_EQ(*a.candidates(), 1u);
  EXPECT_TRUE(a.fits(bits));
}

}  // namespace
