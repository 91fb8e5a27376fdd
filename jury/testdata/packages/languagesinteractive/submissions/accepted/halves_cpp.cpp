/*
 * Finds a number in 1..1000 by bisection, each reply ruling out the midpoint and one side of it.
 */
#include <iostream>
#include <string>

int main() {
  int lo = 1, hi = 1000;
  while (true) {
    const int mid = (lo + hi) / 2;
    std::cout << "? " << mid << std::endl;
    std::string reply;
    if (!(std::cin >> reply) || reply == "correct") return 0;
    if (reply == "higher") lo = mid + 1;
    else hi = mid - 1;
  }
}
