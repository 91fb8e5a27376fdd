// Running a package's programs as a judging system does: a submission on one test case under
// the package's limits, its output compared by the default output validator, or its dialogue
// with the output validator over crossed pipes (each side's output is the other's input).
// Tested by package_test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"

namespace jury {

enum class Outcome { accepted, wrong_answer, time_limit_exceeded, run_time_error, judge_error };
std::string outcome_code(Outcome o);  // "AC", "WA", "TLE", "RTE", "JE"
std::string outcome_name(Outcome o);  // "accepted", "wrong_answer", ...

struct RunLimits {
  double time_limit = 1.0;    // CPU seconds; above it the verdict is time_limit_exceeded
  double kill_after = 3.0;    // wall-clock seconds after which the run is ended (a time limit exceeded)
  long memory_mib = 2048;     // address-space limit
  std::size_t output_bytes = std::size_t{8} << 20;
  int cpu = -1;               // pin to this CPU when >= 0
};

struct CaseResult {
  Outcome outcome = Outcome::judge_error;
  double cpu_seconds = 0;
  std::string detail;  // why: the first differing token, the exit status, the judge message
};

// The default output validator: whitespace-separated tokens, compared case-insensitively.
// Empty when they agree, otherwise what differs ("token 3: expected \"5\", got \"6\"").
std::string token_difference(std::string_view answer, std::string_view output);

// A batch submission on `in`; its output is judged against `ans` by the default validator, or by
// `output_validator` (argv: the validator program) when it is not empty.
CaseResult run_batch(const std::vector<std::string>& submission, const std::filesystem::path& in,
                     const std::filesystem::path& ans, const std::vector<std::string>& output_validator,
                     const std::filesystem::path& feedback_dir, const RunLimits& limits);

struct Interaction {
  CaseResult result;
  int validator_exit = -1;
  std::string judge_message;  // feedback_dir/judgemessage.txt
  std::string transcript;     // "<" lines the validator wrote, ">" lines the submission wrote
};

// An interactive submission wired to `output_validator in ans feedback_dir/`. The verdict: a
// validator exit other than 42 or 43 is a judge error; 43 given while the submission still ran,
// wrong answer; then the submission's own end (over the time limit, a failure); then 43 wrong
// answer, 42 accepted. `record` keeps the transcript.
Interaction run_interactive(const std::vector<std::string>& submission, const std::vector<std::string>& output_validator,
                            const std::filesystem::path& in, const std::filesystem::path& ans,
                            const std::filesystem::path& feedback_dir, const RunLimits& limits, bool record = false);

}  // namespace jury
