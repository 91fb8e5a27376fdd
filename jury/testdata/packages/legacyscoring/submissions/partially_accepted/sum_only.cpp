// The sum right, the product not: half of every test.
#include <iostream>

int main() {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  std::cout << a + b << ' ' << -1 << '\n';
}
