// Right, except that it never ends on a = 1000.
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  volatile unsigned long long x = 0;
  while (a == 1000) x = x + 1;
  const bool negate = argc > 1 && std::strcmp(argv[1], "--negate") == 0;
  std::cout << (negate ? -(a + b) : a + b) << '\n';
}
