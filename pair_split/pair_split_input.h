// Reading a pair-split test, and its refusals: a failed read (the input ends, or a token is
// not an integer of the program's width), a negative n or one above the program's fixed
// arrays end the run through the shared ck::refuse, naming the test, before any cost of that
// test is used.
#pragma once

#include <iostream>
#include <string>

#include "refuse.h"

// Writes "<program>: test <test>: <why>" to stderr after flushing the answers so far; exits 1.
[[noreturn]] inline void refuse(const char* program, long long test, const std::string& why) {
  ck::refuse(program, "test " + std::to_string(test) + ": " + why);
}

// Reads the n of test `test`; refuses a failed read and an n outside 0..cap. Int is the
// program's width (32 or 64 bits).
template <class Int>
Int read_n(const char* program, long long test, Int cap) {
  Int n = 0;
  std::cin >> n;
  if (!std::cin) refuse(program, test, ck::read_failure("n", ck::kBits<Int>, ck::clamped(n)));
  if (n < 0 || n > cap) refuse(program, test, "n = " + std::to_string(n) + " is outside 0.." + std::to_string(cap));
  return n;
}

// After the costs of test `test` are read: refuses the test if a read failed. A failed read
// leaves the later costs untouched, and none is used before this check.
template <class Int>
void check_costs(const char* program, long long test) {
  if (!std::cin) refuse(program, test, ck::read_failure("a cost", ck::kBits<Int>));
}
