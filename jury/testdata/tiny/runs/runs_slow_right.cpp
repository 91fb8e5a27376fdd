// One of the runs that the matrix and the package check must judge alike (runs.yaml beside the
// tiny problem): it spends about 0.6 s of CPU time, twice the limit, then writes the right answers.
#include <ctime>
#include <cstdio>

int main() {
  volatile unsigned long spin = 0;
  while (static_cast<double>(std::clock()) / CLOCKS_PER_SEC < 0.6) spin = spin + 1;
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
}
