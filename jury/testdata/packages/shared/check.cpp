// Output validator: the program's first token must be the answer's first token. When the
// answer has a line "args: ..." the arguments after the protocol's three must be exactly those
// words, else the validator fails (exit 1: the arguments did not reach it).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  std::ifstream ans(argv[2]);
  std::string expected, line;
  ans >> expected;
  std::getline(ans, line);
  std::vector<std::string> given(argv + 4, argv + argc);
  while (std::getline(ans, line)) {
    if (line.rfind("args:", 0) != 0) continue;
    std::istringstream words(line.substr(5));
    std::vector<std::string> want;
    for (std::string w; words >> w;) want.push_back(w);
    if (want != given) {
      std::cerr << "the arguments are not those of the answer's args line\n";
      return 1;
    }
  }
  std::string got;
  std::cin >> got;
  // A rejection's message has two lines: the package's message rule must find its first.
  std::ofstream(std::string(argv[3]) + "judgemessage.txt")
      << (got == expected ? "right\n" : "got " + got + ", expected " + expected + "\nthe first tokens differ\n");
  return got == expected ? 42 : 43;
}
