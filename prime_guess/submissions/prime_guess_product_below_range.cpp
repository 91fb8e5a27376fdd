// A typical wrong submission: x mod p for p = 2, 3, ..., 17 only, whose product 510,510 is
// below 10^6. Two numbers up to 10^6 share those residues, c and c + 510,510; it answers the
// smaller one that is prime. Right unless both are prime and x is the larger, as for
// x = 997,001 (486,491 is prime).
#include <cstdio>

bool ask(long long m, long long r) {
  std::printf("? %lld %lld\n", m, r);
  std::fflush(stdout);
  int reply;
  return std::scanf("%d", &reply) == 1 && reply == 1;
}

bool is_prime(long long v) {
  if (v < 2) return false;
  for (long long d = 2; d * d <= v; ++d)
    if (v % d == 0) return false;
  return true;
}

int main() {
  const int mods[] = {2, 3, 5, 7, 11, 13, 17};
  long long x = 0, step = 1;
  for (int p : mods) {
    int r = 0;
    while (r < p - 1 && !ask(p, r)) ++r;
    while (x % p != r) x += step;
    step *= p;
  }
  if (!is_prime(x)) x += step;
  std::printf("! %lld\n", x);
  std::fflush(stdout);
}
