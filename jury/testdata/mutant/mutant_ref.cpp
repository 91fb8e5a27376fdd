// mutant_ref: for each test, the sum of its values below its n. The program jury mutate's test
// mutates: every mutant but one (a < n becoming a <= n) changes what a test of the problem
// shows, or nothing any valid input can show.
#include <iostream>

#include "big_stack.h"

static int body() {
  int t = 0;
  std::cin >> t;
  for (int k = 0; k < t; ++k) {
    int n = 0;
    std::cin >> n;
    long long sum = 0;
    for (int i = 0; i < n; ++i) {
      int a = 0;
      std::cin >> a;
      if (a < n) sum += a;
    }
    std::cout << sum << '\n';
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
