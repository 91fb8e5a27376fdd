// pair_split_search: the pair split by depth-first search with pruning. Items are stored at
// positions shuffled by a 32-bit Mersenne Twister seeded with 123 once (its state runs on
// across tests); the search walks the positions in order, tries the cheaper cost of each
// item first (a tie counts as first-kind cheaper) and drops a path once its running total
// reaches the best complete total found. For non-negative costs the answer is the least
// total; with negative costs it is the least total among the splits the search reaches.
// Cost: up to (2n choose n) complete splits, exponential in n; recursion depth up to 2n
// (the second call at an item continues the same invocation). One position list per test.
// Tested by pair_split_test: the visiting order through negative costs, random differential
// runs against an oracle, n = 50,050 with all costs 0.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <utility>
#include <vector>

#include "big_stack.h"
#include "pair_split_input.h"

using i64 = std::int64_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

static constexpr i64 kMaxN = 50050;
static constexpr const char* kName = "pair_split_search";

static i64 n, ans;
static i64 arr[100100], brr[100100];
static std::mt19937 rng(123);

static i64 add(i64 x, i64 y) { return static_cast<i64>(static_cast<u64>(x) + static_cast<u64>(y)); }

// A uniform integer in 0..r for r < 2^32 - 1, by Lemire's nearly divisionless method.
static u64 draw(u64 r) {
  const u64 m = r + 1;
  u64 product = static_cast<u64>(rng()) * m;
  u32 low = static_cast<u32>(product);
  if (low < m) {
    const u32 threshold = static_cast<u32>(-static_cast<u32>(m)) % static_cast<u32>(m);
    while (low < threshold) {
      product = static_cast<u64>(rng()) * m;
      low = static_cast<u32>(product);
    }
  }
  return product >> 32;
}

// Shuffles p: two positions per draw while L * L fits in 32 bits, one per draw beyond.
static void shuffle(std::vector<i64>& p) {
  const u64 len = p.size();
  if (len == 0) return;
  if (0xFFFFFFFFull / len >= len) {
    u64 k = 1;
    if (len % 2 == 0) {
      std::swap(p[1], p[draw(1)]);
      k = 2;
    }
    for (; k < len; k += 2) {
      const u64 x = draw((k + 1) * (k + 2) - 1);
      std::swap(p[k], p[x / (k + 2)]);
      std::swap(p[k + 1], p[x % (k + 2)]);
    }
  } else {
    for (u64 k = 1; k < len; ++k) std::swap(p[k], p[draw(k)]);
  }
}

// Position i is next, `taken` items of the path paid first-kind, `sum` is the path's total.
// The second branch at each position is taken by looping rather than by a nested call.
static void solve(i64 i, i64 taken, i64 sum) {
  for (;;) {
    if (i == 2 * n) {
      if (sum < ans) ans = sum;
      return;
    }
    if (sum >= ans) return;
    if (arr[i] <= brr[i]) {
      if (taken < n) solve(i + 1, taken + 1, add(sum, arr[i]));
      if (i - taken >= n) return;
      sum = add(sum, brr[i]);
    } else {
      if (i - taken < n) solve(i + 1, taken, add(sum, brr[i]));
      if (taken >= n) return;
      sum = add(sum, arr[i]);
      ++taken;
    }
    ++i;
  }
}

static int body() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  const i64 t = ck::read_test_count<i64>(kName);
  for (i64 tc = 0; tc < t; ++tc) {
    n = read_n(kName, tc + 1, kMaxN);
    std::vector<i64> pos(static_cast<std::size_t>(2 * n));
    for (i64 k = 0; k < 2 * n; ++k) pos[k] = k;
    shuffle(pos);
    for (i64 k = 0; k < 2 * n; ++k) std::cin >> arr[pos[k]];
    for (i64 k = 0; k < 2 * n; ++k) std::cin >> brr[pos[k]];
    check_costs<i64>(kName, tc + 1);
    ans = 1'000'000'000'000'000'000;
    solve(0, 0, 0);
    std::cout << ans << "\n";
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
