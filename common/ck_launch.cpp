// ck_launch: starts a program under the limits asked for and reports its resource use, from a
// process small enough that the figures are the program's own.
//
// Linux carries the peak memory of the process that calls exec over into the new program's
// figure, and a forked child starts with its parent's resident pages: a program started
// straight from a large test, benchmark or judge process reports that process's memory as
// its own peak. ck::Child starts this launcher instead (by posix_spawn, which cannot set
// limits); it forks the program from its own small image, sets the limits in that child
// only, waits for it and writes one UsageRecord to a pipe. The launcher itself runs without
// the program's limits, so a tiny address-space limit cannot keep it from starting.
//
// Command line and pipes: see launch_record.h. Under an address-space limit the program's
// image may not fit: the kernel then kills the new image before it runs a single
// instruction, after exec has already closed the start report. To tell that apart from a
// program that runs and crashes, the child asks to be traced before its exec; the launcher
// sees the stop that ends a successful exec, lets go of the program there, and only then
// closes the report. A program whose image does not fit is reported as ENOMEM: it could not
// be started. A dynamically linked program is held a little longer, up to its entry point
// (a breakpoint there), since its loader maps the libraries under the limit: a loader that
// ends first is reported with kLoaderFailed and its status. Nothing of this runs without an
// address-space limit.
//
// A limit on resident memory (RSS_BYTES, for runtimes that reserve far more address space than
// they use, which an address-space limit would stop before they start) is the launcher's own
// watch: every 10 ms while the program runs it sums the resident memory of the program and its
// descendants (/proc/PID/statm; the children from /proc/PID/task/*/children, looked for every
// 100 ms) and kills the program (its group, when it has one) once that is above the limit; the record says so, and its
// peak is the larger of the kernel's and the watch's. A program that grows by more than its
// limit within 10 ms can pass it by that much before it is stopped. The program also gets the
// figure as its RLIMIT_RSS, which the kernel does not enforce: a runtime's start script reads it
// (`ulimit -m`) to size its heap.
//
// Before it reaps the program, the launcher reads the program's run delay (the time it was
// runnable but waited for a CPU, /proc/PID/schedstat), which tells a run starved by other work
// on the machine from one that waits of its own accord.
//
// The launcher ends the same way the program did (same exit code, or the same signal), and
// if the launcher is killed, the program is killed with it.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launch_record.h"

namespace {

void report(int fd, int value) {
  ssize_t ignored = write(fd, &value, sizeof value);
  (void)ignored;
}

pid_t wait_for(pid_t pid, int* raw, int flags, rusage* ru) {
  pid_t r;
  do {
    r = wait4(pid, raw, flags, ru);
  } while (r < 0 && errno == EINTR);
  return r;
}

// The second figure of /proc/PID/schedstat: nanoseconds the task spent runnable, waiting for a
// CPU. -1 when the kernel keeps no such figure.
long run_delay_nsec(pid_t pid) {
  char path[64], buf[128];
  std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  char* end = nullptr;
  std::strtoul(buf, &end, 10);  // time on a CPU
  if (end == buf) return -1;
  char* after = nullptr;
  const unsigned long delay = std::strtoul(end, &after, 10);
  return after == end ? -1 : static_cast<long>(delay);
}

// Reads a small /proc file into buf (NUL-terminated); the bytes read, or 0.
std::size_t read_small(const char* path, char* buf, std::size_t size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = read(fd, buf + got, size - 1 - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (got == size - 1) break;
  }
  close(fd);
  buf[got] = 0;
  return got;
}

// A process's resident memory in KiB (statm's resident pages), 0 when it has ended.
long resident_kib(pid_t pid, long page_kib) {
  char path[64], buf[256];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
  if (read_small(path, buf, sizeof buf) == 0) return 0;
  unsigned long size = 0, resident = 0;
  if (std::sscanf(buf, "%lu %lu", &size, &resident) != 2) return 0;
  return static_cast<long>(resident) * page_kib;
}

// The resident memory of pid's descendants in KiB: the children listed by each of its threads,
// theirs, and so on. Processes that end meanwhile count nothing; at most `budget` processes are
// visited (a fork bomb is the CPU limit's and the group kill's).
long descendants_kib(pid_t pid, long page_kib, int depth, int& budget) {
  if (depth >= 32) return 0;
  char path[384], buf[4096];
  std::snprintf(path, sizeof path, "/proc/%d/task", static_cast<int>(pid));
  DIR* tasks = opendir(path);
  if (!tasks) return 0;
  long kib = 0;
  while (const dirent* t = readdir(tasks)) {
    if (t->d_name[0] == '.') continue;
    std::snprintf(path, sizeof path, "/proc/%d/task/%s/children", static_cast<int>(pid), t->d_name);
    if (read_small(path, buf, sizeof buf) == 0) continue;
    for (char* at = buf; budget > 0; --budget) {
      char* end = nullptr;
      const long child = std::strtol(at, &end, 10);
      if (end == at) break;
      kib += resident_kib(static_cast<pid_t>(child), page_kib) +
             descendants_kib(static_cast<pid_t>(child), page_kib, depth + 1, budget);
      at = end;
    }
  }
  closedir(tasks);
  return kib;
}

// Waits until the program has ended (not reaping it), watching its resident memory every 10 ms
// with its descendants' (looked for every 100 ms: a JVM's twenty threads cost twenty reads) and
// killing it (its group) once the sum is above limit_kib. Returns whether it was killed so;
// *peak_kib is the most it was seen to hold. Costs about 7 ms of CPU time per second of a JVM
// (18 ms when every look read the threads too).
bool watch_resident(pid_t pid, bool group, long limit_kib, long* peak_kib) {
  const long page_kib = std::max(1L, sysconf(_SC_PAGESIZE) / 1024);
  const int ended_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  bool stopped = false;
  long others = 0;  // the descendants', last looked at
  for (int tick = 0;; ++tick) {
    siginfo_t ended{};
    const int r = waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT | WNOHANG);
    if (r == 0 && ended.si_pid == pid) break;
    if (r != 0 && errno != EINTR) break;
    if (!stopped) {
      if (tick % 10 == 0) {
        int budget = 4096;
        others = descendants_kib(pid, page_kib, 0, budget);
      }
      const long kib = resident_kib(pid, page_kib) + others;
      *peak_kib = std::max(*peak_kib, kib);
      if (kib > limit_kib) {
        stopped = true;
        kill(group ? -pid : pid, SIGKILL);
      }
    }
    if (ended_fd >= 0) {
      pollfd p{ended_fd, POLLIN, 0};
      poll(&p, 1, 10);
    } else {
      const timespec tick_time{0, 10'000'000};
      nanosleep(&tick_time, nullptr);
    }
  }
  if (ended_fd >= 0) close(ended_fd);
  return stopped;
}

