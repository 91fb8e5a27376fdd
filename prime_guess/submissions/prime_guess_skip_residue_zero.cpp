// A typical wrong submission: the residues mod p = 2, 3, ..., 19 as in the Chinese remainder
// approach, but residue 0 is never asked ("x is prime, so p does not divide it"): it asks
// r = 1, ..., p - 2 and takes p - 1 when every reply is no. Wrong for x = p itself, the primes
// 2 to 19 (for x = 2 it asks nothing about 2 and takes x odd).
#include <cstdio>

bool ask(long long m, long long r) {
  std::printf("? %lld %lld\n", m, r);
  std::fflush(stdout);
  int reply;
  return std::scanf("%d", &reply) == 1 && reply == 1;
}

int main() {
  const int mods[] = {2, 3, 5, 7, 11, 13, 17, 19};
  long long x = 0, step = 1;
  for (int p : mods) {
    int r = 1;
    while (r < p - 1 && !ask(p, r)) ++r;
    while (x % p != r) x += step;
    step *= p;
  }
  std::printf("! %lld\n", x);
  std::fflush(stdout);
}
