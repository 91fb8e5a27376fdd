// Asks about 1 again and again, one question beyond the limit: the interactor rejects it and
// closes the program's input; the program reads the end of its input and exits with status 1.
#include <cstdio>

int main() {
  long long n = 0;
  if (std::scanf("%lld", &n) != 1) return 1;
  for (;;) {
    std::printf("? 1\n");
    std::fflush(stdout);
    int yes = 0;
    if (std::scanf("%d", &yes) != 1) return 1;
  }
}
