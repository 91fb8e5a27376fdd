// Uses the package's include/cpp/sum_io.h, copied in beside it.
#include <cstdio>

#include "sum_io.h"

int main() {
  long long a, b;
  if (!read_two(a, b)) return 1;
  std::printf("%lld\n", a + b);
}
