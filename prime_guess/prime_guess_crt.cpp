// prime_guess_crt: finds the hidden prime x (2 <= x <= 1,000,000) by learning x mod 595 and
// x mod 1716 and joining them by the Chinese remainder theorem (595 * 1716 = 1,021,020).
// The seven primes dividing a modulus (5, 7, 17 and 2, 3, 11, 13) are asked directly first;
// then every residue coprime to each modulus is asked, to the end of both scans.
// Cost: 871 queries for every prime but those seven (1 to 7); constant memory.
// Streams keep their default coupling. Tested through the judge by prime_guess_test.
#include "big_stack.h"
#include "dialogue.h"

static int a, b;  // x mod 595 and x mod 1716, as confirmed by the scans

static int body() {
  for (int s : {5, 7, 17}) {
    ask(595, s);
    if (reply() != 0) ans(s);
  }
  for (int s : {2, 3, 11, 13}) {
    ask(1716, s);
    if (reply() != 0) ans(s);
  }
  // Both scans run to their end; a later yes overrides an earlier one.
  for (int i = 1; i < 595; ++i) {
    if (gcd(i, 595) != 1) continue;
    ask(595, i);
    if (reply() != 0) a = i;
  }
  for (int i = 1; i < 1716; ++i) {
    if (gcd(i, 1716) != 1) continue;
    ask(1716, i);
    if (reply() != 0) b = i;
  }
  // 595^(phi(1716) - 1) is the inverse of 595 modulo 1716 (it is 199).
  const int inv = bin(595, 479, 1716);
  ans(a + 595 * mul(inv, sub(b, a, 1716), 1716));
}

int main() { return ck::run_with_big_stack(body); }
