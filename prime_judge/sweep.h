// Sweep mode: the program judged once per prime of a range, several runs at once. Each job is
// a worker process of its own, pinned to one CPU (the idlest first) together with the programs
// it starts: a pipe round trip within one CPU costs a fraction of one across CPUs. A progress
// bar goes to stderr when it is a terminal. The summary holds the verdict counts, the query
// counts (least, most, mean, how many above the limit, the worst hidden number) and the first
// hidden numbers that were not accepted.
// Runs past the query limit are still answered to the end, so the counts are the program's own.
// A run that exceeds the time limit on its pinned CPU is run once more unpinned, and that second
// verdict counts: other work on a CPU can starve a pinned dialogue.
// Tested by sweep_test.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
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

// Throws std::runtime_error when the program cannot be started.
SweepSummary run_sweep(const Options& options);
std::string sweep_text(const SweepSummary& s);  // a few lines
std::string sweep_json(const SweepSummary& s);  // one line

}  // namespace prime_judge
