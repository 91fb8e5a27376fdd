// The four pair-split programs on hand-made inputs: the cases whose answers are known, the
// refused inputs, and the largest inputs each program takes.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pair_split_support.h"
#include "testing.h"

namespace pair_split {
namespace {

struct Differs {
  std::string_view program;
  std::optional<std::string> out;  // nullopt: not run (outside its contract, or random)
};

struct KnownCase {
  std::string name;
  std::string input;
  std::string out;              // what every program writes, unless listed in `differs`
  std::vector<Differs> differs;
};

std::string expected(const KnownCase& c, std::string_view program, bool& run) {
  run = true;
  for (const Differs& d : c.differs) {
    if (d.program != program) continue;
    run = d.out.has_value();
    return d.out.value_or("");
  }
  return c.out;
}

const std::string kTwoExamples = "3 1 1 5 4 2 2 3 1 4 1 5 9 2 6 1 5 7 3 5";

const KnownCase kKnown[] = {
    {"NoTestsWriteNothing", "0\n", "", {}},
    {"ZeroItemsCostNothing", "1\n0\n", "0\n", {}},
    {"OnePair", "1\n1\n1 5\n4 2\n", "3\n", {}},
    {"TwoPairs", "1\n2\n3 1 4 1\n5 9 2 6\n", "9\n", {}},
    {"ExchangedListsKeepTheAnswer", "2\n2\n5 9 2 6\n3 1 4 1\n1\n4 2\n1 5\n", "9\n3\n", {}},
    {"EqualKeysEitherOrder", "1\n1\n5 7\n3 5\n", "10\n", {}},
    {"TokensOnOneLine", kTwoExamples + "\n", "3\n9\n10\n", {}},
    {"OneTokenPerLine", [] {
       std::string s = kTwoExamples;
       for (char& ch : s) ch = ch == ' ' ? '\n' : ch;
       return s + "\n";
     }(),
     "3\n9\n10\n", {}},
    {"TabsBlankLinesAndCarriageReturns", "3\r\n\n1\t1 5\r\n 4   2\n\n2 3\t1 4 1 5 9\n2 6 1 5 7\r\n3 5", "3\n9\n10\n", {}},
    {"BillionCostsNeed33Bits",
     "1\n2\n1000000000 1000000000 1000000000 1000000000\n1000000000 1000000000 1000000000 1000000000\n",
     "4000000000\n",
     {{kSorted, "-294967296\n"}}},
    {"KeyThatWrapsIn32Bits", "1\n1\n2000000000 0\n-2000000000 0\n", "-2000000000\n", {{kSorted, "2000000000\n"}}},
    {"TotalsAtTheFillValueLookUnreached",
     "1\n1\n3000000000000000000 3000000000000000000\n3000000000000000000 3000000000000000000\n",
     "1000000000000000000\n",
     {{kTable, "4557430888798830399\n"}, {kSorted, std::nullopt}}},
    {"NegativeCostBehindAPrunedPath", "1\n1\n0 -100\n20 10\n", "-80\n", {{kSearch, "10\n"}, {kCoin, std::nullopt}}},
    // n = 0 draws nothing, so the second case is shuffled by a fresh engine as well.
    {"ZeroItemsLeaveTheShuffleAlone", "2\n0\n1\n0 -100\n20 10\n", "0\n-80\n", {{kSearch, "0\n10\n"}, {kCoin, std::nullopt}}},
};

void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }

class KnownCases : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownCases, EveryProgramWritesItsAnswer) {
  const KnownCase& c = GetParam();
  for (std::string_view program : kPrograms) {
    bool run = false;
    const std::string want = expected(c, program, run);
    if (!run) continue;
    const ck::RunResult r = ck::testing::run_program(program, c.input);
    EXPECT_TRUE(r.status.success()) << program << ": " << r.status.describe() << " " << r.err;
    EXPECT_EQ(r.out, want) << program;
    EXPECT_EQ(r.err, "") << program;
  }
}

INSTANTIATE_TEST_SUITE_P(PairSplit, KnownCases, ::testing::ValuesIn(kKnown),
                         [](const auto& info) { return info.param.name; });

struct Capacity {
  std::string_view program;
  long largest;
};
const Capacity kCapacities[] = {{kTable, 100098}, {kSorted, 100100}, {kSearch, 50050}, {kCoin, 50050}};

// An n the program cannot hold stops it with one line on stderr and status 1, after the
// answers of the earlier cases have reached stdout and before any cost is read.
TEST(PairSplitRefusals, NegativeOrTooLargeNStopsTheRun) {
  for (const Capacity& cap : kCapacities) {
    for (long bad : {-1L, cap.largest + 1}) {
      const std::string input = "3\n1\n1 5\n4 2\n" + std::to_string(bad) + "\n1 2 3 4\n1 2 3 4\n0\n";
      const ck::RunResult r = ck::testing::run_program(cap.program, input);
      EXPECT_TRUE(r.status.exited && r.status.code == 1) << cap.program << " n=" << bad << ": " << r.status.describe();
      EXPECT_EQ(r.out, "3\n") << cap.program << " n=" << bad;
      ASSERT_FALSE(r.err.empty()) << cap.program << " n=" << bad;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << cap.program << ": " << r.err;
      EXPECT_NE(r.err.find(std::to_string(bad)), std::string::npos) << cap.program << ": " << r.err;
    }
  }
}

// The update for count n writes the last entry of a row here (a few seconds of work).
TEST(PairSplitLargest, TableTakesItsFullCapacity) {
  std::mt19937_64 gen(8);
  const std::vector<Case> cases = {random_case(gen, 100098, 0, 3)};
  EXPECT_EQ(answers(kTable, cases), std::vector<std::string>{to_string(oracle(cases[0]))});
}

TEST(PairSplitLargest, SortedTakesItsFullCapacity) {
  std::mt19937_64 gen(7);
  const std::vector<Case> cases = {random_case(gen, 100100, 0, 2147483647), random_case(gen, 100100, -1073741824, 1073741823)};
  const std::vector<std::string> got = answers(kSorted, cases);
  for (std::size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(got[k], std::to_string(wrap32(oracle(cases[k])))) << k;
}

// All costs 0: the first split found is 0 and every later call stops at once; the recursion
// goes n deep, beyond what the default 8 MiB stack could hold.
TEST(PairSplitLargest, SearchesTakeTheirFullCapacityOfZeroCosts) {
  const Case zeros{std::vector<i64>(100100, 0), std::vector<i64>(100100, 0)};
  const std::vector<Case> cases = {zeros, Case{{3, 1}, {2, 2}}};
  for (std::string_view program : {kSearch, kCoin}) {
    EXPECT_EQ(answers(program, cases), (std::vector<std::string>{"0", "3"})) << program;
  }
}

}  // namespace
}  // namespace pair_split
