// tree_tour_farthest: for each tree, the fewest edge traversals of a walk that visits every
// vertex, 2(n - 1) - D with D the diameter. Two sweeps of the recursive `farthest`: the one
// from vertex 1 finds a farthest vertex w (the largest index among the farthest), the one
// from w finds D.
// Cost: linear time and memory per test; the recursion nests once per tree level (n - 1 on a
// path), on the 256 MiB stack. 32-bit integers (the answer line is computed in 64 bits, so
// that 2n - 2 cannot overflow), default stream coupling, a flush after every answer line.
// Edges that do not form a tree are refused during the sweeps (see TreeCheck), as are failed
// reads and vertex numbers outside 1..n. Tested by tree_tour_test, measured by
// tree_tour_perftest.
#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

#include "big_stack.h"
#include "tree_tour_input.h"
#include "list_pool.h"

using List = std::vector<int, list_pool::allocator<int>>;
using Lists = std::vector<List>;

constexpr const char* kName = "tree_tour_farthest";
static TreeCheck check;  // the running sweep's budget
// The ends of the running test's edges as read (0-based, two per edge). The edges are read
// before any list is made, so a count n that the input does not back costs only what was read:
// storage grows with the input, never ahead of it.
static std::vector<int> ends;
static long test = 0;    // the number of the running test, for messages

// Ends the run on a failed read, a vertex count below 1 or a vertex number outside 1..n:
// one line on stderr, exit status 1. Earlier answers are already flushed.
[[noreturn]] static void refuse(long edge, int value, int n) { refuse_input(kName, 32, test, edge, value, n); }

// The greatest (distance, vertex) pair over the vertices reachable from v without stepping
// onto p, v itself at distance 0. The best pair so far is (bd, bx); a candidate replaces it
// only when strictly greater: farther, or as far with a larger index.
// The frame holds scalars and plain pointers only, so it stays small in every build: a path of
// a million vertices nests a million frames.
// Declared inline, which lets the compiler fold a few levels of the recursion into one frame
// despite the tree check: about 40 bytes of stack per level instead of 80. The check reads no
// list once the budget is broken (see TreeCheck), so the traversal unwinds and `sweep` refuses.
static inline std::pair<int, int> farthest(const Lists& adj, int v, int p) {
  int bd = 0, bx = v;
  for (const int *it = adj[v].data(), *end = it + check.visit(adj[v].size()); it != end; ++it) {
    if (*it == p) continue;
    const std::pair<int, int> r = farthest(adj, *it, v);
    const int d = r.first + 1;
    if (bd < d || (bd == d && bx < r.second)) bd = d, bx = r.second;
  }
  return {bd, bx};
}

// One sweep from v; refuses the test unless it kept to the budget of a tree and visited all n
// vertices.
static std::pair<int, int> sweep(const Lists& adj, int v, int n) {
  check.start(n);
  const std::pair<int, int> r = farthest(adj, v, -1);
  if (!check.complete()) refuse_not_a_tree(kName, test);
  return r;
}

static void solve() {
  int n = 0;
  std::cin >> n;
  if (!std::cin || n < 1) refuse(0, n, 0);
  ends.clear();
  for (int i = 1; i < n; ++i) {
    int u = -1, v = -1;
    std::cin >> u >> v;
    if (u < 1 || u > n) refuse(i, u, n);
    if (v < 1 || v > n) refuse(i, v, n);
    ends.push_back(u - 1);
    ends.push_back(v - 1);
  }
  if (!std::cin) refuse(n - 1, 0, n);  // a token beyond 32 bits can read as a vertex in range
  Lists adj(n);
  // Each edge is appended in input order, u's list first; the lists of the edge after next are
  // fetched meanwhile, since they lie anywhere in memory.
  const std::size_t count = ends.size();
  for (std::size_t k = 0; k < count; k += 2) {
    if (k + 5 < count) {
      __builtin_prefetch(&adj[ends[k + 4]]);
      __builtin_prefetch(&adj[ends[k + 5]]);
    }
    adj[ends[k]].push_back(ends[k + 1]);
    adj[ends[k + 1]].push_back(ends[k]);
  }
  int w = sweep(adj, 0, n).second;
  int d = sweep(adj, w, n).first;
  std::cout << 2 * static_cast<long long>(n) - 2 - d << '\n' << std::flush;
}

static int body() {
  const int t = ck::read_test_count<int>(kName);
  // The count runs down to 0; a negative count wraps as 32-bit arithmetic does (held unsigned,
  // so the wrap is defined) and the tests go on until the input runs out, which is refused.
  for (unsigned left = static_cast<unsigned>(t); left != 0; --left) {
    ++test;
    solve();
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
