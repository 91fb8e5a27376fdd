// The verdict matrix of one problem: every program of its definition on every test, in parallel,
// each run judged by the judging core under the definition's fixed limits, then
// checked against what the definition declares.
//
// The time limit is the definition's. The matrix checks it instead of deriving it, by the one
// rule the package check follows too (judging/time_limit.h): each program whose runs bound the
// limit from below somewhere (its declared set there permits no too-slow verdict) has its slowest
// such test timed `repeats` times more, the medians standing for those tests; the limit must be
// at least ac_to_time_limit x the slowest lower-bound run (else it is too tight), and every
// program declared exactly too slow on a group must need at least time_limit_to_tle x the limit
// there (else it is too loose). The window (slowest lower-bound run .. limit .. fastest too
// slow), each timed program's headroom, and a warning when a spread crosses a bound are reported.
// Tested by matrix_test.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "problem/data.h"
#include "problem/definition.h"
#include "judging/judging.h"
#include "base/places.h"

namespace jury {

struct RunRecord {
  std::string program;
  std::size_t test = 0;  // index into ProblemData::tests
  Verdict verdict = Verdict::accepted;
  double cpu_seconds = 0, wall_seconds = 0;
  long memory_kib = 0;
  bool cut = false;  // stopped at the cut: its times are lower bounds
  int attempts = 1;
  double held_seconds = -1;  // stopped at the cut: how long others held it up (judging.h), -1 unknown
  std::string detail;
  std::string message;  // the output validator's message (a dialogue's "found after 871 queries")
  std::map<std::string, long long> counts;  // what the output validator counted (a dialogue's queries)
  std::string failed_tool;  // judge_error: the tool that failed ("output validator divisor_checker")
};

// A bound of the dialogue (`protocol: true`) as the interactor counted it: the largest count of
// an accepted run, and where.
struct ProtocolBound {
  std::string bound;
  long long max = 0;
  std::optional<long long> largest;  // nothing: no accepted run reports the count
  std::string program, test;
};

struct TimingRecord {
  std::string program, test;
  std::vector<double> runs;  // CPU seconds
  double median = 0, min = 0, max = 0;
  double headroom = 0;  // the limit over the median
};

// One end of the time-limit window.
struct WindowEnd {
  std::string program, test;
  double seconds = 0;
  bool stopped = false;  // a lower bound: the run was stopped at the cut
};

struct Window {
  std::optional<WindowEnd> slowest_accepted;  // the slowest run bounding the limit from below (medians where timed)
  std::optional<WindowEnd> fastest_too_slow;  // the least, over the programs declared too slow, of their slowest run
};

struct Mismatch {
  std::string program, group, expected, message;
};

struct MatrixOptions {
  int jobs = 1;
  std::vector<std::string> programs;  // shown and checked; empty: every program
  bool quick = false;                 // no repeated timing: the first runs' times stand
};

struct ProblemMatrix {
  const Definition* def = nullptr;
  ProblemData data;
  RunPolicy policy;
  std::vector<std::string> programs;  // the rows, in the definition's order
  std::vector<RunRecord> runs;
  std::vector<TimingRecord> timing;
  Window window;
  std::vector<Mismatch> mismatches;
  std::vector<std::string> warnings;
  // A tool that failed (an output validator or interactor that crashed, or exited with a code
  // that is neither 42 nor 43): one line per tool, with the first test and run it failed on and
  // how. With any, the declared verdicts and the time limit are not checked: exit 4.
  std::vector<std::string> tool_failures;
  std::vector<std::string> unreached;  // bound ends no test reaches (a protocol bound's: no accepted run)
  std::vector<ProtocolBound> protocol;
  double seconds = 0;                  // wall-clock time of the whole problem
};

// Builds the data (as `jury data`, without --pin), compiles the programs declared with a source,
// and runs the matrix. Throws std::runtime_error for a missing program, a program that does not
// compile, a failing generator, validator or reference.
ProblemMatrix run_matrix(const Definition& def, const Places& places, const MatrixOptions& options);

// The table of programs against groups, the window, the warnings, the unreached bounds and the
// mismatches, for a person.
std::string report(const ProblemMatrix& m);

// {"problems": [...]} as jury/README.md describes it.
nlohmann::ordered_json to_json(const std::vector<ProblemMatrix>& matrices);

}  // namespace jury
