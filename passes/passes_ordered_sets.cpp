// passes_ordered_sets: the number of left-to-right passes needed to collect every element of
// an array, where an element may be collected while its value is at most (collected so far)+1;
// -1 when some element can never be collected.
//
// Instead of replaying the passes it jumps from one collected element straight to the next in
// walking order: `pos[v]` holds the uncollected positions of value v, and `cand` holds, for each
// allowed value, the first of them at or after the current position (wrapping to the start).
// The next element is the first candidate at or after `cur`, or the very first one after a wrap,
// and each wrap starts a new pass. Cost O(n log n) per test, whatever the number of passes.
// The tree nodes of all sets come from a node pool (no per-node malloc).
//
// Refuses (one line on stderr, exit 1) n < 1 and values outside 0..n, which index `pos`.
// Tested by passes_test and passes_random_test against a literal pass-by-pass oracle.
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "big_stack.h"
#include "refuse.h"

// Node pool for the sets of a test. The red-black tree nodes of std::set<int> and of
// std::set<std::pair<int, int>> take 40 bytes each; the pool carves them in order from large
// blocks, keeps freed nodes on a list for reuse (a node of `cand` mostly takes the place of a
// collected one of `pos`), and after each test, when every set is gone, starts again at its
// first block. There is no per-node malloc header and the nodes of `pos` lie in position order.
constexpr std::size_t kSlot = 40;
constexpr std::size_t kBlockSlots = std::size_t{1} << 16;

struct Pool {
  struct Slot {
    alignas(8) unsigned char bytes[kSlot];
  };
  std::vector<std::unique_ptr<Slot[]>> blocks;
  std::size_t next_block = 0;                  // first block not yet carved in this test
  Slot *carve = nullptr, *carve_end = nullptr;  // the unused part of the block being carved
  void* free_list = nullptr;

  void* take() {
    if (free_list) {
      void* s = free_list;
      free_list = *static_cast<void**>(s);
      return s;
    }
    if (carve == carve_end) {
      if (next_block == blocks.size()) blocks.push_back(std::make_unique_for_overwrite<Slot[]>(kBlockSlots));
      carve = blocks[next_block++].get();
      carve_end = carve + kBlockSlots;
    }
    return carve++;
  }
  void give(void* s) {
    *static_cast<void**>(s) = free_list;
    free_list = s;
  }
  // Every node is free again: the sets of the test are gone.
  void reset() {
    free_list = nullptr;
    next_block = 0;
    carve = carve_end = nullptr;
  }
};

static Pool pool;

template <class T>
struct PoolAlloc {
  using value_type = T;
  PoolAlloc() = default;
  template <class U>
  PoolAlloc(const PoolAlloc<U>&) {}
  static constexpr bool kFits = sizeof(T) <= kSlot && alignof(T) <= alignof(Pool::Slot);
  T* allocate(std::size_t k) {
    if constexpr (kFits) {
      if (k == 1) return static_cast<T*>(pool.take());
    }
    return std::allocator<T>().allocate(k);
  }
  void deallocate(T* p, std::size_t k) {
    if constexpr (kFits) {
      if (k == 1) return pool.give(p);
    }
    std::allocator<T>().deallocate(p, k);
  }
  template <class U>
  bool operator==(const PoolAlloc<U>&) const {
    return true;
  }
};

constexpr const char* kName = "passes_ordered_sets";

using PosSet = std::set<int, std::less<int>, PoolAlloc<int>>;
using CandSet = std::set<std::pair<int, int>, std::less<std::pair<int, int>>, PoolAlloc<std::pair<int, int>>>;


// The answer for one test whose n values are in `arr`.
static int solve(int n, const std::vector<int>& arr) {
  std::vector<PosSet> pos(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) pos[arr[i]].insert(pos[arr[i]].end(), i);  // ascending: append
  if (pos[1].empty()) return -1;

  CandSet cand;
  cand.insert({*pos[1].begin(), 1});
  int limit = 1, cur = 0, passes = 1;
  while (!cand.empty()) {
    auto it = cand.lower_bound({cur, -1});
    if (it == cand.end()) it = cand.begin();  // nothing right of cur: wrap to the start
    const auto [p, v] = *it;
    ++limit;
    PosSet& pv = pos[v];
    auto next = pv.erase(pv.find(p));  // the first position of value v after p
    cand.erase(it);
    if (p < cur) ++passes;
    if (limit <= n && !pos[limit].empty()) {
      PosSet& pl = pos[limit];
      auto q = pl.lower_bound(p);
      cand.insert({q == pl.end() ? *pl.begin() : *q, limit});
    }
    if (!pv.empty()) cand.insert({next == pv.end() ? *pv.begin() : *next, v});
    cur = p;
  }
  return limit == n + 1 ? passes : -1;
}

static int body() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  int t = 0;
  std::cin >> t;
  for (int i = 0; i < t; ++i) {
    const int n = read_n<int>(kName, i + 1);
    std::vector<int> arr(n);
    for (int j = 0; j < n; ++j) {
      std::cin >> arr[j];
      if (arr[j] < 0 || arr[j] > n) {
        const std::string where = " at position " + std::to_string(j + 1) + " is outside 0..";
        refuse(kName, i + 1, "value " + std::to_string(arr[j]) + where + std::to_string(n));
      }
    }
    std::cout << solve(n, arr) << '\n';
    pool.reset();  // every set of the test is gone
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
