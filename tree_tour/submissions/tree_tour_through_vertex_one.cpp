// A typical wrong submission: the longest path is taken to pass through vertex 1, as the two
// deepest branches below it (the subtrees of two different neighbours). Right when a longest
// path runs through vertex 1, as on a spider centred there or a path with vertex 1 anywhere on
// it; wrong otherwise. One breadth-first search, O(n).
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
    // dist from vertex 1, and the neighbour of vertex 1 each vertex hangs below
    std::vector<int> dist(n + 1, -1), branch(n + 1, 0), queue{1};
    dist[1] = 0;
    for (std::size_t h = 0; h < queue.size(); ++h) {
      const int v = queue[h];
      for (int u : adj[v])
        if (dist[u] < 0) {
          dist[u] = dist[v] + 1;
          branch[u] = v == 1 ? u : branch[v];
          queue.push_back(u);
        }
    }
    std::vector<int> deepest(n + 1, 0);
    for (int v = 2; v <= n; ++v)
      if (dist[v] > deepest[branch[v]]) deepest[branch[v]] = dist[v];
    int first = 0, second = 0;
    for (int u : adj[1]) {
      if (deepest[u] > first) {
        second = first;
        first = deepest[u];
      } else if (deepest[u] > second) {
        second = deepest[u];
      }
    }
    std::cout << 2LL * (n - 1) - (first + second) << '\n';
  }
}
