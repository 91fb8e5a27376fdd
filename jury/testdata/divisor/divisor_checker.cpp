// The divisor problem's output checker, in the package format's output validator protocol:
//
//   divisor_checker INPUT ANSWER FEEDBACK_DIR/ < the program's output
//
// Any d with 1 < d < n and n mod d = 0 is right; -1 is right exactly when the judge's answer
// (the reference's) is -1, that is when n is prime. Exit 42: accepted; 43: wrong answer, with
// the reason in FEEDBACK_DIR/judgemessage.txt; 1 when its own files are broken (a judge error).
// Standard library only: the package ships this file as it is.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string feedback_dir;

void message(const std::string& text) {
  std::ofstream(feedback_dir + "judgemessage.txt") << text << "\n";
}

[[noreturn]] void reject(const std::string& why) {
  message(why);
  std::exit(43);
}

// Every whitespace-separated integer of a stream; false on anything else.
bool integers(std::istream& in, std::vector<long long>& out) {
  std::string token;
  while (in >> token) {
    std::size_t used = 0;
    try {
      out.push_back(std::stoll(token, &used));
    } catch (const std::exception&) {
      return false;
    }
    if (used != token.size()) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: divisor_checker INPUT ANSWER FEEDBACK_DIR/\n");
    return 1;
  }
  feedback_dir = argv[3];
  if (!feedback_dir.empty() && feedback_dir.back() != '/') feedback_dir += '/';
  std::ifstream input(argv[1]), answer(argv[2]);
  std::vector<long long> in, ans;
  if (!input || !answer || !integers(input, in) || !integers(answer, ans) || in.empty() ||
      in.size() != static_cast<std::size_t>(in[0]) + 1 || ans.size() + 1 != in.size()) {
    std::fprintf(stderr, "divisor_checker: the input or answer file is not what the problem makes\n");
    return 1;
  }
  std::vector<long long> out;
  if (!integers(std::cin, out)) reject("the output holds something that is not an integer");
  if (out.size() != ans.size())
    reject("the output holds " + std::to_string(out.size()) + " numbers, not " + std::to_string(ans.size()));
  for (std::size_t k = 0; k < out.size(); ++k) {
    const long long n = in[k + 1], d = out[k];
    const std::string test = "test " + std::to_string(k + 1) + " (n = " + std::to_string(n) + "): ";
    if (ans[k] == -1) {
      if (d != -1) reject(test + std::to_string(d) + ", but n has no divisor between 1 and n");
    } else if (d == -1) {
      reject(test + "-1, but " + std::to_string(ans[k]) + " divides n");
    } else if (d <= 1 || d >= n || n % d != 0) {
      reject(test + std::to_string(d) + " is not a divisor of n between 1 and n");
    }
  }
  message("every answer is a divisor as asked");
  return 42;
}
