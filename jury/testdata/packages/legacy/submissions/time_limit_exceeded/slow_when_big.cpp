// Never ends on a = 1000, one too many on a = 1: too slow, and wrong, which legacy permits here.
#include <iostream>

int main() {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  volatile unsigned long long x = 0;
  while (a == 1000) x = x + 1;
  std::cout << a + b + (a == 1) << '\n';
}
