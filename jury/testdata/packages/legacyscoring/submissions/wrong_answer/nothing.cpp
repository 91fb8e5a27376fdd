// Neither right.
#include <iostream>

int main() {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  // Each -1 is compared on its own, one with the sum, the other with the product.
  std::cout << -1 << ' ' << -1 << '\n';
}
