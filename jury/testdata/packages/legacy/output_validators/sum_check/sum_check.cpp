// Output validator: the program's first token must be a + b. It needs the problem's validator
// flag --sum (validator_flags): without it it fails (exit 1).
#include <cstring>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  bool sum = false;
  for (int i = 4; i < argc; ++i) sum = sum || std::strcmp(argv[i], "--sum") == 0;
  if (argc < 4 || !sum) return 1;
  std::ifstream in(argv[1]);
  long long a = 0, b = 0, got = 0;
  in >> a >> b;
  if (!(std::cin >> got)) return 43;
  return got == a + b ? 42 : 43;
}
