// Input validator: "a b\n", |a|, |b| <= MAX (10, or the argument --max MAX), nothing else.
// Exit 42 valid, 43 not; unknown arguments: 2.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  long long max = 10;
  for (int i = 1; i < argc; ++i) {
    // A final --max with no value after it falls to the next branch and is refused with exit 2.
    if (std::strcmp(argv[i], "--max") == 0 && i + 1 < argc) {
      max = std::atoll(argv[++i]);
    } else if (std::strcmp(argv[i], "--negate") != 0) {
      std::cerr << "unknown argument " << argv[i] << "\n";
      return 2;
    }
  }
  const std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  const auto number = [&](long long& v) {
    const std::size_t from = at;
    if (at < in.size() && in[at] == '-') ++at;
    const std::size_t digits = at;
    while (at < in.size() && in[at] >= '0' && in[at] <= '9') ++at;
    // A lone minus has no digits and fails; the cap of seven digits keeps atoll from overflowing,
    // whatever --max is.
    if (at == digits || at - digits > 7) return false;
    v = std::atoll(in.substr(from, at - from).c_str());
    return v >= -max && v <= max;
  };
  long long a = 0, b = 0;
  // The order matters: each step moves at forward, and the bound is checked before each character
  // is read. On "3 -4\n" at goes 1, 2, 4, 5, which is the size, so nothing is left over.
  if (!number(a) || at >= in.size() || in[at++] != ' ' || !number(b) || at >= in.size() || in[at++] != '\n' || at != in.size()) {
    std::cerr << "not two integers within " << max << " on one line\n";
    return 43;
  }
  return 42;
}
