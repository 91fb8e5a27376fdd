// Progress of a long phase (the data, the matrix's passes, the package check), on stderr.
//
// On a terminal: a bar redrawn in place, "[=======>      ] 120/400 passes second pass", erased
// at the end. Anywhere else (a file, a pipe, a CI log): plain lines, one when the phase starts,
// then one whenever both a tenth of the work and ten seconds have gone by since the last line
// (whichever is rarer), and one when it ends with the phase's time:
//   passes second pass: 0/400
//   passes second pass: 120/400 (30 %), 12 s
//   passes second pass: 400/400 done in 31.4 s
// step() may be called from any thread. Tested by progress_test with a clock of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>

namespace jury {

class Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // To stderr, a bar when stderr is a terminal.
  Progress(std::string label, std::size_t total);
  // To `out`, a bar when `tty`; `clock` gives the time (the steady clock when empty).
  Progress(std::string label, std::size_t total, std::ostream& out, bool tty, Clock clock = {});
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void step();
  void finish();

 private:
  std::chrono::steady_clock::time_point now() const;
  void draw(std::size_t done);
  std::string label_;
  std::size_t total_;
  std::ostream& out_;
  bool tty_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_, last_line_;
  std::size_t last_done_ = 0;
  std::atomic<std::size_t> done_{0};
  std::mutex mutex_;
  bool finished_ = false;
};

// When to print a line of open-ended work (stress rounds until a time budget ends, or a count of
// rounds) off a terminal: each time both `every_seconds` and `every_steps` have passed since the
// last line. The first line comes once both have passed from the start.
class LineTicker {
 public:
  LineTicker(double every_seconds, long every_steps) : seconds_(every_seconds), steps_(every_steps),
                                                       next_time_(every_seconds), next_step_(every_steps) {}
  bool due(long step, double elapsed) {
    if (elapsed < next_time_ || step < next_step_) return false;
    next_time_ = elapsed + seconds_;
    next_step_ = step + steps_;
    return true;
  }

 private:
  double seconds_;
  long steps_;
  double next_time_;
  long next_step_;
};

}  // namespace jury
