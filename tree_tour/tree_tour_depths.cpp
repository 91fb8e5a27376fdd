// tree_tour_depths: for each tree, the fewest edge traversals of a walk that visits every
// vertex, 2(n - 1) - D with D the diameter. Two depth passes `dfs` into the table `dist`, each
// followed by a sort of the (depth, vertex) pairs: the last pair of the first sort names a
// farthest vertex w from vertex 1, the last of the second gives D.
// Cost: O(n log n) time per test for the sorts, linear memory; the tables are program-wide and
// keep their storage from test to test. The recursion nests once per tree level (n - 1 on a
// path), on the 256 MiB stack. 64-bit integers, unsynchronised untied streams, no flush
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

using ll = std::int64_t;

// The neighbour lists of the running test, one after another in one table: the neighbours of
// vertex v are g[at[v]] .. g[at[v + 1] - 1]. Built once all edges are read (see build).
static std::vector<ll> g;
static std::vector<ll> at;
static std::vector<ll> dist(200000);
static ll n;
static ll test;          // the number of the running test, for messages
static TreeCheck check;  // the running pass's budget
// First the edges of the running test as read, (u, v) 0-based, then the (depth, vertex) pairs
// that are sorted: one table for both, so the sorts find their storage in place. The edges are
// read before `g`, `at` and `dist` are reset to n entries, so a count n that the input does not
// back costs only what was read: storage grows with the input, never ahead of it (see grow).
static std::vector<std::pair<ll, ll>> pairs;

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
// despite the tree check: about 37 bytes of stack per level instead of 48 to 64. The check
// reads no list once the budget is broken (see TreeCheck), so the pass unwinds and `pass`
// refuses.
static inline void dfs(ll v, ll p) {
  const ll* it = g.data() + at[v];
  const ll* end = it + check.visit(at[v + 1] - at[v]);
  for (; it != end; ++it) {
    const ll c = *it;
    if (c != p) {
      dist[c] = dist[v] + 1;
      dfs(c, v);
    }
  }
}

// One pass from v; refuses the test unless it kept to the budget of a tree and visited all n
// vertices.
static void pass(ll v) {
  check.start(n);
  dfs(v, -1);
  if (!check.complete()) refuse_not_a_tree(kName, test);
}

// The lists from the edges in `pairs`, by counting: at[v + 2] counts the neighbours of v, the
// running sums make at[v + 1] the start of v's list, and appending each end there moves
// at[v + 1] on to the start of the next list, so that at[v] ends as the start of v's list.
// Each list in input order. Two sequential passes over the edges, 24 bytes per vertex in all
// (a vector per vertex took 24 bytes for itself and about 20 for its storage).
static void build() {
  at.assign(n + 2, 0);
  for (auto [u, v] : pairs) ++at[u + 2], ++at[v + 2];
  for (ll v = 2; v <= n; ++v) at[v] += at[v - 1];
  g.resize(2 * pairs.size());
  for (auto [u, v] : pairs) {
    g[at[u + 1]++] = v;
    g[at[v + 1]++] = u;
  }
}

// Room for more edges in `pairs` when it is full: sixteen times the edges read so far (at least
// 4096), never more than the n pairs the test needs. So storage stays within a fixed factor of
// the input read, room not yet filled is never touched, and few edges are copied on the way:
// 69,632 copies in all on a path of a million vertices, where doubling would make 1,048,575
// and touch as much fresh memory again.
static void grow() {
  const auto room = std::max<std::size_t>(4096, 16 * pairs.size());
  pairs.reserve(std::min(static_cast<std::size_t>(n), room));
}

static void solve() {
  n = 0;
  std::cin >> n;
  if (!std::cin || n < 1) refuse(0, n);
  pairs.clear();
  for (ll i = 1; i < n; ++i) {
    ll u = -1, v = -1;
    std::cin >> u >> v;
    if (u < 1 || u > n) refuse(i, u);
    if (v < 1 || v > n) refuse(i, v);
    if (pairs.size() == pairs.capacity()) grow();
    pairs.emplace_back(u - 1, v - 1);
  }
  if (!std::cin) refuse(n - 1, 0);  // a token beyond 64 bits can read as a vertex in range
  build();
  dist.assign(n, 0);
  pass(0);
  pairs.resize(n);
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
