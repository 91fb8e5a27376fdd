// The mean rounded down to a whole number: half off on an odd sum.
#include <cstdio>

int main() {
  long long a = 0, b = 0;
  if (std::scanf("%lld %lld", &a, &b) != 2) return 1;
  std::printf("%lld\n", (a + b) / 2);
}
