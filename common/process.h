// Starting programs and talking to them: the process runner shared by tests, tools,
// benchmarks and the interactive judge.
//
// Child   one started process with any of its three standard streams connected to pipes
//         (both directions at once, for dialogues), a file, /dev/null or ours; optional CPU
//         pin, address-space, resident-memory and stack limits, and a process group of its own; wait() gives
//         the exit status with CPU time and peak memory. The destructor kills and reaps a
//         child that is still running (with its whole group when it has one).
// run()   the batch case: feed stdin bytes, collect stdout and stderr, enforce a wall-clock
//         timeout and an output cap, so a hung or flooding program fails instead of blocking.
//
// The working folder and the environment may be set for the child (a judged run gets a fixed
// one, whatever the caller's environment holds).
// Every child starts by posix_spawn, whose cost does not grow with our size as a fork's does.
// Limits cannot be set that way, so a child with limits (or with exact_usage) is started
// through the small ck_launch beside this executable, which sets them for the program alone.
// SIGPIPE is ignored in this process from the first spawn on (a child that stops reading
// must not kill us); children get every signal at its default, unblocked.
// Tested by process_test.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ck {

struct ExitStatus {
  bool exited = false;  // ended by exit(); otherwise by a signal
  int code = -1;        // exit code when exited
  int signal = 0;       // signal number when not exited
  double user_seconds = 0;
  double system_seconds = 0;
  long peak_rss_kib = 0;    // maximum resident set size (under a resident limit: of its process tree)
  // Killed by the launcher for holding more resident memory than resident_limit_bytes.
  bool resident_stopped = false;
  double wall_seconds = 0;  // the program's own run time, measured by the launcher (exact_usage only)
  // Its main thread's time runnable but not running (waiting for a CPU), measured by the
  // launcher (exact_usage or limits only); -1 when unknown.
  double delay_seconds = -1;

  bool success() const { return exited && code == 0; }
  double cpu_seconds() const { return user_seconds + system_seconds; }
  // "exit status 3", "signal 11 (SIGSEGV)"
  std::string describe() const;
};

// Where a child's standard stream goes.
struct Stream {
  enum class Kind { pipe, inherit, null, file };
  Kind kind = Kind::pipe;
  std::filesystem::path path;  // for Kind::file: read for stdin, truncated and written otherwise

  static Stream piped() { return {}; }
  static Stream inherited() { return {Kind::inherit, {}}; }
  static Stream discarded() { return {Kind::null, {}}; }
  static Stream file(std::filesystem::path p) { return {Kind::file, std::move(p)}; }
};

