// A typical too-slow submission: the residues mod 2, 3, ..., 19 as in the Chinese remainder
// approach, but after every reply it counts the primes up to 10^6 that fit all replies so far,
// testing each number by trial division, to stop as soon as one is left. Each count costs
// about a quarter of a second; x = 2 is found after one question, most x need dozens.
#include <cstdio>
#include <vector>

struct Reply {
  int m, r;
  bool yes;
};
std::vector<Reply> replies;

bool is_prime(int v) {
  if (v < 2) return false;
  for (int d = 2; d * d <= v; ++d)
    if (v % d == 0) return false;
  return true;
}

// The number of primes up to 10^6 that fit every reply; `last` is the largest of them.
int fitting(int& last) {
  int count = 0;
  for (int y = 2; y <= 1000000; ++y) {
    if (!is_prime(y)) continue;
    bool fits = true;
    for (const Reply& q : replies)
      if ((y % q.m == q.r) != q.yes) fits = false;
    if (fits) {
      ++count;
      last = y;
    }
  }
  return count;
}

int main() {
  const int mods[] = {2, 3, 5, 7, 11, 13, 17, 19};
  int x = 0;
  for (int p : mods) {
    for (int r = 0; r < p - 1; ++r) {
      std::printf("? %d %d\n", p, r);
      std::fflush(stdout);
      int reply = 0;
      if (std::scanf("%d", &reply) != 1) return 0;
      replies.push_back({p, r, reply == 1});
      if (fitting(x) == 1) {
        std::printf("! %d\n", x);
        std::fflush(stdout);
        return 0;
      }
      if (reply == 1) break;
    }
  }
  fitting(x);
  std::printf("! %d\n", x);
  std::fflush(stdout);
}
