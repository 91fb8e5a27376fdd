// pair_split_sorted: the pair split by sorting. Items are ordered by the key
// arr[i] - brr[i]; the n smallest keys pay their first-kind cost, the rest their second-kind
// cost. Everything is 32-bit: keys and the total wrap modulo 2^32 (done in unsigned
// arithmetic), so the answer is the least total only while keys and total fit in 32 bits.
// Cost: one sort of 2n indices per test, O(n log n); fixed arrays, no allocation. The
// standard streams keep their default coupling (synchronised, input tied to output).
// Tested by pair_split_test: the oracle reduced modulo 2^32, the wrap cases, n = 100,100.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "big_stack.h"
#include "pair_split_input.h"

using i32 = std::int32_t;
using u32 = std::uint32_t;

static constexpr i32 kMaxN = 100100;
static constexpr const char* kName = "pair_split_sorted";

static i32 n;
static i32 arr[200200], brr[200200], ord[200200];

static i32 key(i32 i) { return static_cast<i32>(static_cast<u32>(arr[i]) - static_cast<u32>(brr[i])); }

static void build() {
  if (2 * n == 0) return;
  for (i32 k = 0; k < 2 * n; ++k) ord[k] = k;
  std::sort(ord, ord + 2 * n, [](i32 a, i32 b) { return key(a) < key(b); });
}

static i32 solve() {
  u32 total = 0;
  for (i32 k = 0; k < n; ++k) total += static_cast<u32>(arr[ord[k]]);
  for (i32 k = n; k < 2 * n; ++k) total += static_cast<u32>(brr[ord[k]]);
  return static_cast<i32>(total);
}

static int body() {
  const i32 t = ck::read_test_count<i32>(kName);
  for (i32 tc = 0; tc < t; ++tc) {
    n = read_n(kName, tc + 1, kMaxN);
    for (i32 i = 0; i < 2 * n; ++i) std::cin >> arr[i];
    for (i32 i = 0; i < 2 * n; ++i) std::cin >> brr[i];
    check_costs<i32>(kName, tc + 1);
    build();
    std::cout << solve() << "\n";
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
