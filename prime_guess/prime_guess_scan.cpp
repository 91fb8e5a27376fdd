// prime_guess_scan: asks for every odd prime p from 3 upwards whether x mod p = 0, which for
// a prime x holds only when x = p, and answers the first p confirmed. 2 is never asked, so
// for x = 2 all 78,497 queries are refused and no answer line is written.
// Cost: the rank of x among the odd primes (1 to 78,497 queries), each candidate tested by
// trial division (at most about 1000 divisions); constant memory.
// Streams keep their default coupling. Tested through the judge by prime_guess_test.
#include <iostream>

#include "big_stack.h"

// Trial division by every d = 3, 4, 5, ... with d * d <= n (n >= 1).
static bool is_prime(int n) {
  if (n == 1) return false;
  if (n == 2 || n == 3) return true;
  if (n % 2 == 0) return false;
  for (int d = 3; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

static int body() {
  for (int i = 3; i <= 999999; ++i) {
    if (!is_prime(i)) continue;
    std::cout << "? " << i << ' ' << 0 << '\n' << std::flush;
    int v = 0;  // a failed read leaves 0, a refusal
    std::cin >> v;
    if (v != 0) {
      std::cout << "! " << i << '\n' << std::flush;
      return 0;
    }
  }
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
