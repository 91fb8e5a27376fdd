// A typical wrong submission: the walk is taken to start at vertex 1, so it saves only the
// greatest distance from vertex 1: 2(n - 1) minus the depth of the deepest vertex. Wrong
// whenever no longest path ends at vertex 1. One breadth-first search, O(n).
#include <algorithm>
#include <iostream>
#include <vector>

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  int t;
  std::cin >> t;
  while (t--) {
    int n;
    std::cin >> n;
    std::vector<std::vector<int>> adj(n + 1);
    for (int i = 0; i < n - 1; ++i) {
      int u, v;
      std::cin >> u >> v;
      adj[u].push_back(v);
      adj[v].push_back(u);
    }
    std::vector<int> dist(n + 1, -1), queue{1};
    dist[1] = 0;
    for (std::size_t h = 0; h < queue.size(); ++h)
      for (int u : adj[queue[h]])
        if (dist[u] < 0) {
          dist[u] = dist[queue[h]] + 1;
          queue.push_back(u);
        }
    std::cout << 2LL * (n - 1) - *std::max_element(dist.begin(), dist.end()) << '\n';
  }
}
