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
//                the limit: too slow; a refused allocation (exit 3, the runtime's out-of-memory
//                words), the launcher's stop above a resident limit, or a peak above the limit:
//                memory limit exceeded; any other failure or
//                more output than the limit: run-time error; then the answer check (an output
//                validator that fails: judge error, naming it and how it failed).
//   A dialogue's verdict, by the order in which the judge sees the two ends (it relays every
//   byte and passes one side's end on to the other only after it has seen it, so that order
//   follows what happened): the interactor's end first, while the program still runs (its
//   output open, no exit): a rejection (43) is wrong answer and the program is ended, whatever
//   it does after; an acceptance (42) leaves the verdict to the program's own end. The program's
//   end first (its output closed, its exit, or the stop at the cut), or both seen at once: its
//   own end stands (it is not ended at a rejection): too slow, memory, run-time error, and only
//   a normal end within the limits takes the interactor's verdict. An interactor that exits
//   otherwise, or does not end within 30 s of the program's end, is a judge error.
//   Multi-pass (Judge::multi_pass): an accepted pass whose validator leaves nextpass.in is
//   followed by another with that file as its input (the program's and its output validator's
//   in a batch problem, the interactor's in a dialogue), up to validation_passes passes;
//   nextpass.in with exit 43, in a problem that is not multi-pass, or beyond the limit: judge
//   error; a run that fails after its first pass says in which ("pass 2: ..."). Run::passes,
//   the validator's score.txt or score_multiplier.txt (both: judge error) and teammessage.txt
//   come back with the run.
//   A starved run: one stopped at the wall-clock cut with less CPU time than the cut runs again
//   once, with twice the room, when what held it up (its wait for a CPU as the kernel counts it,
//   the judge's, and in a dialogue the interactor's work and wait) could account for the rest
//   of the cut; a program that idles longer (sleeps, waits for input) is judged on one run.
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
  long memory_mib = 2048;          // the memory limit: address space, or resident memory (languages.h)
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
  // The output validator's name in messages ("divisor_checker"); empty: its command's file name.
  std::string validator_name;
  // Feedback folders of the output validator are made below it (a temporary folder when empty).
  std::filesystem::path scratch;
  // Multi-pass (the package's type multi-pass): a pass the output validator accepts leaving
  // FEEDBACK_DIR/nextpass.in is followed by another with that file as its input, up to
  // validation_passes passes in all (the package's limits.validation_passes).
  bool multi_pass = false;
  int validation_passes = 2;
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
  int attempts = 1;         // 2 when a starved run (stopped at the wall-clock cut, little CPU time) ran again
  // Seconds the program was held up by others: its wait for a CPU (the kernel's run delay, every
  // thread's when it was stopped, else its main thread's), the judge's, and in a dialogue the
  // interactor's CPU time and wait; -1 when the kernel does not say.
  double held_seconds = -1;
  int passes = 1;           // multi-pass: the passes run (the figures: the largest CPU time, the whole wall time)
  // judge_error: the tool that failed ("output validator divisor_checker", "interactor
  // prime_output_validator", "default output validator") and how ("exit status 1", "signal 11
  // (SIGSEGV)", "did not end within 60 s", "wrote nextpass.in with exit status 43"); the
  // detail says both. Empty for a judge error that is no tool's.
  std::string failed_tool, tool_status;
  // The output validator's score.txt or score_multiplier.txt (after the last pass), and its
  // teammessage.txt.
  std::optional<double> score, score_multiplier;
  std::string team_message;
  std::string message;      // the output validator's judgemessage.txt, its last line
  std::string judge_message;  // the same file whole (at most 64 KiB): what submissions.yaml's message rules search
  // What the output validator counted (FEEDBACK_DIR/counts.txt, "NAME VALUE" lines: a
  // dialogue's questions asked); a name twice: the last line stands.
  std::map<std::string, long long> counts;
  std::string output;       // batch, with keep_output: the program's standard output
  std::string transcript;   // dialogue, with transcript: "<" lines the interactor wrote, ">" the program's
};

// The verdict of `program` (its argv) on the test `in` with the answer `ans`.
Run judge_run(const Judge& judge, std::span<const std::string> program, const std::filesystem::path& in,
              const std::filesystem::path& ans, const RunRequest& request = {});

// The answer check alone on an output (a batch problem's: the default output validator with the
// request's options, or the problem's output validator), as judge_run checks a program's
// output: accepted, wrong_answer or judge_error (a tool failure), with the message and score.
// One pass: a nextpass.in is not followed. Throws std::runtime_error for a dialogue.
Run judge_output(const Judge& judge, const std::filesystem::path& in, const std::filesystem::path& ans,
                 std::string_view output, const RunRequest& request = {});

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
