// Output validator: the program writes the sum and the product; each one right is half the
// test's score (score_multiplier.txt). Neither right: wrong answer.
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  std::ifstream ans(argv[2]);
  long long sum = 0, product = 0, a = 0, b = 0;
  ans >> sum >> product;
  std::cin >> a >> b;
  const int right = (a == sum) + (b == product);
  std::ofstream(std::string(argv[3]) + "score_multiplier.txt") << right / 2.0 << "\n";
  std::ofstream(std::string(argv[3]) + "judgemessage.txt") << right << " of 2 right\n";
  return right > 0 ? 42 : 43;
}
