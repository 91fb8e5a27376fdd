// A typical wrong submission: the n items with the least first-kind cost pay it and the others
// pay their second-kind cost; the order should be by a_i - b_i. Right when that difference is
// the same for every item, or orders the items the same way; wrong on most random costs.
#include <algorithm>
#include <iostream>
#include <numeric>
#include <vector>

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  int t;
  std::cin >> t;
  while (t--) {
    int n;
    std::cin >> n;
    std::vector<long long> a(2 * n), b(2 * n);
    for (auto& x : a) std::cin >> x;
    for (auto& x : b) std::cin >> x;
    std::vector<int> order(2 * n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int i, int j) { return a[i] < a[j]; });
    long long total = 0;
    for (int k = 0; k < 2 * n; ++k) total += k < n ? a[order[k]] : b[order[k]];
    std::cout << total << '\n';
  }
}
