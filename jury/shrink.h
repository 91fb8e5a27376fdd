// Automatic shrinking of a failing test: delta debugging over the test cases, then over the
// items of each case (array values, edges, pairs of costs), then each value lowered toward
// zero (0, 1, half, one less), each step kept only if the smaller input is still valid for
// the problem and still fails. The rounds repeat until none makes a step. `keep` decides both
// (the validator, then the failure); it is called once per candidate, so its cost is the
// shrinker's cost.
// Tested by shrink_test (planted faults reach a known least input).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "test_format.h"

namespace jury {

struct Shrunk {
  std::string input;      // the smallest failing input found
  std::size_t steps = 0;  // candidates kept
  std::size_t tries = 0;  // candidates tried
};

// `input` must parse in `format` and satisfy `keep`.
Shrunk shrink(const Format& format, const std::string& input, const std::function<bool(const std::string&)>& keep);

}  // namespace jury
