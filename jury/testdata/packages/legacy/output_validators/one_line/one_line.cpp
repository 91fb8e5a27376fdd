// Output validator: with --lines K, the output must be exactly K lines (any number without it).
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  long lines = -1;
  for (int i = 4; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--lines") == 0) lines = std::atol(argv[i + 1]);
  const std::string out((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  long n = 0;
  for (char c : out) n += c == '\n';
  return lines < 0 || n == lines ? 42 : 43;
}
