// Never ends.
#include <iostream>

int main() {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  // volatile makes every addition a real memory access, so the loop cannot be optimized away.
  volatile unsigned long long x = 0;
  for (;;) x = x + 1;
}
