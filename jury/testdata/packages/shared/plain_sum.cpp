// a + b, whatever the arguments and files of the case say: wrong where they matter.
#include <iostream>

int main() {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  std::cout << a + b << '\n';
}
