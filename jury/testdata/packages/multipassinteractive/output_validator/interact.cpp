// Interactor of a two-pass dialogue. Its input is the test's number in the first pass and
// "decode WORD NUMBER" (its own nextpass.in) in the second. First pass: it sends "encode NUMBER",
// reads the program's word (1 to 20 lowercase letters) and leaves the second pass's input in
// nextpass.in. Second pass: it sends "decode WORD" and the program must answer the number.
#include <fstream>
#include <iostream>
#include <string>

namespace {

int reject(const std::string& feedback, const std::string& why) {
  std::ofstream(feedback + "judgemessage.txt") << why << "\n";
  return 43;
}

bool is_word(const std::string& w) {
  if (w.empty() || w.size() > 20) return false;
  for (char c : w)
    if (c < 'a' || c > 'z') return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  const std::string feedback = argv[3];
  std::ifstream in(argv[1]);
  std::string first;
  if (!(in >> first)) return 1;
  if (first != "decode") {
    std::cout << "encode " << first << std::endl;
    std::string word;
    if (!(std::cin >> word)) return reject(feedback, "no word");
    if (!is_word(word)) return reject(feedback, "\"" + word.substr(0, 30) + "\" is not a word of 1 to 20 letters");
    std::ofstream(feedback + "nextpass.in") << "decode " << word << " " << first << "\n";
    return 42;
  }
  std::string word, number;
  if (!(in >> word >> number)) return 1;
  std::cout << "decode " << word << std::endl;
  std::string got;
  if (!(std::cin >> got)) return reject(feedback, "no number");
  if (got != number) return reject(feedback, "decoded " + got.substr(0, 30) + ", the number was " + number);
  std::string more;
  if (std::cin >> more) return reject(feedback, "more output after the number");
  return 42;
}
