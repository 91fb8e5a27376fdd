// Reading a pass counter's test, and its refusals: the shared ck::refuse with the number of
// the test at fault.
#pragma once

#include <iostream>
#include <limits>
#include <string>

#include "refuse.h"

// Writes "<program>: test <test>: <why>" to stderr after flushing the answers so far; exits 1.
[[noreturn]] inline void refuse(const char* program, long long test, const std::string& why) {
  ck::refuse(program, "test " + std::to_string(test) + ": " + why);
}

// Reads the n of test `test`; refuses a failed read (the input ends, the token is not an Int),
// an n below 1 and one above `cap`, before anything is allocated for the test.
template <class Int>
Int read_n(const char* program, long long test, Int cap = std::numeric_limits<Int>::max()) {
  Int n = 0;
  std::cin >> n;
  if (!std::cin) refuse(program, test, ck::read_failure("n", ck::kBits<Int>, ck::clamped(n)));
  if (n < 1) refuse(program, test, "n = " + std::to_string(n) + ", but a test needs n >= 1");
  if (n > cap) refuse(program, test, "n = " + std::to_string(n) + " is above the capacity of " + std::to_string(cap));
  return n;
}

// After the values of test `test` are read, or their reading has stopped at a failed read:
// refuses the test if a read failed. (A failed read leaves the values after it untouched, so
// a loop that reads on needs nothing checked before this.)
template <class Int>
void check_values(const char* program, long long test) {
  if (!std::cin) refuse(program, test, ck::read_failure("a value", ck::kBits<Int>));
}
