// The right sum followed by a blank line: the sum's check accepts it, the line count does not.
#include <iostream>

int main() {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  std::cout << a + b << "\n\n";
}
