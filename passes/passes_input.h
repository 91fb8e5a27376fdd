// Reading a pass counter's test size, and its refusals: the shared ck::refuse with the number
// of the test at fault.
#pragma once

#include <iostream>
#include <string>

#include "refuse.h"

// Writes "<program>: test <test>: <why>" to stderr after flushing the answers so far; exits 1.
[[noreturn]] inline void refuse(const char* program, long long test, const std::string& why) {
  ck::refuse(program, "test " + std::to_string(test) + ": " + why);
}

// Reads the n of test `test`; refuses a missing n or one below 1.
template <class Int>
Int read_n(const char* program, long long test) {
  Int n = 0;
  std::cin >> n;
  if (n < 1 && !std::cin) refuse(program, test, "n is missing or not an integer");
  if (n < 1) refuse(program, test, "n = " + std::to_string(n) + ", but a test needs n >= 1");
  return n;
}
