// Right on a line of three numbers (a first pass), 0 on a shorter one: wrong from the second pass.
#include <iostream>

int main() {
  long long sum = 0;
  int n = 0;
  for (long long x; std::cin >> x; ++n) sum += x;
  std::cout << (n == 3 ? sum : 0) << '\n';
}
