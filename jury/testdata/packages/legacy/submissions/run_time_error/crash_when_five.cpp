// Aborts on a = 5, wrong on a = 0: a run-time error, and wrong elsewhere, which legacy permits.
#include <cstdlib>
#include <iostream>

int main() {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  if (a == 5) std::abort();
  std::cout << a + b + (a == 0) << '\n';
}
