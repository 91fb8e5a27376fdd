// One judged run of a program: starts it with both standard streams piped to the judge, plays
// the dialogue and reports the verdict with the program's CPU time and peak memory.
//
// The judge reads the program's output with blocking reads and writes each batch of replies with
// one non-blocking write; only when a reply does not fit in the pipe (the program stopped
// reading) does it wait for either direction with poll(), so a program that floods, never
// reads, never flushes or exits early cannot block it. A watchdog thread, shared by every run
// of the process, kills a program at its time limit (which ends the blocking read) and drains
// its standard error, keeping the last line for the report and noticing refused allocations.
// Tested by judge_process_test.
#pragma once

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

// Starts the shared watchdog thread now, before the caller pins itself to one CPU, so that the
// watchdog does not inherit the pin. judge_run() starts it too if needed.
void start_watchdog();

// Throws std::runtime_error with a one-line message when the program cannot be started.
Report judge_run(std::span<const std::string> argv, Hidden& hidden, const Settings& settings, const Limits& limits,
                 std::string_view hidden_kind, Transcript* transcript = nullptr);

}  // namespace prime_judge
