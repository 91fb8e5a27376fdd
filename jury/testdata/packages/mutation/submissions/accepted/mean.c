/* The mean of the values, to two decimals: within the tolerance of 0.01. */
#include <stdio.h>

int main(void) {
  int n = 0;
  long long sum = 0;
  if (scanf("%d", &n) != 1) return 1;
  if (n <= 0) {
    printf("0\n");
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    long long v = 0;
    if (scanf("%lld", &v) != 1) return 1;
    sum += v;
  }
  fprintf(stderr, "read %d values\n", n);
  printf("%.*f\n", 2, (double)sum / n);
  return 0;
}
