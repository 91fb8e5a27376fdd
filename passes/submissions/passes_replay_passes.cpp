// A typical too-slow submission: every pass replayed over the elements not collected yet (kept
// in a list, rebuilt after each pass). The answers are right, but a test needs up to n passes
// and the early passes see almost every element: O(n^2) per test on a descending array.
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
    std::vector<int> rest(n), next;
    for (int i = 0; i < n; ++i) rest[i] = i;
    int k = 0, passes = 0;
    while (!rest.empty()) {
      next.clear();
      for (int i : rest) {
        if (a[i] <= k + 1) {
          ++k;
        } else {
          next.push_back(i);
        }
      }
      if (next.size() == rest.size()) {
        passes = -1;
        break;
      }
      rest.swap(next);
      ++passes;
    }
    std::cout << passes << '\n';
  }
}
