// A typical submission over the memory limit: the table over counts kept whole, one row per
// item, (2n + 1) x (n + 1) 64-bit entries. Right, and fast enough, but n = 15,000 needs
// 3.6 GB: past n of about 8,000 the rows no longer fit 1024 MiB and the allocation fails.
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
    std::vector<std::vector<long long>> dp(2 * n + 1, std::vector<long long>(n + 1, INF));
    dp[0][0] = 0;
    for (int i = 0; i < 2 * n; ++i)
      for (int j = 0; j <= n; ++j) {
        if (dp[i][j] == INF) continue;
        dp[i + 1][j] = std::min(dp[i + 1][j], dp[i][j] + b[i]);
        if (j < n) dp[i + 1][j + 1] = std::min(dp[i + 1][j + 1], dp[i][j] + a[i]);
      }
    std::cout << dp[2 * n][n] << '\n';
  }
}
