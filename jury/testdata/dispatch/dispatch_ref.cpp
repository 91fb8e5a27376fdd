// dispatch_ref: for each test, the sum of its values below its n, by one of two loops chosen
// by the processor: two values a step where it has AVX2, one at a time otherwise. The program
// jury mutate's test mutates: a mutant of the one-at-a-time loop is caught only on a processor
// without AVX2 (emulated), and the lines for a test without values run on no valid input.
#include <iostream>

static int values[16];

static bool wide() { return __builtin_cpu_supports("avx2"); }

// The path with AVX2.
static long long sum_pairs(int n) {
  long long sum = 0;
  int i = 0;
  for (; i + 1 < n; i += 2) sum = sum + (values[i] < n ? values[i] : 0) + (values[i + 1] < n ? values[i + 1] : 0);
  if (i < n && values[i] < n) sum = sum + values[i];
  return sum;
}

// The path without AVX2.
static long long sum_one(int n) {
  long long sum = 0;
  for (int i = 0; i < n; ++i)
    if (values[i] < n) sum = sum + values[i];
  return sum;
}

int main() {
  int t = 0;
  std::cin >> t;
  for (int k = 0; k < t; ++k) {
    int n = 0;
    std::cin >> n;
    if (n < 1) {
      std::cout << 0 << '\n';
      continue;
    }
    for (int i = 0; i < n; ++i) std::cin >> values[i];
    std::cout << (wide() ? sum_pairs(n) : sum_one(n)) << '\n';
  }
  return 0;
}
