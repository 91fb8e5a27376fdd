// ends_bisect: the reference, a bisection of 1..n: at most 7 questions for n up to 100.
#include <cstdio>

int main() {
  long long n = 0;
  if (std::scanf("%lld", &n) != 1) return 1;
  long long lo = 1, hi = n;
  while (lo < hi) {
    const long long m = lo + (hi - lo) / 2;
    std::printf("? %lld\n", m);
    std::fflush(stdout);
    int yes = 0;
    if (std::scanf("%d", &yes) != 1) return 1;
    if (yes == 1) {
      hi = m;
    } else {
      lo = m + 1;
    }
  }
  std::printf("! %lld\n", lo);
  std::fflush(stdout);
}
