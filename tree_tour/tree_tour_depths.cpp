// tree_tour_depths: for each tree, the fewest edge traversals of a walk that visits every
// vertex, 2(n - 1) - D with D the diameter. Two depth passes `dfs` into the table `dist`, each
// followed by a sort of the (depth, vertex) pairs: the last pair of the first sort names a
// farthest vertex w from vertex 1, the last of the second gives D.
// Cost: O(n log n) time per test for the sorts, linear memory; `g` and `dist` are program-wide
// and keep their storage from test to test. The recursion nests once per tree level (n - 1
// on a path), on the 256 MiB stack. 64-bit integers, unsynchronised untied streams, no flush
// per line. Edges that do not form a tree are refused during the passes (see TreeCheck), as
// are failed reads and vertex numbers outside 1..n; a count n whose tables cannot be had ends
// the run as out of memory. Tested by tree_tour_test, measured by tree_tour_perftest.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

#include "big_stack.h"
#include "tree_tour_input.h"
#include "list_pool.h"

using ll = std::int64_t;
using List = std::vector<ll, list_pool::allocator<ll>>;

static std::vector<List> g;
static std::vector<ll> dist(200000);
static ll n;
static ll test;          // the number of the running test, for messages
static TreeCheck check;  // the running pass's budget
// The ends of the running test's edges as read (0-based, two per edge). The edges are read
// before `g` and `dist` are reset to n entries, so a count n that the input does not back
// costs only what was read: storage grows with the input, never ahead of it.
static std::vector<ll> ends;

constexpr const char* kName = "tree_tour_depths";

// Ends the run on a failed read, a vertex count below 1 or a vertex number outside 1..n:
// earlier answers are flushed, then one line on stderr and exit status 1.
[[noreturn]] static void refuse(ll edge, ll value) {
  refuse_input(kName, 64, test, edge, value, n);
}

// Writes into dist the depth of every vertex below v (entered from p), counted from dist[v].
// The frame holds scalars and plain pointers only, so it stays small in every build: a path of
// a million vertices nests a million frames.
// Declared inline, which lets the compiler fold a few levels of the recursion into one frame
// despite the tree check: about 40 bytes of stack per level instead of 80. The check reads no
// list once the budget is broken (see TreeCheck), so the pass unwinds and `pass` refuses.
static inline void dfs(ll v, ll p) {
  for (const ll *it = g[v].data(), *end = it + check.visit(g[v].size()); it != end; ++it) {
    if (*it == p) continue;
    dist[*it] = dist[v] + 1;
    dfs(*it, v);
  }
}

// One pass from v; refuses the test unless it kept to the budget of a tree and visited all n
// vertices.
static void pass(ll v) {
  check.start(n);
  dfs(v, -1);
  if (!check.complete()) refuse_not_a_tree(kName, test);
}

// Exactly n empty lists; the lists kept keep their storage.
static void reset_g() {
  const auto size = static_cast<std::size_t>(n);
  if (g.capacity() >= size) {
    g.resize(std::min(g.size(), size));
    for (auto& list : g) list.clear();
    g.resize(size);
  } else {
    g = std::vector<List>(size);
  }
}

static void solve() {
  n = 0;
  std::cin >> n;
  if (!std::cin || n < 1) refuse(0, n);
  ends.clear();
  for (ll i = 1; i < n; ++i) {
    ll u = -1, v = -1;
    std::cin >> u >> v;
    if (u < 1 || u > n) refuse(i, u);
    if (v < 1 || v > n) refuse(i, v);
    ends.push_back(u - 1);
    ends.push_back(v - 1);
  }
  if (!std::cin) refuse(n - 1, 0);  // a token beyond 64 bits can read as a vertex in range
  reset_g();
  dist.assign(n, 0);
  // Each edge is appended in input order, u's list first; the lists of the edge after next are
  // fetched meanwhile, since they lie anywhere in memory.
  const std::size_t count = ends.size();
  for (std::size_t k = 0; k < count; k += 2) {
    if (k + 5 < count) {
      __builtin_prefetch(&g[ends[k + 4]]);
      __builtin_prefetch(&g[ends[k + 5]]);
    }
    g[ends[k]].push_back(ends[k + 1]);
    g[ends[k + 1]].push_back(ends[k]);
  }
  pass(0);
  std::vector<std::pair<ll, ll>> pairs(n);
  for (ll i = 0; i < n; ++i) pairs[i] = {dist[i], i};
  std::sort(pairs.begin(), pairs.end());
  ll w = pairs.back().second;
  dist.assign(n, 0);
  pass(w);
  for (ll i = 0; i < n; ++i) pairs[i] = {dist[i], i};
  std::sort(pairs.begin(), pairs.end());
  ll d = pairs.back().first;
  std::cout << 2 * n - 2 - d << '\n';
}

static int body() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  ll t = ck::read_test_count<ll>(kName);
  for (test = 1; t > 0; ++test, --t) solve();
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
