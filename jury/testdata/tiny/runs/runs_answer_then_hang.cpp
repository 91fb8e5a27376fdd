// One of the runs that the matrix and the package check must judge alike (runs.yaml beside the
// tiny problem): it writes the right answers, then waits without end.
#include <unistd.h>

#include <cstdio>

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
    std::printf("%lld\n", sum);
  }
  std::fflush(stdout);
  for (;;) pause();
}
