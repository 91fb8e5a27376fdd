// Guesses 50 once and stops.
#include <iostream>
#include <string>

int main() {
  std::cout << 50 << std::endl;
  std::string reply;
  std::cin >> reply;
}
