// A typical wrong submission: every number k = 2, 3, ... in turn, asked as "is x mod k = 0?";
// the first yes is k = x, since x is prime. Right answers, but x - 1 questions: every x above
// 1001 goes over the limit of 1000.
#include <cstdio>

int main() {
  for (long long k = 2;; ++k) {
    std::printf("? %lld 0\n", k);
    std::fflush(stdout);
    int reply;
    if (std::scanf("%d", &reply) != 1) return 0;
    if (reply == 1) {
      std::printf("! %lld\n", k);
      std::fflush(stdout);
      return 0;
    }
  }
}
