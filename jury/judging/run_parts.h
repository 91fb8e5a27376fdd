// The pieces every judged run shares, inside the judging core: how a program is started under
// the policy, how its own end is judged, the output validator's command and the way its failure
// is told, and one pass's outcome. Used by judging.cpp (batch runs, passes, runs again) and
// interaction.cpp (dialogues); tested through judge_run by judging_test.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "judging/feedback.h"
#include "judging/judging.h"
#include "process.h"

namespace jury {

// How `program` is started for the run: the fixed environment, its working folder, the memory
// limit by its command's rule (languages.h, memory_rule_of: its address space, or for a runtime
// that reserves far more than it uses its resident memory, watched by the launcher), the stack
// and CPU-time limits (the kernel ends it once it has had the cut's CPU time, in whole seconds
// rounded up), its own process group, through the launcher (its own figures), and the
// wall-clock cut `wall`.
ck::ProcessOptions program_options(const RunPolicy& p, const RunRequest& request, double wall,
                                   std::span<const std::string> program);

// Ended by the kernel at its CPU-time limit.
bool ended_by_cpu_limit(const RunPolicy& p, const ck::ExitStatus& s);

// The verdict of a program's own end: stopped, over the time, out of memory (a refused
// allocation, the launcher's stop above the resident limit, a peak above the limit), failed;
// nothing when it ended well within the limits.
std::optional<std::pair<Verdict, std::string>> end_verdict(const RunPolicy& p, const ck::ExitStatus& s, bool stopped,
                                                           double wall, std::string_view err);

// A program that could not start under its memory limit (ck::NoRoomToStart): a memory limit
// exceeded, saying so.
Run not_started(const ck::NoRoomToStart& e);

// The output validator's command: its own, the protocol's three arguments, the test's.
std::vector<std::string> validator_argv(const Judge& judge, const std::filesystem::path& in,
                                        const std::filesystem::path& ans, const Feedback& feedback,
                                        const RunRequest& request);
// The program's command with the test's own arguments.
std::vector<std::string> program_argv(std::span<const std::string> program, const RunRequest& request);

// The output validator as messages name it.
std::string validator_name(const Judge& judge);

// A run's judge error: the tool, how it failed ("exit status 1", "did not end within 60 s"),
// and the detail that says both with its last stderr line and its message.
void tool_failure(Run& run, const std::string& tool, const std::string& status, std::string_view stderr_text,
                  const std::string& message);

// One pass as judged: the run, and the output validator's exit code when it ended as the
// protocol says (42 or 43), 0 when it was not run or failed.
struct PassOutcome {
  Run run;
  int validator_code = 0;
};

// One pass of a dialogue between the program and the interactor (interaction.cpp).
PassOutcome dialogue_pass(const Judge& judge, std::span<const std::string> program, const std::filesystem::path& in,
                          const std::filesystem::path& ans, const RunRequest& request, double wall,
                          const Feedback& feedback);

}  // namespace jury
