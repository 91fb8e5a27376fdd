// prime_guess_crt_thousand: finds the hidden prime x by learning x mod 1000 and x mod 1001
// and joining them by the Chinese remainder theorem (1000 * 1001 = 1,001,000). Each scan
// asks the coprime residues in ascending order and stops at the first yes; 7, 11 and 13
// are asked only after every coprime residue modulo 1001 was refused, and 2 and 5 are never
// asked: when no residue modulo 1000 is confirmed the answer is 5 (so x = 2 is answered 5).
// Cost: 3 to 1118 queries, two lists of 1120 residues in all.
// Streams unsynchronised and untied. Tested through the judge by prime_guess_test.
#include <iostream>
#include <vector>

#include "big_stack.h"
#include "dialogue.h"

static std::vector<int> arr, brr;  // the residues coprime to 1000 and to 1001, ascending
static int a, b;                   // x mod 1000 and x mod 1001

static void build() {
  for (int i = 1; i < 1000; ++i)
    if (gcd(i, 1000) == 1) arr.push_back(i);
  for (int i = 1; i < 1001; ++i)
    if (gcd(i, 1001) == 1) brr.push_back(i);
}

static int body() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  build();
  bool found = false;
  for (int r : arr) {
    ask(1000, r);
    if (reply() != 0) {
      a = r;
      found = true;
      break;
    }
  }
  if (!found) ans(5);
  found = false;
  for (int r : brr) {
    ask(1001, r);
    if (reply() != 0) {
      b = r;
      found = true;
      break;
    }
  }
  if (!found) {
    for (int d : {7, 11, 13}) {
      ask(1001, d);
      if (reply() != 0) ans(d);
    }
    b = 0;
  }
  // 1000^(phi(1001) - 1) is the inverse of 1000 modulo 1001 (it is 1000, as 1000 = -1).
  const int inv = bin(1000, 719, 1001);
  ans(a + 1000 * mul(inv, sub(b, a, 1001), 1001));
}

int main() { return ck::run_with_big_stack(body); }
