// The set cover against brute force over every subset of tests, on small random instances.
#include "matrix/set_cover.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Sets = std::vector<std::vector<std::size_t>>;

bool covers(const Sets& sets, const std::vector<std::size_t>& chosen, std::size_t elements) {
  std::vector<bool> need(elements, false), got(elements, false);
  for (const auto& s : sets)
    for (auto e : s) need[e] = true;
  for (auto i : chosen)
    for (auto e : sets[i]) got[e] = true;
  for (std::size_t e = 0; e < elements; ++e)
    if (need[e] && !got[e]) return false;
  return true;
}

std::size_t brute_least(const Sets& sets, std::size_t elements) {
  std::size_t best = sets.size();
  for (std::uint32_t pick = 0; pick < (1u << sets.size()); ++pick) {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < sets.size(); ++i)
      if (pick >> i & 1) chosen.push_back(i);
    if (chosen.size() < best && covers(sets, chosen, elements)) best = chosen.size();
  }
  return best;
}

Sets random_sets(std::mt19937& rng, std::size_t count, std::size_t elements, int percent) {
  Sets sets(count);
  for (auto& s : sets)
    for (std::size_t e = 0; e < elements; ++e)
      if (static_cast<int>(rng() % 100) < percent) s.push_back(e);
  return sets;
}

TEST(SetCover, ExactCoverIsAsSmallAsBruteForceFinds) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    const std::size_t count = 1 + rng() % 12, elements = 1 + rng() % 8;
    const Sets sets = random_sets(rng, count, elements, 10 + static_cast<int>(rng() % 50));
    const jury::Cover c = jury::min_cover(sets, elements);
    EXPECT_TRUE(c.exact);
    EXPECT_TRUE(covers(sets, c.chosen, elements)) << "round " << round;
    EXPECT_EQ(c.chosen.size(), brute_least(sets, elements)) << "round " << round;
  }
}

TEST(SetCover, GreedyCoversWhenTheInstanceIsLarge) {
  std::mt19937 rng(11);
  const std::size_t elements = 40;
  const Sets sets = random_sets(rng, 200, elements, 8);
  const jury::Cover c = jury::min_cover(sets, elements);
  EXPECT_FALSE(c.exact);
  EXPECT_TRUE(covers(sets, c.chosen, elements));
}

TEST(SetCover, EdgeCases) {
  EXPECT_TRUE(jury::min_cover(Sets{}, 0).chosen.empty());
  // An element no set covers is left out; an empty set is never chosen.
  EXPECT_TRUE(jury::min_cover(Sets{{}, {}}, 3).chosen.empty());
  // Ties go to the first set.
  EXPECT_EQ(jury::min_cover(Sets{{0, 1}, {0, 1}, {1}}, 2).chosen, (std::vector<std::size_t>{0}));
  // Greedy would take the largest set first and need three; the least cover is the two others.
  const Sets trap{{0, 1, 2, 3}, {0, 1, 4}, {2, 3, 5}, {4}, {5}};
  EXPECT_EQ(jury::min_cover(trap, 6).chosen, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
