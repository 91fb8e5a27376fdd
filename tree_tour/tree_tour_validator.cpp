// tree_tour_validator: the strict validator of a tree-tour test file.
//
//   tree_tour_validator [--coverage] < case.in
//
// The file is the test count t on its own line, then per test a line with n and n - 1 lines
// "u v", every line ended by a line feed and nothing after the last test. Besides the bounds
// (vertex numbers against the n of their own test, the running sum of n against sum_n_max),
// the edges must form a tree: no loop, and no edge joining two vertices already connected,
// found by union-find; n - 1 edges without a cycle connect all n vertices. An edge that
// closes a cycle is named as a repeat when it joins the same two vertices as an earlier one.
// Exit 42: valid; 43: invalid, with one line on stderr naming the test, the line, the token
// and the rule. With --coverage a valid file also prints, per bound, whether its minimum and
// its maximum were reached.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tree_tour_limits.h"
#include "validate.h"

namespace {

std::vector<int> up;    // union-find parent of each vertex 1..n of the current test
std::vector<int> weight;  // component sizes at the roots
std::vector<std::pair<int, int>> edges;  // the current test's edges, to name a repeat

int root(int v) {
  while (up[v] != v) v = up[v] = up[up[v]];
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr validate::TestCounts counts{limits::t_min,  limits::t_max,     limits::n_min,
                                        limits::n_max,  limits::sum_n_min, limits::sum_n_max};
  const auto test = [](validate::Reader& in, validate::Coverage& cov, long long n) {
    up.resize(n + 1);
    weight.assign(n + 1, 1);
    for (int v = 0; v <= n; ++v) up[v] = v;
    edges.clear();
    bool low = false, high = false;
    for (long long e = 1; e < n; ++e) {
      const std::string edge = "edge " + std::to_string(e);
      const auto u = static_cast<int>(in.integer(edge + " u", limits::vertex_min, n, "vertex_min", "the n of this test"));
      in.space();
      const auto v = static_cast<int>(in.integer(edge + " v", limits::vertex_min, n, "vertex_min", "the n of this test"));
      if (u == v) in.fail(edge + " joins vertex " + std::to_string(u) + " to itself");
      int a = root(u), b = root(v);
      if (a == b) {
        for (std::size_t k = 0; k < edges.size(); ++k)
          if (edges[k] == std::pair{std::min(u, v), std::max(u, v)})
            in.fail(edge + " repeats edge " + std::to_string(k + 1) + " (" + std::to_string(u) + " " +
                    std::to_string(v) + ")");
        in.fail(edge + " closes a cycle: " + std::to_string(u) + " and " + std::to_string(v) +
                " are already connected");
      }
      if (weight[a] < weight[b]) std::swap(a, b);
      up[b] = a;
      weight[a] += weight[b];
      edges.emplace_back(std::min(u, v), std::max(u, v));
      in.eol();
      low = low || u == limits::vertex_min || v == limits::vertex_min;
      high = high || u == n || v == n;
    }
    cov.see("vertex", low, high);
  };
  return validate::multi_test(argc, argv, counts, "vertex", test);
}
