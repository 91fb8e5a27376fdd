// The tiny problem's planted programs, one source: TINY_KIND picks how a program behaves on a
// test with n = 8 (right, wrong, slow, crash, hog); on every other test each is right.
#include <cstdio>
#include <cstdlib>
#include <vector>

int main() {
  long long t = 0;
  if (std::scanf("%lld", &t) != 1) return 1;
  for (long long k = 0; k < t; ++k) {
    long long n = 0, sum = 0;
    if (std::scanf("%lld", &n) != 1) return 1;
    for (long long i = 0; i < n; ++i) {
      long long a = 0;
      if (std::scanf("%lld", &a) != 1) return 1;
      sum += a;
    }
    if (n == 8) {
#if TINY_KIND == 1
      sum += 1;
#elif TINY_KIND == 2
      volatile unsigned long long spin = 0;
      for (;;) spin = spin + 1;
#elif TINY_KIND == 3
      std::fflush(stdout);
      std::abort();
#elif TINY_KIND == 4
      std::vector<char> big(std::size_t{1} << 30, 1);
      sum += big[k];
#endif
    }
    std::printf("%lld\n", sum);
  }
  return 0;
}