enum class Exec { done, no_room, ended, loader_failed };

// The entry point of the traced program when a loader runs before it, otherwise 0.
unsigned long loaded_entry(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/auxv", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  unsigned long pair[2], entry = 0, base = 0;
  while (read(fd, pair, sizeof pair) == static_cast<ssize_t>(sizeof pair) && pair[0] != 0) {
    if (pair[0] == 9) entry = pair[1];  // AT_ENTRY
    if (pair[0] == 7) base = pair[1];   // AT_BASE: where the loader is
  }
  close(fd);
  return base ? entry : 0;
}

// Runs the traced program's loader up to the program's entry point and lets the program go
// there. False when the loader ended (or was killed) before; *raw is then its status.
bool release_at_entry(pid_t pid, unsigned long entry, int* raw) {
#if defined(__x86_64__)
  errno = 0;
  const long word = ptrace(PTRACE_PEEKTEXT, pid, reinterpret_cast<void*>(entry), nullptr);
  if (errno != 0) return ptrace(PTRACE_DETACH, pid, nullptr, nullptr), true;
  const long trap = static_cast<long>((static_cast<unsigned long>(word) & ~0xffUL) | 0xccUL);  // int3
  if (ptrace(PTRACE_POKETEXT, pid, reinterpret_cast<void*>(entry), reinterpret_cast<void*>(trap)) != 0)
    return ptrace(PTRACE_DETACH, pid, nullptr, nullptr), true;
  long pass = 0;  // the signal to deliver when it goes on
  for (;;) {
    if (ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(pass)) != 0) return false;
    if (wait_for(pid, raw, 0, nullptr) != pid) return false;
    if (!WIFSTOPPED(*raw)) return false;  // the loader ended
    pass = WSTOPSIG(*raw);
    user_regs_struct regs{};
    if (pass == SIGTRAP && ptrace(PTRACE_GETREGS, pid, nullptr, &regs) == 0 && regs.rip == entry + 1) {
      ptrace(PTRACE_POKETEXT, pid, reinterpret_cast<void*>(entry), reinterpret_cast<void*>(word));
      regs.rip = entry;
      ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
      ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
      return true;
    }
  }
#else
  (void)entry;
  (void)raw;
  ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
  return true;
#endif
}

