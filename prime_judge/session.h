// One judged run of a program: starts it with both standard streams piped to the judge, plays
// the dialogue and reports the verdict with the program's CPU time and peak memory.
//
// The program runs in a process group of its own, and the whole group is killed when the
// program ends, when the judge kills it (time limit, verdict fixed) and when the judge is
// interrupted: a child the program leaves behind can neither hold the judge up nor outlive it.
// The judge is the subreaper of what it starts, so a descendant that leaves the program's group
// is adopted by the judge when the program ends, and is killed and reaped after the run.
//
// The judge reads the program's output with blocking reads and writes each batch of replies with
// one non-blocking write; only when a reply does not fit in the pipe (the program stopped
// reading) does it wait for either direction with poll(), so a program that floods, never
// reads, never flushes or exits early cannot block it. Replies the program has not read are
// held up to kUnreadReplyBytes; past that the program is stopped with the verdict "replies not
// read", so a program that never reads its replies costs neither memory nor the time limit.
// A watchdog thread, shared by every run of the process, kills a program's group at its
// time limit or once the program has ended, and then wakes the run if it is still waiting for
// output that only an escaped descendant could write. It also drains the program's standard
// error, keeping the last line for the report, and passes it on to ours when asked without
// ever blocking on our standard error: what ours does not take is held (up to a bound), then
// dropped.
// Tested by judge_process_test.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "dialogue.h"
#include "report.h"

namespace prime_judge {

struct Limits {
  double time_seconds = 10;     // wall-clock limit of the program
  long memory_mib = 0;          // address-space limit; 0: none
  int cpu = -1;                 // pin the program to this CPU (the caller pins itself)
  bool forward_stderr = false;  // copy the program's standard error to ours as it comes
  bool exact_usage = false;     // start it through ck_launch so its peak memory is its own
};

// Bytes of replies written for the program but not yet taken by it (beyond what its input pipe
// holds) past which it is stopped with the verdict "replies not read".
inline constexpr std::size_t kUnreadReplyBytes = std::size_t{1} << 20;

// Starts the shared watchdog thread now, before the caller pins itself to one CPU, so that the
// watchdog does not inherit the pin. judge_run() starts it too if needed.
void start_watchdog();

// Pins the watchdog's thread to `cpu` (cpu < 0: any CPU). A sweep worker keeps its watchdog on
// its own CPU: the watchdog wakes about three times a run (the start, the end of the program's
// stderr, its exit), and a wake-up on the same CPU costs a fraction of one sent to another.
// The watchdog still gets the CPU at a deadline: a thread that slept that long is run before
// the program it is to stop. False when the system refuses.
bool pin_watchdog(int cpu);

// Takes over SIGINT and SIGTERM for the whole process: the signal is passed on to the process
// group of every program running, which is killed a moment later if it is still there, and
// stop_signal() returns it from then on. The caller ends once its runs have returned.
void forward_signals();
int stop_signal();  // SIGINT or SIGTERM once one has come, otherwise 0

// Throws std::runtime_error with a one-line message when the program cannot be started.
Report judge_run(std::span<const std::string> argv, Hidden& hidden, const Settings& settings, const Limits& limits,
                 std::string_view hidden_kind, Transcript* transcript = nullptr);

}  // namespace prime_judge
