// Encodes the number as its decimal digits spelt a..j; in the second pass it waits for a line
// the interactor never sends (a count of words before them), so the dialogue stalls.
#include <iostream>
#include <string>

int main() {
  std::string what, arg;
  std::cin >> what;
  if (what == "encode") {
    std::cin >> arg;
    for (char& c : arg) c = static_cast<char>('a' + (c - '0'));
    std::cout << arg << std::endl;
    return 0;
  }
  int count = 0;
  std::cin >> arg >> count;  // no count comes: it waits
  std::string number;
  for (char c : arg) number += static_cast<char>('0' + (c - 'a'));
  std::cout << number << std::endl;
}
