// Input validator: one line of one to three integers from 1 to 9, single spaces between them.
#include <iostream>
#include <iterator>
#include <string>

int main() {
  const std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (in.size() < 2 || in.size() > 6 || in.size() % 2 != 0 || in.back() != '\n') return 43;
  for (std::size_t i = 0; i + 1 < in.size(); ++i)
    if (i % 2 == 0 ? !(in[i] >= '1' && in[i] <= '9') : in[i] != ' ') return 43;
  return 42;
}
