// The mean, its sum in a header of its own.
#include <cstdio>

#include "sum.h"

int main() {
  int n = 0;
  if (std::scanf("%d", &n) != 1) return 1;
  std::printf("%.4f\n", static_cast<double>(sum_of(n)) / n);
}
