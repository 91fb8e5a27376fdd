// Output validator: the program writes the sum and the product; its score (score.txt) is how
// many of them are right. Neither right: wrong answer.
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
  std::ofstream(std::string(argv[3]) + "score.txt") << right << "\n";
  return right > 0 ? 42 : 43;
}