// How to start a child. One type for Child and run(): run() pipes all three streams and
// reads the timeout and the output cap; Child ignores those two.
struct ProcessOptions {
  Stream in, out, err;
  long memory_limit_bytes = 0;  // RLIMIT_AS of the program when > 0
  // When > 0, a limit on the resident memory of the program and its descendants, which the
  // launcher watches while it runs (every 10 ms) and enforces by killing it (its group); the
  // program reads it as its RLIMIT_RSS (the kernel does not enforce that one). For runtimes
  // that reserve far more address space than they use, in place of memory_limit_bytes.
  long resident_limit_bytes = 0;
  long stack_limit_bytes = 0;   // RLIMIT_STACK of the program (its main thread's stack) when > 0
  // RLIMIT_CPU of the program when > 0: the kernel ends it (SIGXCPU, then SIGKILL a second
  // later) once it has had this many seconds of CPU time, however long it waited for a CPU.
  long cpu_limit_seconds = 0;
  int cpu = -1;                 // pin the child to this CPU when >= 0
  // Start the program through ck_launch even without limits, so that its peak memory is its
  // own: Linux counts a forked child's inherited pages, and the peak of the process that
  // calls exec, as the program's. Costs one more small exec.
  bool exact_usage = false;
  // Put the child (and whatever it starts) in a process group of its own, so that
  // kill_group() reaches its descendants too. The group is not the terminal's foreground
  // group: a keyboard interrupt reaches only us, and we pass it on.
  bool own_group = false;
  // The child's working folder; empty: ours. A program named by a relative path is then found
  // from our working folder all the same.
  std::filesystem::path cwd;
  // The child's whole environment ("NAME=value" each) when set; otherwise ours.
  std::optional<std::vector<std::string>> env;
  std::chrono::milliseconds timeout{120'000};        // run() only
  std::size_t output_limit = std::size_t{1} << 30;  // run() only: stdout + stderr bytes kept before the kill
};
using SpawnOptions = ProcessOptions;
using RunOptions = ProcessOptions;

// A program that cannot start under its address-space limit (its image or its loader's
// libraries do not fit): a fault of the limit, not of the command.
struct NoRoomToStart : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Child {
 public:
  // Starts argv[0] (a path, or a name looked up in PATH) with the given arguments.
  // Throws std::runtime_error with a one-line message when it cannot be started
  // (NoRoomToStart when its memory limit is what stops it).
  explicit Child(std::span<const std::string> argv, const SpawnOptions& options = {});
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Through the launcher this is the launcher's pid, which ends when the program has ended.
  pid_t pid() const { return pid_; }
  // The program's own pid (through the launcher, the launcher's child), or pid().
  pid_t program_pid() const { return program_; }
  // The id of the child's own process group (own_group), or -1. Through the launcher the
  // group is the program's, without the launcher. It stays the group's until pid() is reaped.
  pid_t group() const { return group_; }
  // Our ends of the piped streams, or -1. Blocking unless the caller changes that.
  int stdin_fd() const { return in_; }
  int stdout_fd() const { return out_; }
  int stderr_fd() const { return err_; }
  void close_stdin();
  void close_stdout();
  void close_stderr();

  // Sends sig to the program (through the launcher: to the program, so that the launcher
  // lives to report its figures).
  void kill(int sig = 9);
  // Sends sig to the child's whole process group (own_group), or to the program alone.
  void kill_group(int sig = 9);
  // Blocks until the child ends; later calls return the same status.
  ExitStatus wait();
  // The status if the child has ended, without blocking.
  std::optional<ExitStatus> try_wait();
  bool reaped() const { return status_.has_value(); }
  // A descriptor that poll() finds readable once the child has ended (a pidfd, opened on the
  // first call, closed with the child), or -1 where the kernel has none: then look with
  // try_wait() now and then.
  int exit_fd();

 private:
  void release();
  ExitStatus finish(int raw, const ::rusage& ru);
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  int usage_ = -1;      // the launcher's report
  pid_t program_ = -1;  // the program's pid (the launcher's child, or pid_)
  pid_t group_ = -1;
  int exit_fd_ = -1;
  std::optional<ExitStatus> status_;
};

// The calling thread's time runnable but not running so far (/proc/thread-self/schedstat), in
// seconds; -1 where the kernel does not say. The difference of two readings is the run delay
// of the work between them.
double thread_run_delay_seconds();
// A running process's time runnable but not running so far, summed over its threads
// (/proc/PID/task/*/schedstat); -1 where the kernel does not say.
double run_delay_seconds(pid_t pid);

struct RunResult {
  ExitStatus status;
  std::string out;
  std::string err;
  bool timed_out = false;
  bool output_limited = false;
  double wall_seconds = 0;
  // Timed out: the program's wait for a CPU, every thread's, read just before it was killed
  // (run_delay_seconds); -1 otherwise or when unknown. The launcher's figure (status) is the
  // main thread's alone.
  double stop_delay_seconds = -1;
};

// Runs argv with `input` on its stdin (then closed), collecting stdout and stderr. The three
// streams are always pipes, whatever options.in, out and err say.
RunResult run(std::span<const std::string> argv, std::string_view input, const RunOptions& options = {});
inline RunResult run(std::initializer_list<std::string> argv, std::string_view input,
                     const RunOptions& options = {}) {
  return run(std::span<const std::string>(argv.begin(), argv.size()), input, options);
}

}  // namespace ck
