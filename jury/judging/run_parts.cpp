// The pieces every judged run shares: starting a program under the policy, judging its own end,
// the output validator's command and its failure.
#include "judging/run_parts.h"

#include <algorithm>
#include <cmath>
#include <csignal>

#include <fmt/format.h>

#include "base/files.h"
#include "judging/languages.h"
#include "refuse.h"

namespace fs = std::filesystem;

namespace jury {

namespace {

// The line of stderr that tells of a refused allocation, or nothing: C++'s bad_alloc, the C
// library's ENOMEM, our programs' own message, Node.js's "heap out of memory", PHP's "Allowed
// memory size of N bytes exhausted", and "MemoryError": Java's and Kotlin's OutOfMemoryError,
// Python's MemoryError, Ruby's NoMemoryError. (A runtime's last line is often a stack frame.)
std::optional<std::string_view> refused_allocation_line(std::string_view err) {
  // The phrases are tried in this order over the whole text, so an earlier phrase wins even when a
  // later one stands nearer the top of stderr.
  for (const std::string_view words : {std::string_view("bad_alloc"), std::string_view("Cannot allocate memory"),
                                       std::string_view(ck::kOutOfMemoryMessage), std::string_view("out of memory"),
                                       std::string_view("Allowed memory size of"), std::string_view("MemoryError")}) {
    const std::size_t at = err.find(words);
    if (at == std::string_view::npos) continue;
    // Cuts out the whole line around the match. In "a\nstd::bad_alloc\nb" the match is at 7, the
    // newlines at 1 and 16, so the result is the 14 characters from 2. npos on either side means
    // the first or last line. The view points into err and is valid as long as its text is.
    const std::size_t from = err.rfind('\n', at), to = err.find('\n', at);
    const std::size_t begin = from == std::string_view::npos ? 0 : from + 1;
    return err.substr(begin, (to == std::string_view::npos ? err.size() : to) - begin);
  }
  return std::nullopt;
}

}  // namespace

ck::ProcessOptions program_options(const RunPolicy& p, const RunRequest& request, double wall,
                                   std::span<const std::string> program) {
  ck::ProcessOptions o;
  o.env = judged_environment();
  o.cwd = request.workdir;
  (memory_rule_of(program) == MemoryRule::resident ? o.resident_limit_bytes : o.memory_limit_bytes) = p.memory_mib << 20;
  // The small subtraction keeps a cut of 3.0000000001, a rounding error, at 3 seconds and not 4. A
  // cut of 1.5 gives 2, and the result is at least 1.
  o.cpu_limit_seconds = std::max(1L, static_cast<long>(std::ceil(p.cut() - 1e-9)));
  // Without a stack limit of its own the stack may grow to the whole memory limit. The shift by 20
  // turns MiB into bytes.
  o.stack_limit_bytes = (p.stack_mib > 0 ? p.stack_mib : p.memory_mib) << 20;
  o.cpu = request.cpu;
  o.exact_usage = true;
  o.own_group = true;
  o.timeout = std::chrono::milliseconds(static_cast<long>(std::ceil(wall * 1000)));
  return o;
}

bool ended_by_cpu_limit(const RunPolicy& p, const ck::ExitStatus& s) {
  // SIGKILL can have other senders, so it counts as the CPU limit just when the cut's time was
  // really used; SIGXCPU needs no such check.
  return !s.exited && (s.signal == SIGXCPU || (s.signal == SIGKILL && s.cpu_seconds() >= p.cut()));
}

// The order of the tests decides the verdict: time comes before memory, and memory before plain
// failure, so a program over both limits is told of the time.
std::optional<std::pair<Verdict, std::string>> end_verdict(const RunPolicy& p, const ck::ExitStatus& s, bool stopped,
                                                           double wall, std::string_view err) {
  const double cpu = s.cpu_seconds();
  if (stopped)
    return std::pair{Verdict::time_limit_exceeded,
                     fmt::format("stopped at the cut: {:.2f} s of CPU time, {:.2f} s of wall-clock time", cpu, wall)};
  // Catches a program that ended by itself between the limit and the cut. The comparison is
  // unrounded: 1.0004 s against 1 s fails, though the message shows 1.000 s.
  if (cpu > p.time_limit)
    return std::pair{Verdict::time_limit_exceeded,
                     fmt::format("{:.3f} s of CPU time, above the limit of {}", cpu, seconds_text(p.time_limit))};
  const std::string line = last_line(err);
  const std::string status = s.describe() + (line.empty() ? "" : ": " + line);
  const long limit_kib = p.memory_mib * 1024;
  if (s.resident_stopped)
    return std::pair{Verdict::memory_limit_exceeded,
                     fmt::format("stopped at {} KiB resident, above the limit of {} MiB", s.peak_rss_kib, p.memory_mib)};
  if (s.exited && s.code == ck::kOutOfMemoryExit) return std::pair{Verdict::memory_limit_exceeded, status};
  // Stderr is searched just after a failed end, so a program that reports a caught bad_alloc and
  // still succeeds is not judged by its words.
  if (!s.success())
    if (const auto refused = refused_allocation_line(err))
      return std::pair{Verdict::memory_limit_exceeded, s.describe() + ": " + last_line(*refused)};
  // A successful end can land here too. Exactly the limit passes: for 256 MiB that is 262144 KiB.
  if (s.peak_rss_kib > limit_kib)
    return std::pair{Verdict::memory_limit_exceeded, fmt::format("peak {} KiB above the limit; {}", s.peak_rss_kib, status)};
  if (!s.success()) return std::pair{Verdict::run_time_error, status};
  return std::nullopt;
}

Run not_started(const ck::NoRoomToStart& e) {
  Run run;
  run.verdict = Verdict::memory_limit_exceeded;
  run.detail = e.what();
  return run;
}

std::vector<std::string> validator_argv(const Judge& judge, const fs::path& in, const fs::path& ans,
                                        const Feedback& feedback, const RunRequest& request) {
  // Extends a copy, so the judge's own command stays unchanged for the next run.
  std::vector<std::string> argv = judge.output_validator;
  argv.insert(argv.end(), {in.string(), ans.string(), feedback.arg()});
  argv.insert(argv.end(), request.validator_args.begin(), request.validator_args.end());
  return argv;
}

std::vector<std::string> program_argv(std::span<const std::string> program, const RunRequest& request) {
  std::vector<std::string> argv(program.begin(), program.end());
  argv.insert(argv.end(), request.program_args.begin(), request.program_args.end());
  return argv;
}

std::string validator_name(const Judge& judge) {
  if (!judge.validator_name.empty()) return judge.validator_name;
  if (judge.output_validator.empty()) return "the default output validator";
  // The command's first element without its folders: bin/check is named check.
  return fs::path(judge.output_validator.front()).filename().string();
}

// Replaces the verdict and detail but leaves the run's other figures alone. A tool "check" with
// status "exit status 1", last line "bad token" and message "case 3" gives "check: exit status 1:
// bad token (case 3)"; an empty line or message drops out with its punctuation.
void tool_failure(Run& run, const std::string& tool, const std::string& status, std::string_view stderr_text,
                  const std::string& message) {
  run.verdict = Verdict::judge_error;
  run.failed_tool = tool;
  run.tool_status = status;
  const std::string line = last_line(stderr_text);
  run.detail = tool + ": " + status + (line.empty() ? "" : ": " + line) + (message.empty() ? "" : " (" + message + ")");
}

}  // namespace jury
