// passes_ordered_sets: the number of left-to-right passes needed to collect every element of
// an array, where an element may be collected while its value is at most (collected so far)+1;
// -1 when some element can never be collected.
//
// Instead of replaying the passes it jumps from one collected element straight to the next in
// walking order: `pos[v]` holds the uncollected positions of value v, and `cand` holds, for each
// allowed value, the first of them at or after the current position (wrapping to the start).
// The next element is the first candidate at or after `cur`, or the very first one after a wrap,
// and each wrap starts a new pass. Cost O(n log n) per test, whatever the number of passes.
// The tree nodes come from node pools (no per-node malloc): peak memory is about 96 bytes per
// element, most of it the n + 1 sets of `pos` and their nodes.
//
// Refuses (one line on stderr, exit 1) n < 1, n = 2^31 - 1 (the limit reaches n + 1), values
// outside 0..n, which index `pos`, and input that ends or holds a token other than a 32-bit
// integer where a test needs one.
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
#include "passes_input.h"

// Node pools for the sets of a test. The red-black tree nodes of std::set<int> and of
// std::set<std::pair<int, int>> take 40 bytes each; a pool carves them in order from large
// blocks, keeps freed nodes on a list for reuse, and after each test, when every set is gone,
// starts again at its first block. There is no per-node malloc header, and the nodes of `pos`
// lie in position order.
constexpr std::size_t kSlot = 40;
constexpr std::size_t kBlockSlots = std::size_t{1} << 16;

struct Pool {
  struct Slot {
    alignas(8) unsigned char bytes[kSlot];
  };
  std::vector<std::unique_ptr<Slot[]>> blocks;
  std::size_t next_block = 0;                  // first block not yet carved in this test
  Slot *carve = nullptr, *carve_end = nullptr;  // the unused part of the block being carved
  std::size_t carved = 0;                      // slots carved in this test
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
    ++carved;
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
    carved = 0;
  }
};

static Pool pos_pool, cand_pool;
static std::size_t cand_room = 0;  // slots `cand` may carve from its own pool in this test

// A node of `cand` comes from its own free list, else from its own blocks while they hold fewer
// than `cand_room` nodes, else from a slot that a collected element of `pos` gave back. So
// `cand`, which every step searches, stays in a small dense region that the cache holds, and a
// test never takes more than n + `cand_room` slots.
static void* take_cand() {
  if (!cand_pool.free_list && cand_pool.carved >= cand_room && pos_pool.free_list) return pos_pool.take();
  return cand_pool.take();
}

template <class T, bool kCand>
struct PoolAlloc {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = PoolAlloc<U, kCand>;
  };
  PoolAlloc() = default;
  template <class U>
  PoolAlloc(const PoolAlloc<U, kCand>&) {}
  static constexpr bool kFits = sizeof(T) <= kSlot && alignof(T) <= alignof(Pool::Slot);
  T* allocate(std::size_t k) {
    if constexpr (kFits) {
      if (k == 1) return static_cast<T*>(kCand ? take_cand() : pos_pool.take());
    }
    return std::allocator<T>().allocate(k);
  }
  void deallocate(T* p, std::size_t k) {
    if constexpr (kFits) {
      if (k == 1) return (kCand ? cand_pool : pos_pool).give(p);
    }
    std::allocator<T>().deallocate(p, k);
  }
  template <class U>
  bool operator==(const PoolAlloc<U, kCand>&) const {
    return true;
  }
};

constexpr const char* kName = "passes_ordered_sets";
constexpr int kMaxN = 2147483646;  // `limit` ends at n + 1

using PosSet = std::set<int, std::less<int>, PoolAlloc<int, false>>;
using CandSet = std::set<std::pair<int, int>, std::less<std::pair<int, int>>, PoolAlloc<std::pair<int, int>, true>>;

// The answer for one test whose n values are in `arr`.
static int solve(int n, std::vector<int> arr) {
  std::vector<PosSet> pos(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) pos[arr[i]].insert(pos[arr[i]].end(), i);  // ascending: append
  std::vector<int>().swap(arr);  // the sets hold all that is needed: release the values early
  cand_room = static_cast<std::size_t>(n) / 8;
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
    auto taken = cand.extract(it);     // its node is reused for the renewed candidate of v
    if (p < cur) ++passes;
    if (limit <= n && !pos[limit].empty()) {
      PosSet& pl = pos[limit];
      auto q = pl.lower_bound(p);
      cand.insert({q == pl.end() ? *pl.begin() : *q, limit});
    }
    if (!pv.empty()) {
      taken.value() = {next == pv.end() ? *pv.begin() : *next, v};
      cand.insert(std::move(taken));
    }
    cur = p;
  }
  return limit == n + 1 ? passes : -1;
}

static int body() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  const int t = ck::read_test_count<int>(kName);
  for (int i = 0; i < t; ++i) {
    const int n = read_n<int>(kName, i + 1, kMaxN);
    // Reserved, not filled, and the reading stops at the first failed read: the pages are
    // touched as the values arrive, so an n that the input does not back costs no more than
    // the input (the sets are built once all values are in).
    std::vector<int> arr;
    arr.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
      int x = 0;
      if (!(std::cin >> x)) break;  // refused below, once the loop has stopped
      if (x < 0 || x > n) {
        const std::string where = " at position " + std::to_string(j + 1) + " is outside 0..";
        refuse(kName, i + 1, "value " + std::to_string(x) + where + std::to_string(n));
      }
      arr.push_back(x);
    }
    check_values<int>(kName, i + 1);
    std::cout << solve(n, std::move(arr)) << '\n';
    pos_pool.reset();  // every set of the test is gone
    cand_pool.reset();
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
