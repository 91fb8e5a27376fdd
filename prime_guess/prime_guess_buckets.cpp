// prime_guess_buckets: finds the hidden prime x by learning x mod 547 (residues 0, 1, 2, ...
// in turn), then testing the primes of that residue class in ascending order for equality
// with x, each with modulus 1,009,997: a modulus above every x, so x mod P = d only for x = d.
// Both moduli come from the sieved prime list (its entry 100 and its last entry).
// Cost: 2 to 694 queries over the primes up to 1,000,000; about 4 MB for the sieve table.
// Streams unsynchronised and untied. Tested through the judge by prime_guess_test.
#include <iostream>
#include <vector>

#include "big_stack.h"

constexpr int N = 1010000;
static int erat[N];  // after the sieve, 0 for a prime and 1 for a composite (from 2 on)

static void solve() {
  for (int i = 2; i * i < N; ++i)
    if (erat[i] == 0)
      for (int j = i * i; j < N; j += i) erat[j] = 1;
  std::vector<int> primes;
  for (int i = 2; i < N; ++i)
    if (erat[i] == 0) primes.push_back(i);
  const int m = primes[100];     // 547
  const int P = primes.back();   // 1,009,997
  int r = 0;                     // stays 0 when every residue is refused
  for (int t = 0; t < m; ++t) {
    std::cout << "? " << m << ' ' << t << '\n' << std::flush;
    int v = 0;
    std::cin >> v;
    if (v != 0) {
      r = t;
      break;
    }
  }
  for (int d : primes) {
    if (d % m != r) continue;
    std::cout << "? " << P << ' ' << d << '\n' << std::flush;
    int v = 0;
    std::cin >> v;
    if (v != 0) {
      std::cout << "! " << d << '\n' << std::flush;
      return;
    }
  }
}

static int body() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  solve();
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
