// Halves the range with each guess.
#include <iostream>
#include <string>

int main() {
  long lo = 1, hi = 100;
  while (lo <= hi) {
    const long g = (lo + hi) / 2;
    std::cout << g << std::endl;
    std::string reply;
    if (!(std::cin >> reply) || reply == "correct") return 0;
    // "lower" puts the number below g: from 1..100, a guess of 50 leaves 1..49.
    if (reply == "lower") hi = g - 1; else lo = g + 1;
  }
}
