// Input validator: two integers on one line; exit 42 valid, 1 (not the customary 43) invalid,
// and 0 (neither) on "7 1".
#include <iostream>
#include <string>

int main() {
  long long a = 0, b = 0;
  std::string rest;
  if (!(std::cin >> a >> b) || std::cin >> rest) return 1;
  if (a == 7 && b == 1) return 0;
  return 42;
}
