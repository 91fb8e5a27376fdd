// Refusing input that would make a pass counter touch memory outside its storage (a size
// below 1, a value or size beyond a table): the program writes the answers it has so far, one
// line on stderr, and exits with status 1. Shared by the three pass counters.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string>

// Writes "<program>: test <test>: <why>" to stderr after flushing the answers so far; exits 1.
[[noreturn]] inline void refuse(const char* program, long long test, const std::string& why) {
  std::cout.flush();
  std::cerr << program << ": test " << test << ": " << why << '\n';
  std::exit(1);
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
