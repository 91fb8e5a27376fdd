// The list pool under the growth pattern of neighbour lists: many lists grown one element at
// a time in turn, past the largest pooled block, released and grown again.
#include "list_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using List = std::vector<std::int64_t, list_pool::allocator<std::int64_t>>;

int chunks() {
  int count = 0;
  for (auto* c = list_pool::state.first; c; c = c->next) ++count;
  return count;
}

// Grows `lists` to the given lengths one element at a time, a random list each step, with
// element k of list i holding i * 100000 + k, and checks every element afterwards.
void grow_and_check(std::vector<List>& lists, const std::vector<int>& lengths, std::mt19937& rng) {
  std::vector<int> pending;
  for (std::size_t i = 0; i < lists.size(); ++i)
    for (int k = 0; k < lengths[i]; ++k) pending.push_back(static_cast<int>(i));
  std::shuffle(pending.begin(), pending.end(), rng);
  for (int i : pending) lists[i].push_back(std::int64_t{i} * 100000 + static_cast<std::int64_t>(lists[i].size()));
  for (std::size_t i = 0; i < lists.size(); ++i) {
    ASSERT_EQ(lists[i].size(), static_cast<std::size_t>(lengths[i]));
    for (int k = 0; k < lengths[i]; ++k) ASSERT_EQ(lists[i][k], static_cast<std::int64_t>(i) * 100000 + k) << i;
  }
}

TEST(ListPool, ListsGrownInTurnKeepTheirOwnElements) {
  std::mt19937 rng(5);
  std::vector<int> lengths(3000);
  for (auto& len : lengths) len = std::uniform_int_distribution<int>(0, 12)(rng);
  lengths[7] = 2000;  // past the largest pooled block (4096 bytes = 512 entries)
  lengths[8] = 513;
  std::vector<List> lists(lengths.size());
  grow_and_check(lists, lengths, rng);

  // Emptied in place, each list keeps its block; grown again to other lengths.
  for (auto& list : lists) list.clear();
  std::shuffle(lengths.begin(), lengths.end(), rng);
  grow_and_check(lists, lengths, rng);
}

TEST(ListPool, ReleasingEveryListLetsTheNextRoundReuseTheSameChunks) {
  std::mt19937 rng(9);
  std::vector<int> lengths(100000);
  for (auto& len : lengths) len = std::uniform_int_distribution<int>(1, 6)(rng);
  int after_first = 0;
  for (int round = 0; round < 3; ++round) {
    std::vector<List> lists(lengths.size());
    grow_and_check(lists, lengths, rng);
    if (round == 0) after_first = chunks();
    EXPECT_EQ(chunks(), after_first) << "round " << round;
    EXPECT_GT(list_pool::state.live, 0u);
  }
  EXPECT_EQ(list_pool::state.live, 0u);
}

}  // namespace
