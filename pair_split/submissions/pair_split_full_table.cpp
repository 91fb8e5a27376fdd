// A typical submission over the memory limit: the table over counts kept whole, one row per
// item, (2n + 1) x (n + 1) 64-bit entries in one flat vector. Right, and fast enough, but
// n = 15,000 needs 3.6 GB: past n of about 8,000 the table no longer fits 1024 MiB and its
// allocation fails at once.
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
    const long long w = n + 1;
    std::vector<long long> dp((2 * n + 1) * w, INF);
    dp[0] = 0;
    for (int i = 0; i < 2 * n; ++i)
      for (int j = 0; j <= n; ++j) {
        const long long cur = dp[i * w + j];
        if (cur == INF) continue;
        dp[(i + 1) * w + j] = std::min(dp[(i + 1) * w + j], cur + b[i]);
        if (j < n) dp[(i + 1) * w + j + 1] = std::min(dp[(i + 1) * w + j + 1], cur + a[i]);
      }
    std::cout << dp[2 * n * w + n] << '\n';
  }
}
