// The dialogue routines of the two residue programs (prime_guess_crt, prime_guess_crt_thousand):
// the query line, the reply, the answer line, and the small modular arithmetic that joins two
// residues by the Chinese remainder theorem. Everything is on 32-bit signed integers; the callers keep every
// product below 2^31 (the largest is 1715 * 1715).
// Tested through the judge by prime_guess_test.
#pragma once

#include <cstdlib>
#include <iostream>

// Greatest common divisor by Euclid's method.
inline int gcd(int a, int b) {
  while (b != 0) {
    const int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Writes the query "is x mod m equal to r?" and flushes; the caller reads the reply.
inline void ask(int m, int r) { std::cout << "? " << m << ' ' << r << '\n' << std::flush; }

// Reads the judge's reply as a 32-bit integer. A failed read (end of input, no number)
// leaves 0, a refusal, so the caller's plan of queries runs on to its end.
inline int reply() {
  int v = 0;
  std::cin >> v;
  return v;
}

// Writes the answer line, flushes and ends the process with status 0. Never returns.
[[noreturn]] inline void ans(int x) {
  std::cout << "! " << x << '\n' << std::flush;
  std::exit(0);
}

// (a * b) mod m.
inline int mul(int a, int b, int m) { return a * b % m; }

// a to the power n, modulo m, by halving the exponent.
inline int bin(int a, int n, int m) {
  if (n == 0) return 1;
  if (n % 2 == 1) return a * bin(a, n - 1, m) % m;
  return bin(a * a % m, n / 2, m);
}

// a - b, plus m when negative: (a - b) mod m for 0 <= a, b < m.
inline int sub(int a, int b, int m) {
  const int d = a - b;
  return d < 0 ? d + m : d;
}
