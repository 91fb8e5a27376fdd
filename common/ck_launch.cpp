// ck_launch: starts a program and reports its resource use, from a process small enough that
// the figures are the program's own.
//
// Linux carries the peak memory of the process that calls exec over into the new program's
// figure, and a forked child starts with its parent's resident pages: a program started
// straight from a large test, benchmark or judge process reports that process's memory as
// its own peak. ck::Child starts this launcher instead (SpawnOptions::exact_usage); it forks
// the program from its own small image, waits for it and writes one UsageRecord to a pipe.
//
//   ck_launch EXEC_FD USAGE_FD PROGRAM [ARGS...]
// EXEC_FD receives errno if PROGRAM cannot be started (and closes on a successful exec);
// USAGE_FD receives the record when PROGRAM ends. The launcher then ends the same way the
// program did (same exit code, or the same signal), and if the launcher is killed, the
// program is killed with it.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "launch_record.h"

int main(int argc, char** argv) {
  if (argc < 4) return 125;
  const int exec_fd = std::atoi(argv[1]);
  const int usage_fd = std::atoi(argv[2]);
  const pid_t self = getpid();
  fcntl(exec_fd, F_SETFD, FD_CLOEXEC);  // the program's exec closes it: that is the success report
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    ssize_t ignored = write(exec_fd, &e, sizeof e);
    (void)ignored;
    return 125;
  }
  if (pid == 0) {
    close(usage_fd);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != self) _exit(125);  // the launcher is already gone
    if (std::strchr(argv[3], '/')) {
      execv(argv[3], argv + 3);
    } else {
      execvp(argv[3], argv + 3);  // a bare name is looked up in PATH, as in a direct start
    }
    int e = errno;
    ssize_t ignored = write(exec_fd, &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close(exec_fd);
  // The program holds the standard streams; without our copies the far ends see their end
  // (or a broken pipe) exactly when the program lets go of them.
  close(0);
  close(1);
  close(2);
  ck::UsageRecord record{};
  rusage ru{};
  int raw = 0;
  pid_t r;
  do {
    r = wait4(pid, &raw, 0, &ru);
  } while (r < 0 && errno == EINTR);
  clock_gettime(CLOCK_MONOTONIC, &end);
  record.raw_status = raw;
  record.user_usec = ru.ru_utime.tv_sec * 1000000L + ru.ru_utime.tv_usec;
  record.system_usec = ru.ru_stime.tv_sec * 1000000L + ru.ru_stime.tv_usec;
  record.peak_rss_kib = ru.ru_maxrss;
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
