// pair_split_coin_search: the pair split by depth-first search with pruning over the items in
// input order, where a fair coin picks which cost each item tries first. The coins are the
// bits of a 64-bit Mersenne Twister seeded with one 32-bit value of the system's random
// device, 64 coins per engine output, lowest bit first, and run on across tests. For
// non-negative costs the answer is the least total whatever the coins; with negative costs
// it depends on them.
// Cost: up to (2n choose n) complete splits, exponential in n and varying from run to run;
// recursion depth up to 2n (the second call at an item continues the same invocation).
// Tested by pair_split_test: the least total on non-negative costs in every run, both
// outcomes of a coin-dependent case over repeated runs.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>

#include "big_stack.h"
#include "pair_split_input.h"

using i64 = std::int64_t;
using u64 = std::uint64_t;

static constexpr i64 kMaxN = 50050;
static constexpr const char* kName = "pair_split_coin_search";

static i64 n, ans;
static i64 arr[100100], brr[100100];
static std::random_device rd;
static std::mt19937_64 rng(static_cast<u64>(rd()));
static u64 mask = rng();  // coin bits of the current output not yet taken, lowest next
static i64 cnt = 0;       // bits of the current output used

static i64 add(i64 x, i64 y) { return static_cast<i64>(static_cast<u64>(x) + static_cast<u64>(y)); }

static bool coin() {
  if (cnt == 64) {
    mask = rng();
    cnt = 0;
  }
  const bool bit = mask & 1;
  mask >>= 1;
  ++cnt;
  return bit;
}

// Item i is next, `taken` items of the path paid first-kind, `sum` is the path's total.
// The second branch at each item is taken by looping rather than by a nested call.
static void solve(i64 i, i64 taken, i64 sum) {
  for (;;) {
    if (i == 2 * n) {
      if (sum < ans) ans = sum;
      return;
    }
    if (sum >= ans) return;
    if (coin()) {
      if (i - taken < n) solve(i + 1, taken, add(sum, brr[i]));
      if (taken >= n) return;
      sum = add(sum, arr[i]);
      ++taken;
    } else {
      if (taken < n) solve(i + 1, taken + 1, add(sum, arr[i]));
      if (i - taken >= n) return;
      sum = add(sum, brr[i]);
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
    for (i64 i = 0; i < 2 * n; ++i) std::cin >> arr[i];
    for (i64 i = 0; i < 2 * n; ++i) std::cin >> brr[i];
    check_costs<i64>(kName, tc + 1);
    ans = 1'000'000'000'000'000'000;
    solve(0, 0, 0);
    std::cout << ans << "\n";
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
