// The tree-tour programs' refusals: a vertex count below 1, or a vertex number outside 1..n,
// which no tree has and which would index outside the lists. The shared ck::refuse with the
// test and edge at fault.
#pragma once

#include <iostream>
#include <string>

#include "refuse.h"

// edge = 0: the vertex count `value` of the test is at fault; otherwise vertex `value` of that
// edge. A failed read (the input ends, or a token is not a `bits`-bit integer) says so instead.
[[noreturn]] inline void refuse_input(const char* program, int bits, long long test, long long edge, long long value,
                                      long long n) {
  std::string why = "test " + std::to_string(test) + ": ";
  if (edge > 0) why += "edge " + std::to_string(edge) + ": ";
  if (!std::cin) {
    why += std::string("no ") + (edge > 0 ? "vertex number" : "vertex count") +
           " (the input ends or holds something other than a " + std::to_string(bits) + "-bit integer)";
  } else if (edge > 0) {
    why += "vertex " + std::to_string(value) + " is outside 1.." + std::to_string(n);
  } else {
    why += "vertex count " + std::to_string(value) + " is below 1";
  }
  ck::refuse(program, why);
}
