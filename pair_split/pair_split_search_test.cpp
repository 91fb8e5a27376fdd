// The order in which the two searches visit the items and their branches, seen through
// negative costs, whose printed value depends on which splits the pruning lets through.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pair_split_support.h"
#include "testing.h"

namespace pair_split {
namespace {

constexpr i64 kStart = 1'000'000'000'000'000'000;  // the searches' best total before any split

// Item x costs 10^18 either way, item y costs -1 either way, every other item 0. Every path
// pays 10^18 at x, which reaches the starting best total and is cut there unless y has
// already lowered the sum by one: the answer is 10^18 when x comes first, 10^18 - 1 when y does.
Case order_probe(i64 n, i64 x, i64 y) {
  Case c{std::vector<i64>(2 * n, 0), std::vector<i64>(2 * n, 0)};
  c.first[x] = c.second[x] = kStart;
  c.first[y] = c.second[y] = -1;
  return c;
}

struct Shuffled {
  std::string name;
  std::vector<std::vector<i64>> positions;  // per test case: entry k is the position of item k
};

// The documented position lists for a fresh engine (MT19937 seeded with 123, the search's
// shuffle of 0..2n-1), for a file of these test cases. They are not computed here from the
// engine: they are the documented results, so a change to the engine, the draw or
// the shuffle shows. The last file shows the engine running on into the second test case.
const Shuffled kShuffled[] = {
    {"OnePair", {{0, 1}}},
    {"TwoPairs", {{3, 1, 2, 0}}},
    {"ThreePairs", {{3, 4, 5, 0, 1, 2}}},
    {"FivePairs", {{9, 4, 8, 0, 1, 2, 5, 7, 6, 3}}},
    {"OnePairThenTwoPairs", {{0, 1}, {2, 1, 0, 3}}},
};

void PrintTo(const Shuffled& s, std::ostream* os) { *os << s.name; }

class ShuffledOrder : public ::testing::TestWithParam<Shuffled> {};

// For each test case of the file and each two items on neighbouring positions, a file with
// the order probe in that case (the others all costs 0) shows which of the two is visited
// first, both ways round. Neighbours in the right order everywhere fix the whole order.
TEST_P(ShuffledOrder, ItemsAreVisitedByTheirShuffledPositions) {
  const auto& lists = GetParam().positions;
  for (std::size_t probed = 0; probed < lists.size(); ++probed) {
    const std::vector<i64>& pos = lists[probed];
    const i64 n = static_cast<i64>(pos.size() / 2);
    std::vector<i64> item_at(pos.size());
    for (std::size_t k = 0; k < pos.size(); ++k) item_at[pos[k]] = static_cast<i64>(k);
    for (std::size_t p = 0; p + 1 < item_at.size(); ++p) {
      for (bool earlier_is_x : {true, false}) {
        const i64 earlier = item_at[p], later = item_at[p + 1];
        std::vector<Case> file;
        for (const auto& other : lists) {
          const i64 m = static_cast<i64>(other.size() / 2);
          file.push_back(Case{std::vector<i64>(2 * m, 0), std::vector<i64>(2 * m, 0)});
        }
        file[probed] = earlier_is_x ? order_probe(n, earlier, later) : order_probe(n, later, earlier);
        std::vector<std::string> want(lists.size(), "0");
        want[probed] = std::to_string(earlier_is_x ? kStart : kStart - 1);
        EXPECT_EQ(answers(kSearch, file), want)
            << "case " << probed << ": item " << earlier << " at position " << p << ", item " << later << " next";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PairSplitSearch, ShuffledOrder, ::testing::ValuesIn(kShuffled),
                         [](const auto& info) { return info.param.name; });

struct Branching {
  std::string name;
  i64 first0, second0;  // the costs of item 0; item 1 costs -100 or -10
  std::string out;
};

// n = 1, visited in input order: whichever cost item 0 tries first leaves item 1 only its
// other group; that split prunes the second branch at item 0, so the answer names the branch
// tried first.
const Branching kBranching[] = {
    {"FirstKindCheaperGoesFirst", 4, 5, "-6"},
    {"TieGoesFirstKindFirst", 5, 5, "-5"},
    {"SecondKindCheaperGoesFirst", 6, 5, "-95"},
};

TEST(PairSplitSearch, TriesTheCheaperCostFirstWithTiesToFirstKind) {
  for (const Branching& b : kBranching) {
    const Case c{{b.first0, -100}, {b.second0, -10}};
    EXPECT_EQ(answers(kSearch, std::vector<Case>{c}), std::vector<std::string>{b.out}) << b.name;
  }
}

// Item 0 pays 0 or 20, item 1 pays -100 or 10: the coin at item 0 decides between 10 (first
// kind first, the other path cut at 20) and -80. Both must turn up within a few hundred
// tries; a fair coin misses one of them with probability 2^-199.
constexpr int kCoinTries = 200;
const Case kCoinCase{{0, -100}, {20, 10}};

TEST(PairSplitCoinSearch, EachRunFlipsItsOwnCoins) {
  std::set<std::string> seen;
  for (int run = 0; run < kCoinTries && seen.size() < 2; ++run) {
    for (const std::string& out : answers(kCoin, std::vector<Case>{kCoinCase})) seen.insert(out);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"-80", "10"}));
}

TEST(PairSplitCoinSearch, CoinsRunOnFromCaseToCase) {
  const std::vector<std::string> got = answers(kCoin, std::vector<Case>(kCoinTries, kCoinCase));
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), (std::set<std::string>{"-80", "10"}));
}

// Whatever the coins, non-negative costs give the least total: the same file run again.
TEST(PairSplitCoinSearch, NonNegativeCostsGiveTheLeastTotalInEveryRun) {
  std::mt19937_64 gen(41);
  std::vector<Case> cases;
  for (int k = 0; k < 100; ++k) cases.push_back(random_case(gen, 1 + k % 8, 0, k % 2 ? 5 : 1000000));
  for (int run = 0; run < 5; ++run) {
    const std::vector<std::string> got = answers(kCoin, cases);
    for (std::size_t k = 0; k < cases.size(); ++k) ASSERT_EQ(got[k], to_string(oracle(cases[k]))) << "run " << run;
  }
}

}  // namespace
}  // namespace pair_split
