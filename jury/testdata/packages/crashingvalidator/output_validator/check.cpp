// Output validator: the program's first token against the answer's; it aborts on the token 5.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  std::ifstream ans(argv[2]);
  std::string expected, got;
  ans >> expected;
  std::cin >> got;
  if (got == "5") std::abort();
  return got == expected ? 42 : 43;
}
