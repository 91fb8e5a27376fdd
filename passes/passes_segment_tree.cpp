// passes_segment_tree: the number of left-to-right passes needed to collect every element of
// an array, where an element may be collected while its value is at most (collected so far)+1;
// -1 when some element can never be collected.
//
// Replays the passes over a SegTree of range minima with pending additions (root 1, left child
// 2v+1, right child 2v), whose descent returns the leftmost position at or after `pos_start`
// holding a value of at most `limit`. A collected element is lifted out of reach by adding
// 1,000,000,228 to it; the next search starts again at that position. The replay stops at the
// first pass that collects nothing, and -1 is decided from the collected flags afterwards.
// Cost O(n log n) per test; all integers are 32-bit.
//
// Refuses (one line on stderr, exit 1) n < 1, for which the tree has no root range, and input
// that ends or holds a token other than a 32-bit integer where a test needs one. The lift
// keeps every sum within 32 bits only while a collected element is lifted once and above
// every limit: so values below 0, which a lift can leave collectable again, are refused, and
// so is n above 1,000,000,226 (a lifted 0 must stay above the last limit, n + 1).
// Tested by passes_test and passes_random_test against a literal pass-by-pass oracle.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "big_stack.h"
#include "passes_input.h"

struct SegTree {
  std::vector<int> mn, lazy;

  explicit SegTree(int n) : mn(4 * static_cast<std::size_t>(n)), lazy(4 * static_cast<std::size_t>(n)) {}

  // Hands the pending addition of v to its children. Only a node covering one position ever
  // gets an addition, and such a node is never passed down, so the addition is skipped when zero.
  void push(int v) {
    if (lazy[v] == 0) return;
    mn[2 * v + 1] += lazy[v];
    lazy[2 * v + 1] += lazy[v];
    mn[2 * v] += lazy[v];
    lazy[2 * v] += lazy[v];
    lazy[v] = 0;
  }

  // (l + r) / 2 for the non-negative ends used here, without the fix-up a signed halving needs.
  static int mid_of(int l, int r) { return static_cast<int>((static_cast<unsigned>(l) + static_cast<unsigned>(r)) >> 1); }

  void build(int v, int l, int r, const std::vector<int>& values) {
    if (r - l == 1) {
      mn[v] = values[l];
      return;
    }
    const int m = mid_of(l, r);
    build(2 * v + 1, l, m, values);
    build(2 * v, m, r, values);
    mn[v] = std::min(mn[2 * v], mn[2 * v + 1]);
  }

  // A child with no position in the range would stop at once, so it is not entered.
  void update(int v, int l, int r, int ql, int qr, int x) {
    if (ql <= l && r <= qr) {
      lazy[v] += x;
      mn[v] += x;
      return;
    }
    if (l >= qr || ql >= r) return;
    push(v);
    const int m = mid_of(l, r);
    if (ql < m) update(2 * v + 1, l, m, ql, qr, x);
    if (qr > m) update(2 * v, m, r, ql, qr, x);
    mn[v] = std::min(mn[2 * v + 1], mn[2 * v]);
  }

  // A child with no position in the query would answer -1, so it is not entered. A node that
  // only partly overlaps the query is also given up when its minimum is above k: no position
  // of its range, so none of its part of the query, holds a value of at most k, and the search
  // inside it would answer -1 as well. (The pending additions above v are already passed down
  // on the way to it, so mn[v] is the exact minimum.)
  int get(int v, int l, int r, int ql, int qr, int k) {
    if (qr <= l || r <= ql) return -1;
    if (mn[v] > k) return -1;
    if (r - l == 1) return l;
    push(v);
    const int m = mid_of(l, r);
    if (ql < m) {
      const int res = get(2 * v + 1, l, m, ql, qr, k);
      if (res != -1) return res;
    }
    if (qr > m) return get(2 * v, m, r, ql, qr, k);
    return -1;
  }
};

constexpr const char* kName = "passes_segment_tree";
constexpr int kLift = 1000000228;  // added to a collected element
constexpr int kMaxN = kLift - 2;   // the last limit, n + 1, stays below every lifted value

static int solve(int n, std::vector<int> values) {
  std::vector<int> used(n);
  SegTree tree(n);
  tree.build(1, 0, n, values);
  int limit = 1, passes = 0;
  while (true) {
    bool progress = false;
    int pos_start = 0;
    while (true) {
      const int j = tree.get(1, 0, n, pos_start, n, limit);
      if (j == -1) break;
      used[j] = 1;
      tree.update(1, 0, n, j, j + 1, kLift);
      progress = true;
      ++limit;
      pos_start = j;  // the element at j is now out of reach, so the search may start on it
    }
    if (!progress) break;
    ++passes;
  }
  if (std::find(used.begin(), used.end(), 0) != used.end()) return -1;
  return passes;
}

static int body() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  const int t = ck::read_test_count<int>(kName);
  for (int i = 0; i < t; ++i) {
    const int n = read_n<int>(kName, i + 1, kMaxN);
    // Reserved, not filled, and the reading stops at the first failed read: the pages are
    // touched as the values arrive, so an n that the input does not back costs no more than
    // the input (the tree is built once all values are in).
    std::vector<int> arr;
    arr.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
      int x = 0;
      if (!(std::cin >> x)) break;  // refused below, once the loop has stopped
      if (x < 0) {
        refuse(kName, i + 1, "value " + std::to_string(x) + " at position " + std::to_string(j + 1) + " is below 0");
      }
      arr.push_back(x);
    }
    check_values<int>(kName, i + 1);
    std::cout << solve(n, arr) << '\n';
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
