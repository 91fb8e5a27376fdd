// a - b, after half a second of CPU time on a = 1000: its time bounds no limit in the draft.
#include <ctime>
#include <iostream>

int main() {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  volatile unsigned long long x = 0;
  if (a == 1000)
    while (std::clock() < CLOCKS_PER_SEC / 2) x = x + 1;
  std::cout << a - b << '\n';
}
