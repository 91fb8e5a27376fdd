// checker INPUT ANSWER FEEDBACK_DIR < output: one integer, equal to the answer's.
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  std::ifstream answer(argv[2]);
  long long want = 0, got = 0;
  answer >> want;
  std::ofstream message(std::string(argv[3]) + "judgemessage.txt");
  std::string extra;
  if (!(std::cin >> got) || (std::cin >> extra)) {
    message << "not one integer\n";
    return 43;
  }
  if (got != want) {
    message << "got " << got << ", expected " << want << "\n";
    return 43;
  }
  message << "the sum\n";
  return 42;
}
