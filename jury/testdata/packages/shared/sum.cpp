// The right answer: a + b, negated with --negate, plus the number in extra.txt when the case
// gives that file.
#include <cstring>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  long long a = 0, b = 0;
  std::cin >> a >> b;
  long long s = a + b;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--negate") == 0) s = -s;
  std::ifstream extra("extra.txt");
  long long e = 0;
  if (extra >> e) s += e;
  std::cout << s << '\n';
}
