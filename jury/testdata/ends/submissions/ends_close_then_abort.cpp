// Closes its output without an answer, then aborts: its own failure, whatever the interactor
// says about the output that ended.
#include <cstdio>
#include <cstdlib>

int main() {
  long long n = 0;
  if (std::scanf("%lld", &n) != 1) return 1;
  std::fclose(stdout);
  std::abort();
}
