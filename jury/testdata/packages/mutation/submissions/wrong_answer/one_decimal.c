/* The mean to one decimal: off by up to 0.05, beyond the tolerance. */
#include <stdio.h>

int main(void) {
  int n = 0;
  long long sum = 0;
  if (scanf("%d", &n) != 1) return 1;
  for (int i = 0; i < n; ++i) {
    long long v = 0;
    if (scanf("%lld", &v) != 1) return 1;
    sum += v;
  }
  printf("%.1f\n", (double)sum / n);
  return 0;
}
