// How ck::Child and ck_launch talk: the launcher's command line, its start report and the
// record it writes about the program it started.
//
//   ck_launch REPORT_FD USAGE_FD AS_BYTES RSS_BYTES STACK_BYTES CPU_SECONDS GROUP PROGRAM [ARGS...]
// REPORT_FD first receives kLaunchReady (the launcher runs) and the program's pid, then errno
// if PROGRAM cannot be started (or kLoaderFailed and the wait status of its loader, which
// ended before PROGRAM ran), and closes once PROGRAM runs. AS_BYTES, STACK_BYTES and
// CPU_SECONDS are the program's RLIMIT_AS, RLIMIT_STACK and RLIMIT_CPU (soft; the hard CPU
// limit a second above it) (0: unchanged). RSS_BYTES (0: none) is a limit on the resident
// memory of the program and its descendants, which the launcher watches and enforces itself
// (the kernel does not); the program finds it as its RLIMIT_RSS. GROUP 1 puts the program in a process
// group of its own (the launcher stays out of it, so that it outlives a kill of the group and
// reports). USAGE_FD receives one UsageRecord when PROGRAM ends: its status, CPU time, peak
// memory, wall time and run delay (how long it waited for a CPU while it could run), and
// whether the launcher stopped it above RSS_BYTES.
#pragma once

namespace ck {

inline constexpr int kLaunchReady = -1;   // never an errno
inline constexpr int kLoaderFailed = -2;  // never an errno

struct UsageRecord {
  int raw_status;     // as from wait4
  long user_usec;
  long system_usec;
  // The program's own maximum resident set size; under RSS_BYTES the larger of that and the
  // most its process tree was seen to hold at once.
  long peak_rss_kib;
  long wall_nsec;     // from the launcher's fork to the program's end
  // The program's main thread's time runnable but not running (the second figure of
  // /proc/PID/schedstat, read before it is reaped), or -1 where the kernel does not say.
  long delay_nsec;
  int resident_stopped;  // 1: killed by the launcher for holding more than RSS_BYTES
};

}  // namespace ck
