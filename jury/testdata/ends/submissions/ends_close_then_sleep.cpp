// Closes its output without an answer, then sleeps past every limit: too slow, whatever the
// interactor says about the output that ended.
#include <unistd.h>

#include <cstdio>

int main() {
  long long n = 0;
  if (std::scanf("%lld", &n) != 1) return 1;
  std::fclose(stdout);
  for (;;) ::sleep(60);
}
