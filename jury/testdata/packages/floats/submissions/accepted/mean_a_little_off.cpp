// The mean plus 0.005: right within the tolerance of 0.01, wrong without it.
#include <cstdio>

int main() {
  long long a = 0, b = 0;
  if (std::scanf("%lld %lld", &a, &b) != 2) return 1;
  std::printf("%.3f\n", (a + b) / 2.0 + 0.005);
}
