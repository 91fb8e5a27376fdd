// A typical too-slow submission: every pass replayed over the whole array, O(n) per pass. The
// answers are right, but a test needs up to n passes (a descending array): O(n^2) per test.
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
    std::vector<int> a(n);
    for (int& x : a) std::cin >> x;
    std::vector<char> taken(n, 0);
    int k = 0, passes = 0;
    while (k < n) {
      const int before = k;
      for (int i = 0; i < n; ++i)
        if (!taken[i] && a[i] <= k + 1) {
          taken[i] = 1;
          ++k;
        }
      ++passes;
      if (k == before) {
        passes = -1;
        break;
      }
    }
    std::cout << passes << '\n';
  }
}
