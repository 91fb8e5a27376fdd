// A typical accepted submission: one recursive depth-first search from vertex 1 that returns
// each subtree's height and keeps the longest path seen, the sum of the two greatest child
// heights plus two at every vertex. The answer is 2(n - 1) minus that longest path. The
// recursion nests as deep as the tree (299,999 levels for a path), which the stated stack
// holds; an 8 MiB stack does not.
#include <algorithm>
#include <iostream>
#include <vector>

std::vector<std::vector<int>> adj;
int best;

int height(int v, int parent) {
  int first = 0, second = 0;  // the two greatest of (child height + 1)
  for (int u : adj[v]) {
    if (u == parent) continue;
    const int h = height(u, v) + 1;
    if (h > first) {
      second = first;
      first = h;
    } else if (h > second) {
      second = h;
    }
  }
  best = std::max(best, first + second);
  return first;
}

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  int t;
  std::cin >> t;
  while (t--) {
    int n;
    std::cin >> n;
    adj.assign(n + 1, {});
    for (int i = 0; i < n - 1; ++i) {
      int u, v;
      std::cin >> u >> v;
      adj[u].push_back(v);
      adj[v].push_back(u);
    }
    best = 0;
    height(1, 0);
    std::cout << 2LL * (n - 1) - best << '\n';
  }
}
