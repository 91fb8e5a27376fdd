// The four programs against an oracle on seeded random inputs, and the table program
// against a model of its plain loop on costs of any sign and size: on AVX2 and on its pass
// without AVX2, also under an emulated processor without AVX2 (qemu-x86_64, where installed).
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pair_split_support.h"
#include "testing.h"

namespace pair_split {
namespace {

constexpr int kScale = ck::testing::kSanitized ? 4 : 1;

TEST(PairSplitOracle, MatchesEverySplitTriedOneByOne) {
  std::mt19937_64 gen(1);
  for (int round = 0; round < 3000; ++round) {
    const i64 n = round % 7;
    const Case c = round % 3 == 0 ? wild_case(gen, n) : random_case(gen, n, -20, 20);
    ASSERT_EQ(to_string(oracle(c)), to_string(brute_force(c))) << "round " << round;
  }
}

// Many random cases in one file, of non-negative costs within 32 bits: narrow ranges give
// ties and equal keys, the full range gives totals beyond 32 bits.
std::vector<Case> non_negative_cases(std::uint64_t seed, i64 largest_n, int count) {
  std::mt19937_64 gen(seed);
  std::vector<Case> cases;
  for (int k = 0; k < count; ++k) {
    const i64 n = static_cast<i64>(gen() % static_cast<std::uint64_t>(largest_n + 1));
    const i64 hi = k % 3 == 0 ? 3 : k % 3 == 1 ? 1000 : 2147483647;
    cases.push_back(random_case(gen, n, 0, hi));
  }
  return cases;
}

struct Differential {
  std::string_view program;
  i64 largest_n;
  int cases;
};

// The searches' cost grows exponentially with n, so they get small cases.
const Differential kDifferential[] = {
    {kTable, 60, 600}, {kSorted, 60, 600}, {kSearch, 9, 600}, {kCoin, 9, 600}};

TEST(PairSplitOracle, EveryProgramFindsTheLeastTotalOfNonNegativeCosts) {
  for (const Differential& d : kDifferential) {
    for (std::uint64_t seed : {11u, 12u}) {
      const std::vector<Case> cases = non_negative_cases(seed, d.largest_n, d.cases / kScale);
      const std::vector<std::string> got = answers(d.program, cases);
      for (std::size_t k = 0; k < cases.size(); ++k) {
        // The 32-bit program writes the total modulo 2^32: no key wraps for these costs.
        const __int128 least = oracle(cases[k]);
        const std::string want = d.program == kSorted ? std::to_string(wrap32(least)) : to_string(least);
        ASSERT_EQ(got[k], want) << d.program << " seed " << seed << " case " << k << " n=" << cases[k].n();
      }
    }
  }
}

// Keys stay within 32 bits while costs lie in -2^30..2^30-1, negative ones included, so the
// sorted program's only divergence is the total reduced modulo 2^32.
TEST(PairSplitOracle, SortedIsTheLeastTotalModulo32BitsWhileNoKeyWraps) {
  std::mt19937_64 gen(21);
  std::vector<Case> cases;
  for (int k = 0; k < 400 / kScale; ++k) {
    const i64 n = static_cast<i64>(gen() % 300);
    cases.push_back(random_case(gen, n, -1073741824, 1073741823));
  }
  const std::vector<std::string> got = answers(kSorted, cases);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    ASSERT_EQ(got[k], std::to_string(wrap32(oracle(cases[k])))) << "case " << k;
  }
}

// The table program built to take its pass without AVX2 whatever the processor has.
constexpr std::string_view kTableScalar = "pair_split_table_scalar";

// Both passes of the table program: the program itself (AVX2 on a processor that has it) and
// the build held to the pass without AVX2.
void expect_plain_loop(const std::vector<Case>& cases) {
  for (std::string_view program : {kTable, kTableScalar}) {
    const std::vector<std::string> got = answers(program, cases);
    for (std::size_t k = 0; k < cases.size(); ++k) {
      ASSERT_EQ(got[k], std::to_string(plain_loop(cases[k]))) << program << " case " << k << " n=" << cases[k].n();
    }
  }
}

// Wrapping sums, the fill value taking part in minima and every count n mod 4 of the
// vector pass: small n, each several times over.
TEST(PairSplitTable, EqualsThePlainLoopOnAnyCostsForSmallN) {
  std::mt19937_64 gen(31);
  std::vector<Case> cases;
  for (int round = 0; round < 12; ++round) {
    for (i64 n = 0; n <= 40; ++n) cases.push_back(wild_case(gen, n));
  }
  expect_plain_loop(cases);
}

TEST(PairSplitTable, EqualsThePlainLoopOnAnyCostsForThousandsOfItems) {
  std::mt19937_64 gen(32);
  std::vector<Case> cases;
  const i64 base = ck::testing::kSanitized ? 1000 : 2500;
  for (i64 n = base; n < base + 4; ++n) cases.push_back(wild_case(gen, n));
  cases.push_back(random_case(gen, base, 0, 2147483647));
  expect_plain_loop(cases);
}

// The program itself, not the test build, on a processor without AVX2: qemu's Sandy Bridge has
// AVX but not AVX2, so only a check of AVX2 itself, made before any AVX2 instruction, keeps the
// program from dying of SIGILL there. Every count n mod 4 and a few hundred items.
TEST(PairSplitTable, AnswersOnAnEmulatedProcessorWithoutAvx2) {
  if (ck::testing::kSanitized) GTEST_SKIP() << "a sanitized program does not run under qemu-x86_64 (its shadow memory)";
  std::mt19937_64 gen(33);
  std::vector<Case> cases;
  for (i64 n = 0; n <= 9; ++n) cases.push_back(wild_case(gen, n));
  cases.push_back(wild_case(gen, 301));
  ck::RunOptions options = ck::testing::program_options();
  options.timeout = std::chrono::seconds(300);
  const std::string argv[] = {"qemu-x86_64", "-cpu", "SandyBridge", ck::testing::bin(kTable)};
  ck::RunResult r;
  try {
    r = ck::run(argv, input_of(cases), options);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no emulator (Debian: qemu-user): " << e.what();
  }
  ASSERT_TRUE(r.status.success()) << r.status.describe() << "\n" << r.err;
  std::istringstream out(r.out);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    std::string line;
    ASSERT_TRUE(std::getline(out, line)) << "no answer for case " << k;
    EXPECT_EQ(line, std::to_string(plain_loop(cases[k]))) << "case " << k << " n=" << cases[k].n();
  }
  std::string rest;
  EXPECT_FALSE(std::getline(out, rest)) << "more lines than cases: " << rest;
}

}  // namespace
}  // namespace pair_split
