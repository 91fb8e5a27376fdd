// A typical accepted submission: the plain table over counts. After the first i items, cur[j]
// is the least total with exactly j of them paying their first-kind cost; each item moves the
// table on by one row, two rows kept. O(n^2) time, O(n) memory, 64-bit totals, no vector
// instructions of its own.
#include <algorithm>
#include <iostream>
#include <vector>

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  const long long INF = 4e18;
  int t;
  std::cin >> t;
  while (t--) {
    int n;
    std::cin >> n;
    std::vector<long long> a(2 * n), b(2 * n);
    for (auto& x : a) std::cin >> x;
    for (auto& x : b) std::cin >> x;
    std::vector<long long> cur(n + 1, INF), nxt(n + 1, INF);
    cur[0] = 0;
    for (int i = 0; i < 2 * n; ++i) {
      std::fill(nxt.begin(), nxt.end(), INF);
      for (int j = 0; j <= n; ++j) {
        if (cur[j] == INF) continue;
        nxt[j] = std::min(nxt[j], cur[j] + b[i]);
        if (j < n) nxt[j + 1] = std::min(nxt[j + 1], cur[j] + a[i]);
      }
      std::swap(cur, nxt);
    }
    std::cout << cur[n] << '\n';
  }
}
