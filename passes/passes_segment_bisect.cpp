// passes_segment_bisect: the number of left-to-right passes needed to collect every element of
// an array, where an element may be collected while its value is at most (collected so far)+1;
// -1 when some element can never be collected.
//
// First decides -1 from a sorted copy (some b_i > i + 1, 0-based). Otherwise it replays the
// passes over a minimum segment tree in the fixed global table `tree` (root 0, children 2v+1 and
// 2v+2): the leftmost collectable position at or after `pos_start` is found by bisection over
// range minima (one query over the rest of the pass first, which ends the pass when nothing
// there is collectable), and a collected leaf is overwritten with a sentinel. All integers are
// 64-bit.
// Cost O(n log^2 n) per test; the table holds n <= 262,144 and is never cleared between tests.
//
// Refuses (one line on stderr, exit 1) n < 1, n > 262,144, which would index past `tree`, and
// input that ends or holds a token other than a 64-bit integer where a test needs one.
// Tested by passes_test and passes_random_test against a literal pass-by-pass oracle.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "big_stack.h"
#include "passes_input.h"

constexpr long long kInf = 2000000333;  // above every limit the replay reaches
constexpr long long kMaxN = 262144;     // the largest n whose layout fits in `tree`

constexpr const char* kName = "passes_segment_bisect";

static std::vector<long long> a;
static std::vector<long long> tree(1000000, kInf);
static long long n = 0;

// (l + r) / 2 for the non-negative ends used here, without the fix-up a signed halving needs.
static long long mid_of(long long l, long long r) { return static_cast<long long>(static_cast<unsigned long long>(l + r) >> 1); }

static void build(long long v, long long l, long long r) {
  if (l + 1 == r) {
    tree[v] = a[l];
    return;
  }
  const long long m = mid_of(l, r);
  build(2 * v + 1, l, m);
  build(2 * v + 2, m, r);
  tree[v] = std::min(tree[2 * v + 1], tree[2 * v + 2]);
}

// Only the child whose range holds p is entered; the other one would return at once.
static void upd(long long v, long long l, long long r, long long p, long long x) {
  if (p < l || p >= r) return;
  if (l + 1 == r) {
    tree[v] = x;
    return;
  }
  const long long m = mid_of(l, r);
  if (p < m) {
    upd(2 * v + 1, l, m, p, x);
  } else {
    upd(2 * v + 2, m, r, p, x);
  }
  tree[v] = std::min(tree[2 * v + 1], tree[2 * v + 2]);
}

// The minimum over [ql, qr) within node v's range [l, r). A child with no position in the query
// would give the sentinel, which never lowers a minimum (no entry is above it), so the walk only
// enters overlapping children: down to the node where the query splits, then along the query's
// left end in the left child and its right end in the right child, taking the entries of the
// children that lie wholly inside. Loops instead of recursion, same results.
static long long get(long long v, long long l, long long r, long long ql, long long qr) {
  if (l >= qr || ql >= r) return kInf;
  long long m = 0;
  while (true) {  // down to the node where the query splits, or that lies wholly inside it
    if (ql <= l && r <= qr) return tree[v];
    m = mid_of(l, r);
    if (qr <= m) {
      v = 2 * v + 1, r = m;
    } else if (ql >= m) {
      v = 2 * v + 2, l = m;
    } else {
      break;
    }
  }
  // Two walks follow the query's ends, each stopping at a node that lies wholly inside: from
  // the left child along ql, taking every right child inside, then from the right child along
  // qr, taking every left child inside. They turn by selects, not branches: the way depends on
  // the bits of the ends, which a branch would mispredict half of the time.
  long long best = kInf;
  long long u = 2 * v + 1, a = l, b = m;
  while (ql > a) {  // [ql, m): a suffix of the left child
    const long long c = mid_of(a, b);
    const bool left = ql < c;  // then the right child [c, b) lies wholly inside
    const long long right_min = tree[2 * u + 2];
    best = std::min(best, left ? right_min : kInf);
    u = 2 * u + (left ? 1 : 2);
    a = left ? a : c;
    b = left ? c : b;
  }
  best = std::min(best, tree[u]);
  u = 2 * v + 2, a = m, b = r;
  while (qr < b) {  // [m, qr): a prefix of the right child
    const long long c = mid_of(a, b);
    const bool right = qr > c;  // then the left child [a, c) lies wholly inside
    const long long left_min = tree[2 * u + 1];
    best = std::min(best, right ? left_min : kInf);
    u = 2 * u + (right ? 2 : 1);
    a = right ? c : a;
    b = right ? b : c;
  }
  best = std::min(best, tree[u]);
  return best;
}

// Reads and answers test number `test` (1-based, for error lines).
static void solve(long long test) {
  n = read_n<long long>(kName, test, kMaxN);
  a.assign(n, 0);
  for (long long i = 0; i < n; ++i) std::cin >> a[i];
  check_values<long long>(kName, test);
  build(0, 0, n);

  std::vector<long long> sorted(a);
  std::sort(sorted.begin(), sorted.end());
  for (long long i = 0; i < n; ++i) {
    if (sorted[i] > i + 1) {
      std::cout << -1 << '\n';
      return;
    }
  }

  long long passes = 0, limit = 1;
  while (true) {
    long long pos_start = 0;
    while (true) {
      // When nothing in the rest of the pass is collectable the bisection would only walk up to
      // hi = n and find nothing there: one query over the rest tells the same at once.
      if (get(0, 0, n, pos_start, n) > limit) break;
      long long lo = pos_start, hi = n;
      while (hi > lo + 1) {
        const long long mid = mid_of(lo, hi);
        if (get(0, 0, n, pos_start, mid) > limit) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      if (get(0, 0, n, pos_start, hi) > limit) break;  // nothing collectable in the rest of the pass
      upd(0, 0, n, hi - 1, kInf);
      ++limit;
      if (hi >= n) break;
      pos_start = hi;
    }
    ++passes;
    if (limit > n) {
      std::cout << passes << '\n';
      return;
    }
  }
}

static int body() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  const long long t = ck::read_test_count<long long>(kName);
  for (long long i = 0; i < t; ++i) {
    solve(i + 1);
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
