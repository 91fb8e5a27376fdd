// The verdict matrix of one problem: every program of its definition on every test, each run
// pinned to its own CPU, judged against a time limit derived from measurement, then checked
// against the verdicts the definition declares.
//
// First pass: each program declared accepted somewhere runs on the tests of the groups where it
// is declared accepted, under a generous provisional limit. Each such program's slowest test is
// then timed `repeats` times; the time limit is the largest of these medians times
// ac_to_time_limit, rounded up to a multiple of the resolution. Second pass: every other run,
// stopped at time_limit_to_tle x the limit plus a margin, so that a run stopped there is shown
// to need more than time_limit_to_tle x the limit. Every run, of either pass, is then judged
// against the derived limit.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "data.h"
#include "definition.h"

namespace jury {

struct RunRecord {
  std::string program;
  std::size_t test = 0;  // index into ProblemData::tests
  Verdict verdict = Verdict::accepted;
  double cpu_seconds = 0, wall_seconds = 0;
  long memory_kib = 0;
  bool cut = false;  // stopped at the wall-clock cut (or by the judge's time limit)
  std::string detail;
};

struct Timing {
  std::string program, test;
  std::vector<double> runs;  // CPU seconds
  double median = 0, min = 0, max = 0;
};

struct Mismatch {
  std::string program, group, expected, message;
};

struct MatrixOptions {
  int jobs = 1;
  std::vector<std::string> programs;  // shown and checked; empty: every program
  bool quick = false;                 // no repeated timing: the first pass's times stand
  double provisional_seconds = 10;    // the first pass's limit
};

struct ProblemMatrix {
  const Definition* def = nullptr;
  ProblemData data;
  double time_limit = 0;  // derived, seconds of CPU time
  double cut = 0;         // wall-clock seconds after which the second pass stops a run
  std::vector<std::string> programs;  // the rows, in the definition's order
  std::vector<RunRecord> runs;
  std::vector<Timing> timing;
  std::vector<Mismatch> mismatches;
  std::vector<std::string> warnings;
  std::vector<std::string> unreached;  // bound ends no test reaches
  double seconds = 0;                  // wall-clock time of the whole problem
};

// Builds the data (as `jury data`, without --pin) and runs the matrix. Throws std::runtime_error
// for a missing program, a failing generator, validator or judge.
ProblemMatrix run_matrix(const Definition& def, const Places& places, const MatrixOptions& options);

// The table of programs against groups, the timing, the warnings, the unreached bounds and the
// mismatches, for a person.
std::string report(const ProblemMatrix& m);

// {"problems": [...]} as jury/README.md describes it.
nlohmann::ordered_json to_json(const std::vector<ProblemMatrix>& matrices);

// Whitespace-separated tokens compared case-insensitively: nothing when they agree, otherwise
// where they first differ ("line 3: got \"5\", expected \"7\"").
std::optional<std::string> compare_tokens(std::string_view output, std::string_view answer);

// "AC", "WA", "TLE", "MLE", "RTE".
std::string short_name(Verdict v);

}  // namespace jury
