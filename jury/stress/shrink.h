// Automatic shrinking of a failing test: delta debugging over the test cases, then over the
// items of each case (array values, edges, pairs of costs), then each value lowered toward
// zero (0, 1, half, one less), each step kept only if the smaller input is still valid for
// the problem and still fails. The rounds repeat until none makes a step. `keep` decides both
// (the validator, then the failure); it is called once per candidate, so its cost is the
// shrinker's cost. The test file is seen through the problem's declared input layout
// (input_layout.h). A watcher hears of every candidate tried; ShrinkMeter prints that for a
// person: a line redrawn in place on a terminal, otherwise a line now and then.
// Tested by shrink_test (planted faults reach a known least input; the meter's lines).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "problem/input_layout.h"

namespace jury {

struct Shrunk {
  std::string input;      // the smallest failing input found
  std::size_t steps = 0;  // candidates kept
  std::size_t tries = 0;  // candidates tried
  bool stopped = false;   // the deadline came before shrinking was done: the input is the least so far
};

// Where shrinking stands, after each candidate tried.
struct ShrinkProgress {
  std::size_t tries = 0;  // candidates tried
  std::size_t steps = 0;  // candidates kept
  std::size_t bytes = 0;  // the size of the smallest failing input so far
};
using ShrinkWatch = std::function<void(const ShrinkProgress&)>;

// `input` must parse in `format` and satisfy `keep`; `watch`, when given, hears of every
// candidate tried. With a deadline, no candidate is tried after it.
Shrunk shrink(const Format& format, const std::string& input, const std::function<bool(const std::string&)>& keep,
              const ShrinkWatch& watch = {},
              std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// Shrinking's progress for a person. Redrawn: one line rewritten in place (at most ten times a
// second) and cleared at the end. Otherwise a line when both 10 s have passed and another tenth
// of the input's bytes is gone since the last line, each with the elapsed time.
class ShrinkMeter {
 public:
  using Clock = std::chrono::steady_clock;
  ShrinkMeter(std::ostream& out, bool redraw, std::size_t original_bytes, Clock::time_point start = Clock::now());
  ~ShrinkMeter();
  ShrinkMeter(const ShrinkMeter&) = delete;
  ShrinkMeter& operator=(const ShrinkMeter&) = delete;
  void operator()(const ShrinkProgress& p) { see(p, Clock::now()); }
  // The same with the time given (for the tests).
  void see(const ShrinkProgress& p, Clock::time_point now);

 private:
  std::ostream& out_;
  bool redraw_;
  std::size_t original_;
  Clock::time_point start_, last_;
  std::size_t last_bytes_;
  bool drawn_ = false;
};

}  // namespace jury
