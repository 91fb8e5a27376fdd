// The number in bijective base 26 (a = 1 .. z = 26), most significant letter first, and back.
#include <algorithm>
#include <iostream>
#include <string>

int main() {
  std::string what, arg;
  std::cin >> what >> arg;
  if (what == "encode") {
    long x = std::stol(arg);
    std::string w;
    for (; x > 0; x = (x - 1) / 26) w += static_cast<char>('a' + (x - 1) % 26);
    std::reverse(w.begin(), w.end());
    std::cout << w << std::endl;
  } else {
    long x = 0;
    for (char c : arg) x = x * 26 + (c - 'a' + 1);
    std::cout << x << std::endl;
  }
}
