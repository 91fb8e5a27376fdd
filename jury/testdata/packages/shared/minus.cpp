// a - b: right only where b is 0.
#include <iostream>

int main() {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  std::cout << a - b << '\n';
}
