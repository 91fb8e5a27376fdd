// The judging core: how one run of a program on one test is judged, the same way for the
// verdict matrix, stress, mutation testing, the package export and the package check.
//
//   RunPolicy    the time limit (CPU seconds), the stop rule (a run is stopped once it has had
//                time_limit_to_tle x the limit of CPU time, by the kernel, in whole seconds
//                rounded up; a wall-clock cut a little later ends one that waits), memory,
//                stack and output limits. The matrix takes them from the
//                definition, the package check from the package: the same figures.
//   Judge        a problem's way of judging: the policy, and the answer check (the default output
//                validator with the test's options, default_validator.h, or the problem's output
//                validator: a batch output checker or an interactive interactor, in the package
//                format's protocol; options it does not take are a judge error).
//   judge_run()  one run, with its verdict. The order: stopped at the cut, or more CPU time than
//                the limit: too slow (for a dialogue, whatever the interactor said after the stop;
//                only a rejection it gave before the stop stands); a refused allocation (exit 3,
//                the runtime's out-of-memory words) or a peak above the limit: memory limit
//                exceeded; any other failure or more output than the limit: run-time error; then
//                the answer check (an output validator that fails: judge error).
//                A run stopped at the wall-clock cut with less CPU time than the cut (its start
//                starved by other work, or a program that waits) runs again with twice the room,
//                up to three runs in all, so that no run is judged on one wall cut alone.
//
// Every run is in a process group of its own (ended whole), on its own CPU when asked, started
// through ck_launch so that its CPU time and peak memory are its own. Tested by judging_test.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "problem/definition.h"
#include "judging/verdict.h"

namespace jury {

struct RunPolicy {
  double time_limit = 1.0;         // CPU seconds a run may use
  double time_limit_to_tle = 1.5;  // a too-slow run is stopped after this x the limit
  long memory_mib = 2048;          // address space (RLIMIT_AS)
  long stack_mib = 0;              // the main thread's stack (RLIMIT_STACK); 0: memory_mib
  long output_mib = 8;             // standard output a run may write

  // CPU seconds after which a run is too slow beyond doubt.
  double cut() const { return time_limit * time_limit_to_tle; }
  // Wall-clock seconds after which a run still going is stopped: the cut and a margin.
  double wall_cut() const;
};

// The definition's figures.
RunPolicy policy_of(const Definition& def);

struct Judge {
  RunPolicy policy;
  bool interactive = false;
  // The output validator's command (an output checker, or the interactor of a dialogue); empty
  // for a batch problem judged by comparing tokens.
  std::vector<std::string> output_validator;
  // Feedback folders of the output validator are made below it (a temporary folder when empty).
  std::filesystem::path scratch;
};

struct RunRequest {
  int cpu = -1;              // pin the program (and a dialogue's interactor) to this CPU
  bool keep_output = false;  // batch: keep the program's standard output in Run::output
  bool transcript = false;   // dialogue: keep it in Run::transcript
  // The test's output validator arguments, after the three of the protocol (the package's
  // output_validator_args); for a problem judged without an output validator, the default
  // answer check's options.
  std::vector<std::string> validator_args;
  // The program's own arguments for the test (the package's `args`).
  std::vector<std::string> program_args;
  // The program's working folder; empty: the caller's.
  std::filesystem::path workdir;
};

// The one fixed environment of every judged run (programs, output validators, interactors,
// input validators): nothing passes through from the caller's (a PYTHONUNBUFFERED there must
// not make a program that never flushes look right). PATH, LANG and LC_ALL (C.UTF-8), HOME and
// TMPDIR (/tmp).
const std::vector<std::string>& judged_environment();

struct Run {
  Verdict verdict = Verdict::judge_error;
  std::string detail;  // why: the first differing token, the exit status and stderr line, the validator's message
  double cpu_seconds = 0;   // of the program alone
  double wall_seconds = 0;
  long memory_kib = 0;      // the program's peak resident memory
  bool stopped = false;     // stopped at the cut: its times are lower bounds
  int attempts = 1;         // more when a run stopped at the wall-clock cut with little CPU time ran again
  std::string message;      // the output validator's judgemessage.txt, its last line
  // What the output validator counted (FEEDBACK_DIR/counts.txt, "NAME VALUE" lines: a
  // dialogue's questions asked); a name twice: the last line stands.
  std::map<std::string, long long> counts;
  std::string output;       // batch, with keep_output: the program's standard output
  std::string transcript;   // dialogue, with transcript: "<" lines the interactor wrote, ">" the program's
};

// The verdict of `program` (its argv) on the test `in` with the answer `ans`.
Run judge_run(const Judge& judge, std::span<const std::string> program, const std::filesystem::path& in,
              const std::filesystem::path& ans, const RunRequest& request = {});

// The default output validator without options (default_validator.h): whitespace-separated tokens
// compared case-insensitively. Nothing when they agree, otherwise where they first differ
// ("line 3: got \"5\", expected \"7\"").
std::optional<std::string> token_difference(std::string_view output, std::string_view answer);

// A hand-written dialogue (".interaction": "<" lines the interactor writes, ">" lines the
// program writes) replayed against the interactor on `in`: nothing when the interactor answers
// exactly the "<" lines and accepts, otherwise what went wrong.
std::optional<std::string> replay_interaction(const Judge& judge, const std::filesystem::path& in,
                                              const std::filesystem::path& ans, std::string_view interaction);

// CPU seconds of `repeats` runs that the judge accepts (runs of other verdicts are left out),
// with their median and spread.
struct Timing {
  std::vector<double> runs;
  double median = 0, min = 0, max = 0;
};
Timing time_runs(const Judge& judge, std::span<const std::string> program, const std::filesystem::path& in,
                 const std::filesystem::path& ans, int repeats, int cpu = -1);
double median(std::vector<double> values);

// "2 s", "1.5 s", "0.25 s": a limit as a person writes it.
std::string seconds_text(double s);

}  // namespace jury
