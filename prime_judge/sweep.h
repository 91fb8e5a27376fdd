// Sweep mode: the program judged once per prime of a range, several runs at once. Each job is
// a worker process of its own, pinned to one CPU (the idlest first) together with the programs
// it starts and its watchdog thread: a pipe round trip within one CPU costs a fraction of one
// across CPUs, and so does each of the watchdog's wake-ups. A progress bar goes to stderr when
// it is a terminal; otherwise (a file, a CI log) plain lines do (ProgressLog). The summary
// holds the verdict counts, the query counts (least, most, mean, how many above the limit, the
// worst hidden number) and the first hidden numbers that were not accepted.
// Runs past the query limit are still answered to the end, so the counts are the program's own.
// A run that exceeds the time limit on its pinned CPU is run once more unpinned, and that second
// verdict counts: other work on a CPU can starve a pinned dialogue.
// Tested by sweep_test.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace prime_judge {

struct SweepRun {
  std::uint32_t x = 0;
  Verdict verdict = Verdict::no_answer;
  std::uint64_t asked = 0;
};

struct SweepSummary {
  std::string program;
  std::size_t runs = 0;
  unsigned jobs = 0;
  double wall_seconds = 0;
  std::uint32_t from = 0, to = 0;  // the first and last prime judged
  std::array<std::size_t, kVerdictCount> verdicts{};
  std::uint64_t min_queries = 0, max_queries = 0, total_queries = 0;
  std::uint32_t min_x = 0, max_x = 0;
  std::size_t above_limit = 0;
  std::uint64_t query_limit = 0;
  // The first hidden numbers (ascending) not accepted, with their one-line verdicts.
  struct Failure {
    std::uint32_t x;
    Verdict verdict;
    std::string line;
  };
  std::vector<Failure> failures;
  std::size_t failed = 0;
  std::vector<SweepRun> all;  // every run, ascending x
};

inline constexpr std::size_t kShownFailures = 10;

// The progress lines of a sweep whose stderr is not a terminal: one when it starts, one when it
// ends, and between them one about every 10 % of the runs or every 10 s, whichever is rarer
// (a line needs both since the last one), so that a long sweep leaves a dozen lines in a log
// and a short one just the two. Times are seconds since the start.
class ProgressLog {
 public:
  explicit ProgressLog(std::size_t total, double every_seconds = 10, double every_part = 0.1);
  // "sweep: PROGRAM on 78,498 primes from 2 to 999,983, 15 jobs"
  std::string start(std::string_view program, std::uint32_t from, std::uint32_t to, unsigned jobs) const;
  // "sweep: 31,400/78,498 runs (40 %), 12 s" when one is due after `done` runs, otherwise empty.
  std::string update(std::size_t done, double elapsed);
  // The last line: the runs done, with "stopped at" when a signal ended the sweep.
  std::string finish(std::size_t done, double elapsed, bool stopped) const;

 private:
  std::string line(std::string_view head, std::size_t done, double elapsed) const;
  std::size_t total_;
  double every_seconds_, every_part_;
  std::size_t last_done_ = 0;
  double last_time_ = 0;
};

// Throws std::runtime_error when the program cannot be started.
SweepSummary run_sweep(const Options& options);
std::string sweep_text(const SweepSummary& s);  // a few lines
std::string sweep_json(const SweepSummary& s);  // one line

}  // namespace prime_judge
