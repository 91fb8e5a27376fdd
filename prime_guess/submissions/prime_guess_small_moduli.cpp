// A typical accepted submission: x mod p for the primes p = 2, 3, ..., 19, whose product
// 9,699,690 exceeds 10^6, so the residues fix x (Chinese remainder theorem). For each p it
// asks r = 0, 1, ..., p - 2 until a yes; no yes means r = p - 1. At most 69 questions.
#include <cstdio>

bool ask(long long m, long long r) {
  std::printf("? %lld %lld\n", m, r);
  std::fflush(stdout);
  int reply;
  return std::scanf("%d", &reply) == 1 && reply == 1;
}

int main() {
  const int mods[] = {2, 3, 5, 7, 11, 13, 17, 19};
  long long x = 0, step = 1;  // x mod step is known so far
  for (int p : mods) {
    int r = 0;
    while (r < p - 1 && !ask(p, r)) ++r;
    while (x % p != r) x += step;
    step *= p;
  }
  std::printf("! %lld\n", x);
  std::fflush(stdout);
}
