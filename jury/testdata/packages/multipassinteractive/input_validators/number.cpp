// Input validator: one integer from 1 to 1000000 without leading zeros, and a newline.
#include <iostream>
#include <iterator>
#include <string>

int main() {
  const std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (in.size() < 2 || in.size() > 8 || in.back() != '\n' || in[0] == '0') return 43;
  long x = 0;
  for (std::size_t i = 0; i + 1 < in.size(); ++i) {
    if (in[i] < '0' || in[i] > '9') return 43;
    x = x * 10 + (in[i] - '0');
  }
  return x <= 1000000 ? 42 : 43;
}
