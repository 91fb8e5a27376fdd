// A typical wrong submission: the right greedy (every item pays its second-kind cost, and the
// n items with the least a_i - b_i switch to their first-kind one), but the total is kept in a
// 32-bit int. It wraps as soon as the least total leaves -2^31..2^31-1, which 2n costs of up
// to 10^9 reach from n = 2 on. The wrap is spelt out with unsigned arithmetic, as the machine
// does it, so the program itself has no undefined behaviour.
#include <algorithm>
#include <cstdint>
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
    std::vector<long long> a(2 * n), b(2 * n), d(2 * n);
    for (auto& x : a) std::cin >> x;
    for (auto& x : b) std::cin >> x;
    std::int32_t total = 0;
    const auto add = [&](long long v) { total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) + static_cast<std::uint32_t>(v)); };
    for (int i = 0; i < 2 * n; ++i) {
      add(b[i]);
      d[i] = a[i] - b[i];
    }
    std::sort(d.begin(), d.end());
    for (int i = 0; i < n; ++i) add(d[i]);
    std::cout << total << '\n';
  }
}
