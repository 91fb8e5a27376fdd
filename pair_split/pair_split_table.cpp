// pair_split_table: the least total of a pair split by a table over counts. After items
// 0..i-1, dp row 0 entry j is the least total over those items with exactly j of them paying
// their first-kind cost; each item moves the row on by one step:
//   next[j] = min(next[j], cur[j] + brr[i]),  next[j+1] = min(next[j+1], cur[j] + arr[i]).
// The fill value 0x3F3F3F3F3F3F3F3F marks an unreached count and enters every minimum like a
// total; sums wrap as 64-bit two's complement and compare signed.
// Cost: 2n passes over n+1 counts, O(n^2) time, two fixed rows, no allocation.
// The pass works in place on row 0 from the top count down, which gives every entry the plain
// loop gives (row 1 keeps the fill value in counts 0..n and the scratch entry n+1 as the plain
// loop leaves them). It runs on AVX2, four counts per step, when the processor has AVX2, and
// otherwise one count per step with the same arithmetic, so a processor without AVX2 gets the
// same answers. Built with PLAIN_LOOP defined it runs the plain two-row loop instead: the
// benchmark's scalar reference; built with SCALAR_PASS defined it takes the one-count pass
// whatever the processor has: the tests' way to reach that pass on a processor with AVX2.
// Tested by pair_split_test against a plain-loop model on random costs of any sign and size,
// in both passes, and under an emulated processor without AVX2 where qemu-x86_64 is at hand.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#ifndef PLAIN_LOOP
#include <immintrin.h>
#endif

// The vectorised pass and its loop over the items are compiled for AVX2 whatever the
// compiler's flags, so the program builds with a plain compile command; the rest stays
// generic, so no AVX2 instruction runs unless body() found AVX2 at its start. The plain loop is
// the scalar reference and gets no target.
#ifdef PLAIN_LOOP
#define AVX2_CODE
#else
#define AVX2_CODE __attribute__((target("avx2")))
#endif

#include "big_stack.h"
#include "pair_split_input.h"

using i64 = std::int64_t;
using u64 = std::uint64_t;

static constexpr i64 kFill = 0x3F3F3F3F3F3F3F3F;
static constexpr i64 kMaxN = 100098;  // the update for count n writes entry n+1 of a row
static constexpr const char* kName = "pair_split_table";

static i64 n;
static bool avx2;  // whether the processor runs AVX2 instructions, found once at the start
static i64 arr[200200], brr[200200];
static i64 dp[2][100100];  // row 0 the current row, row 1 the next row

static i64 add(i64 x, i64 y) { return static_cast<i64>(static_cast<u64>(x) + static_cast<u64>(y)); }
static i64 min(i64 x, i64 y) { return y < x ? y : x; }

#ifdef PLAIN_LOOP
// One item, as the plain loop: update next from cur, copy next into cur, refill next.
static void step(i64 a, i64 b) {
  i64* cur = dp[0];
  i64* nxt = dp[1];
  for (i64 j = 0; j <= n; ++j) {
    nxt[j] = min(nxt[j], add(cur[j], b));
    nxt[j + 1] = min(nxt[j + 1], add(cur[j], a));
  }
  for (i64 j = 0; j <= n; ++j) cur[j] = nxt[j];
  for (i64 j = 0; j <= n; ++j) nxt[j] = kFill;
}

static void steps() {
  for (i64 i = 0; i < 2 * n; ++i) step(arr[i], brr[i]);
}
#else
// After the plain loop's step the next row is all fill again, so entry j of the new current
// row is min(fill, cur[j] + b, cur[j-1] + a). Going from count n down, cur[j-1] is still the
// old value when count j is written, so the row is updated in place. The scratch entry takes
// the one minimum it gets in the plain loop. One count per step: the pass without AVX2.
static void step_scalar(i64 a, i64 b) {
  i64* cur = dp[0];
  dp[1][n + 1] = min(dp[1][n + 1], add(cur[n], a));
  for (i64 j = n; j >= 1; --j) cur[j] = min(min(kFill, add(cur[j], b)), add(cur[j - 1], a));
  cur[0] = min(kFill, add(cur[0], b));
}

// The same pass on AVX2: four counts per step while four remain above count 0, then two, then
// one, each minimum taken as in step_scalar (the fill value first, then cur[j] + b, then
// cur[j-1] + a, signed).
AVX2_CODE static void step_avx2(i64 a, i64 b) {
  i64* cur = dp[0];
  dp[1][n + 1] = min(dp[1][n + 1], add(cur[n], a));
  const __m256i va = _mm256_set1_epi64x(a), vb = _mm256_set1_epi64x(b), vf = _mm256_set1_epi64x(kFill);
  i64 j = n + 1;  // counts j..n are done
  for (; j - 4 >= 1; j -= 4) {
    const __m256i keep = _mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cur + j - 4)), vb);
    const __m256i raise = _mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cur + j - 5)), va);
    __m256i m = _mm256_blendv_epi8(vf, keep, _mm256_cmpgt_epi64(vf, keep));
    m = _mm256_blendv_epi8(m, raise, _mm256_cmpgt_epi64(m, raise));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cur + j - 4), m);
  }
  if (j - 2 >= 1) {
    const __m128i fa = _mm_set1_epi64x(a), fb = _mm_set1_epi64x(b), ff = _mm_set1_epi64x(kFill);
    const __m128i keep = _mm_add_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + j - 2)), fb);
    const __m128i raise = _mm_add_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + j - 3)), fa);
    __m128i m = _mm_blendv_epi8(ff, keep, _mm_cmpgt_epi64(ff, keep));
    m = _mm_blendv_epi8(m, raise, _mm_cmpgt_epi64(m, raise));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + j - 2), m);
    j -= 2;
  }
  if (j - 1 >= 1) {
    cur[j - 1] = min(min(kFill, add(cur[j - 1], b)), add(cur[j - 2], a));
  }
  cur[0] = min(kFill, add(cur[0], b));
}

AVX2_CODE static void steps_avx2() {
  for (i64 i = 0; i < 2 * n; ++i) step_avx2(arr[i], brr[i]);
}

static void steps() {
  if (avx2) {
    steps_avx2();
  } else {
    for (i64 i = 0; i < 2 * n; ++i) step_scalar(arr[i], brr[i]);
  }
}
#endif

static void build() {
  // The fill value is the byte 0x3F in every byte of an entry.
  std::memset(dp[0], 0x3F, sizeof(i64) * static_cast<std::size_t>(n + 1));
  std::memset(dp[1], 0x3F, sizeof(i64) * static_cast<std::size_t>(n + 1));
  dp[0][0] = 0;
  if (2 * n <= 0) return;
  steps();
}

static i64 solve() { return dp[0][n]; }

// Whether AVX2 instructions run here: the processor has them and the system keeps their
// registers (the compiler's check covers both).
static bool has_avx2() {
#if defined(SCALAR_PASS) || defined(PLAIN_LOOP)
  return false;
#else
  return __builtin_cpu_supports("avx2");
#endif
}

static int body() {
  avx2 = has_avx2();
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  const i64 t = ck::read_test_count<i64>(kName);
  for (i64 tc = 0; tc < t; ++tc) {
    n = read_n(kName, tc + 1, kMaxN);
    for (i64 i = 0; i < 2 * n; ++i) std::cin >> arr[i];
    for (i64 i = 0; i < 2 * n; ++i) std::cin >> brr[i];
    check_costs<i64>(kName, tc + 1);
    build();
    std::cout << solve() << "\n";
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
