// Input validator: one integer x, 1 <= x <= 100, on a line of its own.
#include <iostream>
#include <iterator>
#include <string>

int main() {
  const std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (in.empty() || in.back() != '\n' || in.size() > 4 || in[0] == '0') return 43;
  long x = 0;
  for (std::size_t i = 0; i + 1 < in.size(); ++i) {
    if (in[i] < '0' || in[i] > '9') return 43;
    x = x * 10 + (in[i] - '0');
  }
  return x >= 1 && x <= 100 ? 42 : 43;
}
