// A wrong answer: -1 for a prime, but n itself (not a divisor below n) otherwise.
#include <cstdio>

int main() {
  int t = 0;
  if (std::scanf("%d", &t) != 1) return 1;
  while (t-- > 0) {
    long long n = 0;
    if (std::scanf("%lld", &n) != 1) return 1;
    long long d = 2;
    while (d * d <= n && n % d != 0) ++d;
    std::printf("%lld\n", d * d <= n ? n : -1);
  }
}
