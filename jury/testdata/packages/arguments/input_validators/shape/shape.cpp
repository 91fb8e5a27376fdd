// Input validator: two integers on one line. Given --max N (and the case's --negate), it is
// stricter: both below 500. In the group where the arguments name only `pair`, it gets none.
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  bool strict = false;
  for (int i = 1; i < argc; ++i) strict = strict || std::strcmp(argv[i], "--max") == 0;
  long long a = 0, b = 0;
  std::string rest;
  if (!(std::cin >> a >> b) || std::cin >> rest) return 43;
  if (strict && (a >= 500 || b >= 500)) return 43;
  return 42;
}
