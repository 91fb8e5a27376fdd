// Reading a pair-split test's n, and its refusal: a negative n, or one above the program's
// fixed arrays, ends the run through the shared ck::refuse before any cost is read.
#pragma once

#include <iostream>
#include <string>

#include "refuse.h"

// Reads n; refuses one outside 0..cap. Int is the program's width (32 or 64 bits).
template <class Int>
Int read_n(const char* program, Int cap) {
  Int n = 0;
  std::cin >> n;
  if (n < 0 || n > cap) ck::refuse(program, "n = " + std::to_string(n) + " is outside 0.." + std::to_string(cap));
  return n;
}
