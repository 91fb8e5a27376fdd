// The mean of each test's values, printed with seven decimals.
#include <cstdio>

int main() {
  int t = 0;
  if (std::scanf("%d", &t) != 1) return 1;
  while (t-- > 0) {
    int n = 0;
    if (std::scanf("%d", &n) != 1) return 1;
    long long sum = 0;
    for (int i = 0; i < n; ++i) {
      int a = 0;
      if (std::scanf("%d", &a) != 1) return 1;
      sum += a;
    }
    std::printf("%.7f\n", static_cast<double>(sum) / n);
  }
}
