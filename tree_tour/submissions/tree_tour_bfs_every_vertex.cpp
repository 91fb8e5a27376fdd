// A typical too-slow submission: the longest path found by a breadth-first search from every
// vertex, keeping the greatest distance seen. Right, but O(n^2) per test: fine for the small
// trees, far too slow for a tree of 300,000 vertices.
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
    int longest = 0;
    std::vector<int> dist(n + 1), queue;
    queue.reserve(n);
    for (int s = 1; s <= n; ++s) {
      std::fill(dist.begin(), dist.end(), -1);
      queue.assign(1, s);
      dist[s] = 0;
      for (std::size_t h = 0; h < queue.size(); ++h)
        for (int u : adj[queue[h]])
          if (dist[u] < 0) {
            dist[u] = dist[queue[h]] + 1;
            longest = std::max(longest, dist[u]);
            queue.push_back(u);
          }
    }
    std::cout << 2LL * (n - 1) - longest << '\n';
  }
}
