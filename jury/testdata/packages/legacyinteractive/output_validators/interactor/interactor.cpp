// Interactor: reads x from the input file; each line the program writes is a guess g, answered
// "lower" (x < g), "higher" (x > g) or "correct" (then accepted). Ten wrong guesses, an end of
// the program's output or a line that is not a number: wrong answer.
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  std::ifstream in(argv[1]);
  long x = 0;
  in >> x;
  std::ofstream message(std::string(argv[3]) + "judgemessage.txt");
  for (int guesses = 1; guesses <= 10; ++guesses) {
    long g = 0;
    if (!(std::cin >> g)) {
      message << "no guess " << guesses << "\n";
      return 43;
    }
    if (g == x) {
      std::cout << "correct" << std::endl;
      message << "found after " << guesses << " guesses\n";
      return 42;
    }
    std::cout << (x < g ? "lower" : "higher") << std::endl;
  }
  message << "ten wrong guesses\n";
  return 43;
}
