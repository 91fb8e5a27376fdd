// A typical accepted submission: the walk itself, over a std::set of the positions that can be
// collected now. After collecting at position p the walk goes on at the next position after p
// in the set, or wraps to its first one, which starts a new pass; each collection makes the
// elements of value k + 1 collectable. The set running empty early means -1.
// O(n log n) per test.
#include <iostream>
#include <set>
#include <vector>

int main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  int t;
  std::cin >> t;
  while (t--) {
    int n;
    std::cin >> n;
    std::vector<std::vector<int>> at(n + 2);
    for (int i = 0; i < n; ++i) {
      int a;
      std::cin >> a;
      at[a].push_back(i);
    }
    std::set<int> ready(at[1].begin(), at[1].end());
    int k = 0, passes = 1, cur = 0;
    while (!ready.empty()) {
      auto it = ready.lower_bound(cur);
      if (it == ready.end()) {
        ++passes;
        it = ready.begin();
      }
      cur = *it;
      ready.erase(it);
      ++k;
      if (k + 1 <= n) ready.insert(at[k + 1].begin(), at[k + 1].end());
    }
    std::cout << (k == n ? passes : -1) << '\n';
  }
}
