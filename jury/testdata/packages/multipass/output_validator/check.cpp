// Output validator of a multi-pass problem: the program's number must be the sum of this pass's
// input line; while that line has more than one number, the next pass gets it without its last
// one (nextpass.in).
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  std::ifstream in(argv[1]);
  std::vector<long long> xs;
  for (long long x; in >> x;) xs.push_back(x);
  long long sum = 0, got = 0;
  for (long long x : xs) sum += x;
  if (!(std::cin >> got) || got != sum) {
    std::ofstream(std::string(argv[3]) + "judgemessage.txt") << "pass with " << xs.size() << " numbers: wrong sum\n";
    return 43;
  }
  if (xs.size() > 1) {
    std::ofstream next(std::string(argv[3]) + "nextpass.in");
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) next << (i ? " " : "") << xs[i];
    next << "\n";
  }
  return 42;
}
