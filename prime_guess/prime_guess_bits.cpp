// prime_guess_bits: reads the hidden prime x off bit by bit. After 981 fixed queries
// (modulus 2, residue 0) whose replies are ignored, it takes bit 0 to be 1 and asks for each
// bit i = 1..19 whether x mod 2^(i+1) equals the bits known so far: a yes leaves bit i clear,
// a no sets it (the reply v enters as 1 - v). The answer is x for every odd prime below 2^20;
// for x = 2 every bit query is refused and the answer is 1,048,575.
// Cost: exactly 1000 queries; constant memory.
// Streams keep their default coupling. Tested through the judge by prime_guess_test.
#include <iostream>

#include "big_stack.h"

static int body() {
  for (int k = 0; k < 981; ++k) {
    std::cout << "? " << 2 << ' ' << 0 << '\n' << std::flush;
    int v = 0;
    std::cin >> v;
  }
  int a = 1;
  for (int i = 1; i <= 19; ++i) {
    std::cout << "? " << (2 << i) << ' ' << a << '\n' << std::flush;
    int v = 0;  // a failed read leaves 0: the bit is set
    std::cin >> v;
    // 32-bit arithmetic that wraps for replies other than 0 and 1, spelt out in unsigned.
    a |= static_cast<int>((1u - static_cast<unsigned>(v)) << i);
  }
  std::cout << "! " << a << '\n' << std::flush;
  return 0;
}

int main() { return ck::run_with_big_stack(body); }