// Waits until the traced child has finished its exec and lets it go. no_room: its image did
// not fit (it is then reaped); ended: it ended before its exec completed (an exec error, which
// the child reported itself, or a kill).
Exec release_after_exec(pid_t pid, int* raw) {
  for (;;) {
    if (wait_for(pid, raw, WUNTRACED, nullptr) != pid || !WIFSTOPPED(*raw)) return Exec::ended;
    const int sig = WSTOPSIG(*raw);
    if (sig == SIGTRAP) {  // the stop at the end of a successful exec
      const unsigned long entry = loaded_entry(pid);
      if (entry == 0) {
        ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
        return Exec::done;
      }
      return release_at_entry(pid, entry, raw) ? Exec::done : Exec::loader_failed;
    }
    if (sig == SIGSEGV || sig == SIGBUS) {  // the kernel could not map the image
      kill(pid, SIGKILL);
      ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
      wait_for(pid, raw, 0, nullptr);
      return Exec::no_room;
    }
    if (sig == SIGSTOP && ptrace(PTRACE_CONT, pid, nullptr, nullptr) != 0) {
      kill(pid, SIGCONT);  // it could not be traced and stopped itself to say so: no check
      return Exec::done;
    }
    if (sig != SIGSTOP) ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(sig)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 9) return 125;
  const int exec_fd = std::atoi(argv[1]);
  const int usage_fd = std::atoi(argv[2]);
  const long as_bytes = std::atol(argv[3]);
  const long rss_bytes = std::atol(argv[4]);
  const long stack_bytes = std::atol(argv[5]);
  const long cpu_seconds = std::atol(argv[6]);
  const bool group = std::atoi(argv[7]) != 0;
  char** program = argv + 8;
  const pid_t self = getpid();
  fcntl(exec_fd, F_SETFD, FD_CLOEXEC);  // the program's exec closes the child's copy
  report(exec_fd, ck::kLaunchReady);
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = fork();
  if (pid < 0) {
    const int e = errno;
    report(exec_fd, 0);  // no program
    report(exec_fd, e);
    return 125;
  }
  if (pid == 0) {
    close(usage_fd);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != self) _exit(125);  // the launcher is already gone
    if (group) setpgid(0, 0);
    if (stack_bytes > 0) {
      const rlimit lim{static_cast<rlim_t>(stack_bytes), static_cast<rlim_t>(stack_bytes)};
      if (setrlimit(RLIMIT_STACK, &lim) != 0) {
        report(exec_fd, errno);
        _exit(127);
      }
    }
    if (cpu_seconds > 0) {
      // SIGXCPU at the limit, SIGKILL a second later for a program that catches it.
      const rlimit lim{static_cast<rlim_t>(cpu_seconds), static_cast<rlim_t>(cpu_seconds) + 1};
      if (setrlimit(RLIMIT_CPU, &lim) != 0) {
        report(exec_fd, errno);
        _exit(127);
      }
    }
    if (rss_bytes > 0) {  // not enforced by the kernel: the figure, for the program to read
      const rlimit lim{static_cast<rlim_t>(rss_bytes), static_cast<rlim_t>(rss_bytes)};
      if (setrlimit(RLIMIT_RSS, &lim) != 0) {
        report(exec_fd, errno);
        _exit(127);
      }
    }
    if (as_bytes > 0) {
      const rlimit lim{static_cast<rlim_t>(as_bytes), static_cast<rlim_t>(as_bytes)};
      if (setrlimit(RLIMIT_AS, &lim) != 0) {
        report(exec_fd, errno);
        _exit(127);
      }
      if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) raise(SIGSTOP);
    }
    if (std::strchr(program[0], '/')) {
      execv(program[0], program);
    } else {
      execvp(program[0], program);  // a bare name is looked up in PATH, as in a direct start
    }
    report(exec_fd, errno);
    _exit(127);
  }
  if (group) setpgid(pid, pid);  // as the child does: whichever comes first
  report(exec_fd, pid);
  int raw = 0;
  if (as_bytes > 0) {
    const Exec e = release_after_exec(pid, &raw);
    if (e == Exec::no_room) report(exec_fd, ENOMEM);
    if (e == Exec::loader_failed) {
      report(exec_fd, ck::kLoaderFailed);
      report(exec_fd, raw);
    }
    if (e != Exec::done) return 125;  // nothing ran; the start report says why
  }
  close(exec_fd);
  // The program holds the standard streams; without our copies the far ends see their end
  // (or a broken pipe) exactly when the program lets go of them.
  close(0);
  close(1);
  close(2);
  ck::UsageRecord record{};
  long watched_kib = 0;
  if (rss_bytes > 0) record.resident_stopped = watch_resident(pid, group, rss_bytes / 1024, &watched_kib) ? 1 : 0;
  // The program's run delay, read while it is still there to read: ended, not yet reaped.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  record.delay_nsec = run_delay_nsec(pid);
  rusage ru{};
  wait_for(pid, &raw, 0, &ru);
  clock_gettime(CLOCK_MONOTONIC, &end);
  record.raw_status = raw;
  record.user_usec = ru.ru_utime.tv_sec * 1000000L + ru.ru_utime.tv_usec;
  record.system_usec = ru.ru_stime.tv_sec * 1000000L + ru.ru_stime.tv_usec;
  record.peak_rss_kib = std::max(ru.ru_maxrss, watched_kib);
  record.wall_nsec = (end.tv_sec - start.tv_sec) * 1000000000L + (end.tv_nsec - start.tv_nsec);
  ssize_t ignored = write(usage_fd, &record, sizeof record);
  (void)ignored;
  close(usage_fd);
  if (WIFSIGNALED(raw)) {
    const int sig = WTERMSIG(raw);
    signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 125;
}
