// Encodes the number as its decimal digits spelt a..j, and aborts in the second pass.
#include <cstdlib>
#include <iostream>
#include <string>

int main() {
  std::string what, arg;
  std::cin >> what >> arg;
  if (what != "encode") std::abort();
  for (char& c : arg) c = static_cast<char>('a' + (c - '0'));
  std::cout << arg << std::endl;
}
