// The mean, to six decimals.
#include <cstdio>

int main() {
  long long a = 0, b = 0;
  if (std::scanf("%lld %lld", &a, &b) != 2) return 1;
  std::printf("%.6f\n", (a + b) / 2.0);
}
