// A typical wrong submission: the rule for a permutation generalised to repeated values. In a
// permutation the elements are collected in the order of their values, and a new pass starts
// wherever value v + 1 stands left of value v. Here the elements are ordered by (value,
// position) and every step to the left counts a pass; -1 is decided correctly (the i-th
// smallest value must be at most i). Right on permutations, ascending and descending arrays
// and all-equal values; wrong where an element of a repeated value is collected before a
// smaller one (1 2 1 takes one pass: the order is 1, 2, 1).
#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  int t;
  std::cin >> t;
  while (t--) {
    int n;
    std::cin >> n;
    std::vector<std::pair<int, int>> e(n);
    for (int i = 0; i < n; ++i) {
      std::cin >> e[i].first;
      e[i].second = i;
    }
    std::sort(e.begin(), e.end());
    bool ok = true;
    for (int i = 0; i < n; ++i)
      if (e[i].first > i + 1) ok = false;
    if (!ok) {
      std::cout << -1 << '\n';
      continue;
    }
    int passes = 1;
    for (int i = 1; i < n; ++i)
      if (e[i].second < e[i - 1].second) ++passes;
    std::cout << passes << '\n';
  }
}
