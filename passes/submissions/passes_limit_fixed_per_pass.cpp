// A typical wrong submission: the limit k + 1 is taken as fixed for a whole pass, so a pass
// collects every remaining element of value at most the limit at its start, wherever it stands.
// Positions then no longer matter: the values are sorted and each pass takes the next run of
// them. Wrong whenever an element becomes collectable later in the pass that made it so
// (1 2 3 takes one pass, not three). O(n log n) per test.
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
    std::vector<int> a(n);
    for (int& x : a) std::cin >> x;
    std::sort(a.begin(), a.end());
    int k = 0, passes = 0, i = 0;
    while (i < n) {
      const int limit = k + 1;
      int j = i;
      while (j < n && a[j] <= limit) ++j;
      if (j == i) {
        passes = -1;
        break;
      }
      k += j - i;
      i = j;
      ++passes;
    }
    std::cout << passes << '\n';
  }
}
