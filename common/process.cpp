/*
 * Starts child programs with posix_spawn, connects their standard streams, and collects how they
 * ended and what they used. A Child starts its program directly or through ck_launch, which
 * reports the start over one pipe and the final usage over another; pid_ is then the launcher to
 * wait for, and program_ the program to signal. The status is collected once and kept in status_,
 * after which no more signals are sent. run() builds on Child: one poll loop feeds the input and
 * drains both outputs under a deadline and an output bound, then the child is killed if need be
 * and reaped.
 */
#include "process.h"

#include "cpu_pin.h"
#include "launch_record.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <stdexcept>

extern char** environ;

namespace ck {
namespace {

// Writing to a child that has closed its input would otherwise kill this whole process. With the
// signal ignored, write fails with EPIPE, which run() takes as the end of feeding. The setting is
// process-wide.
void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

// Resets the variable to -1, so a second call does nothing and cannot close an unrelated file that
// has since been given the same number.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

double seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6; }

// Fills either code or signal, depending on how the process ended; the other keeps its default.
// ru_maxrss is already in KiB on Linux.
ExitStatus decode(int raw, const rusage& ru) {
  ExitStatus s;
  s.exited = WIFEXITED(raw);
  if (s.exited) s.code = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) s.signal = WTERMSIG(raw);
  s.user_seconds = seconds(ru.ru_utime);
  s.system_seconds = seconds(ru.ru_stime);
  s.peak_rss_kib = ru.ru_maxrss;
  return s;
}

// ck_launch beside the running executable, or empty when there is none.
const std::string& launcher_path() {
  // Worked out once per process, so a launcher that appears or disappears later goes unnoticed.
  static const std::string path = [] {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    auto p = self.parent_path() / "ck_launch";
    return ::access(p.c_str(), X_OK) == 0 ? p.string() : std::string();
  }();
  return path;
}

// The one way a child starts: posix_spawn with the child's standard streams (and the
// launcher's descriptors 3 and 4) set, every signal at its default and unblocked, optionally
// a process group of its own, and, when cpu >= 0, the CPU pin, which a child takes from the
// thread that starts it. Returns the pid, or -errno.
pid_t spawn(std::vector<char*>& args, const int (&child_fd)[3], const int (&launch_fd)[2], int cpu, bool group,
            const std::filesystem::path& cwd, char* const* envp) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The folder change takes effect before the program is executed, so a relative program path
  // would be looked up in the new folder. The Child constructor makes such paths absolute first.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  for (int i = 0; i < 3; ++i) {
    // The duplicate does not carry O_CLOEXEC, so it survives the exec while the original is
    // closed. A descriptor of -1 leaves the stream as inherited.
    if (child_fd[i] >= 0) posix_spawn_file_actions_adddup2(&actions, child_fd[i], i);
  }
  for (int k = 0; k < 2; ++k) {
    if (launch_fd[k] >= 0) posix_spawn_file_actions_adddup2(&actions, launch_fd[k], 3 + k);
  }
  // Nothing else of ours: a descriptor another thread has open without O_CLOEXEC (a file being
  // written, which a build then runs) must not live on in the child (exec fails with "Text
  // file busy" while any process holds a file open for writing).
  posix_spawn_file_actions_addclosefrom_np(&actions, launch_fd[0] >= 0 ? 5 : 3);
  // Ignored signals and the signal mask pass through exec. Without this reset a child would start
  // with SIGPIPE ignored, as ignore_sigpipe_once() set it here, and with whatever this thread has
  // blocked.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (group) {
    // Group 0 means a new group whose id is the child's own pid, which is why the constructor can
    // use the pid as group_.
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);

  pid_t pid = -1;
  int rc = 0;
  {
    // The block keeps the pin to the spawn alone. posix_spawn returns its error number instead of
    // setting errno, so errno is read only for a failed pin. A name without a slash is searched
    // for on PATH.
    const ScopedPin pin(cpu);
    rc = !pin.ok() ? errno
         : std::strchr(args[0], '/') ? ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp)
                                     : ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp);
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // One value carries both outcomes: a positive pid, or a negative error, such as -2 for ENOENT.
  return rc == 0 ? pid : -rc;
}

[[noreturn]] void fail(const std::string& what, int e) { throw std::runtime_error(what + ": " + std::strerror(e)); }

}  // namespace

// Gives, for example, "exit status 3" or "signal 9 (SIGKILL)"; a signal without a known
// abbreviation is shown by number only.
std::string ExitStatus::describe() const {
  if (exited) return "exit status " + std::to_string(code);
  const char* name = sigabbrev_np(signal);
  return "signal " + std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : std::string());
}

// The destructor does not run when a constructor throws, so the failure paths clean up themselves:
// through failing() until the child exists, and through wait() and release() afterwards.
Child::Child(std::span<const std::string> argv, const ProcessOptions& options) {
  if (argv.empty()) throw std::runtime_error("cannot start a program: empty command");
  ignore_sigpipe_once();

  // A positive limit makes the launcher mandatory, and its absence an error. exact_usage only
  // prefers it: without ck_launch the program is started directly and the usage comes from wait4.
  const bool limits = options.memory_limit_bytes > 0 || options.resident_limit_bytes > 0 ||
                      options.stack_limit_bytes > 0 || options.cpu_limit_seconds > 0;
  const bool launch = limits || (options.exact_usage && !launcher_path().empty());
  if (launch && launcher_path().empty())
    throw std::runtime_error("cannot start " + argv[0] + " under limits: ck_launch is not beside " +
                             std::filesystem::read_symlink("/proc/self/exe").filename().string());

  // Child-side descriptors for 0, 1, 2 and our ends of the pipes; the launcher's two pipes.
  int child_fd[3] = {-1, -1, -1};
  int ours[3] = {-1, -1, -1};
  int report[2] = {-1, -1}, usage[2] = {-1, -1}, launch_fd[2] = {-1, -1};
  auto close_all = [&] {
    for (int i = 0; i < 3; ++i) {
      close_fd(child_fd[i]);
      close_fd(ours[i]);
    }
    for (int* fd : {&report[0], &report[1], &usage[0], &usage[1], &launch_fd[0], &launch_fd[1]}) close_fd(*fd);
  };
  // Takes errno before close_all(), whose close calls could overwrite it.
  auto failing = [&](const std::string& what) {
    const int e = errno;
    close_all();
    fail(what, e);
  };
  const Stream* streams[3] = {&options.in, &options.out, &options.err};
  for (int i = 0; i < 3; ++i) {
    const Stream& s = *streams[i];
    switch (s.kind) {
      case Stream::Kind::pipe: {
        int p[2];
        // O_CLOEXEC keeps the pipe out of programs started elsewhere in this process. A stray copy
        // of a write end would keep the reader from ever seeing the end of the stream.
        if (::pipe2(p, O_CLOEXEC) != 0) failing("cannot create a pipe");
        // For standard input the child reads and we write; for the two outputs it is the other way
        // round.
        child_fd[i] = i == 0 ? p[0] : p[1];
        ours[i] = i == 0 ? p[1] : p[0];
        break;
      }
      case Stream::Kind::inherit:
        break;
      case Stream::Kind::null:
      case Stream::Kind::file: {
        const char* path = s.kind == Stream::Kind::null ? "/dev/null" : s.path.c_str();
        // An output file is created if absent and emptied if present, so its earlier contents are
        // lost even when the program then fails to start.
        int flags = i == 0 ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
        child_fd[i] = ::open(path, flags | O_CLOEXEC, 0644);
        if (child_fd[i] < 0) failing("cannot open " + std::string(path));
        break;
      }
    }
  }

  std::vector<std::string> launch_args;
  if (launch) {
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(usage, O_CLOEXEC) != 0) failing("cannot create a pipe");
    // The launcher finds its two descriptors at 3 and 4. Copies at 10 and up are what the
    // child duplicates from, so no stream descriptor can be in their way.
    launch_fd[0] = ::fcntl(report[1], F_DUPFD_CLOEXEC, 10);
    launch_fd[1] = ::fcntl(usage[1], F_DUPFD_CLOEXEC, 10);
    if (launch_fd[0] < 0 || launch_fd[1] < 0) failing("cannot duplicate a descriptor");
    // The arguments are positional. Limits count only when positive, so a negative value is passed
    // as 0, the same as no limit.
    launch_args = {launcher_path(),
                   "3",
                   "4",
                   std::to_string(std::max(options.memory_limit_bytes, 0L)),
                   std::to_string(std::max(options.resident_limit_bytes, 0L)),
                   std::to_string(std::max(options.stack_limit_bytes, 0L)),
                   std::to_string(std::max(options.cpu_limit_seconds, 0L)),
                   options.own_group ? "1" : "0"};
  }
  // In another working folder a program named by a relative path is still ours.
  std::string program = argv[0];
  // With a cwd given, "bin/a" is resolved against our own folder, while a bare name such as "sort"
  // is left as it is.
  if (!options.cwd.empty() && program.find('/') != std::string::npos && program.front() != '/')
    program = std::filesystem::absolute(program).string();
  // Holds raw pointers into launch_args, program and the caller's argv, so none of them may change
  // before spawn() returns.
  std::vector<char*> args;
  for (auto& a : launch_args) args.push_back(a.data());
  args.push_back(program.data());
  for (const auto& a : argv.subspan(1)) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  // A given env replaces the whole environment; it is not added to ours.
  if (options.env) {
    for (const auto& e : *options.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }

  // Through the launcher, the program gets the group, not the launcher.
  const pid_t pid = spawn(args, child_fd, launch_fd, options.cpu, options.own_group && !launch, options.cwd,
                          options.env ? envp.data() : environ);
  if (pid < 0) {
    // failing() reads errno, so the error that spawn() returned is put there first.
    errno = static_cast<int>(-pid);
    failing("cannot start " + (launch ? launcher_path() + " for " : std::string()) + argv[0]);
  }
  // Our copies of the child's ends must go. While a write end stays open here, reading the child's
  // output would never reach its end, and the report loop below would wait forever on a program
  // that started well.
  for (int i = 0; i < 3; ++i) close_fd(child_fd[i]);
  for (int* fd : {&report[1], &usage[1], &launch_fd[0], &launch_fd[1]}) close_fd(*fd);
  // Without the launcher these values are final. With it, program_ and group_ hold the launcher's
  // pid only until its report names the program.
  pid_ = pid;
  program_ = pid;
  group_ = options.own_group ? pid : -1;
  in_ = ours[0];
  out_ = ours[1];
  err_ = ours[2];
  usage_ = usage[0];
  if (!launch) return;

  // The launcher's start report: kLaunchReady and the program's pid, then an errno if the
  // program did not start, then the end of the pipe once it runs.
  int said[4] = {0, 0, 0, 0};
  // A read may return part of the report, so the bytes are collected until the pipe ends or four
  // ints are there. With 4-byte ints, 8 bytes mean the program runs, 12 carry an errno, and 16 a
  // loader failure with its raw wait status.
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(report[0], reinterpret_cast<char*>(said) + got, sizeof said - got);
    if (n > 0) got += static_cast<std::size_t>(n);
    if (n == 0 || got == sizeof said || (n < 0 && errno != EINTR)) break;
  }
  close_fd(report[0]);
  if (got >= 2 * sizeof(int) && said[0] == kLaunchReady) {
    if (said[1] > 0) program_ = said[1];
    if (options.own_group && said[1] > 0) group_ = said[1];
    if (got == 2 * sizeof(int)) return;
  }
  // The program did not start. The launcher is waited for first, because release() on an unreaped
  // child would kill it and its own status, needed for the last message, would be lost.
  const ExitStatus launcher = wait();
  release();
  // The shift turns bytes into whole MiB, rounding down: 268435456 gives 256.
  const std::string under = options.memory_limit_bytes > 0
                                ? " under the memory limit of " + std::to_string(options.memory_limit_bytes >> 20) + " MiB"
                                : std::string();
  // said[3] is a wait status, decoded with zero usage since only its description is wanted. Under
  // a memory limit the failure gets its own exception type, so a caller can tell a limit that is
  // too tight from other failures.
  if (got == sizeof said && said[2] == kLoaderFailed) {
    rusage none{};
    const std::string what = "cannot start " + argv[0] + under + ": its loader ended with " +
                             decode(said[3], none).describe() + " before the program ran";
    if (!under.empty()) throw NoRoomToStart(what);
    throw std::runtime_error(what);
  }
  if (got >= 3 * sizeof(int)) {
    if (said[2] == ENOMEM && !under.empty())
      throw NoRoomToStart("cannot start " + argv[0] + under + ": " + std::strerror(ENOMEM));
    fail("cannot start " + argv[0], said[2]);
  }
  // Fewer than three ints arrived and no valid start was reported, so the launcher's own end is
  // all there is to tell.
  throw std::runtime_error("cannot start " + argv[0] + ": its launcher " + launcher_path() + " ended with " +
                           launcher.describe() + " before it ran");
}

Child::Child(Child&& other) noexcept
    : pid_(other.pid_),
      in_(other.in_),
      out_(other.out_),
      err_(other.err_),
      usage_(other.usage_),
      program_(other.program_),
      group_(other.group_),
      exit_fd_(other.exit_fd_),
      status_(other.status_) {
  // The emptied object has no pid and no descriptors, so its destructor neither closes nor kills
  // what now belongs to this one.
  other.pid_ = -1;
  other.in_ = other.out_ = other.err_ = other.usage_ = other.exit_fd_ = -1;
  other.status_.reset();
}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The child held so far is killed if not yet reaped, and waited for, before its fields are
    // overwritten; otherwise it would be left behind with its descriptors open.
    release();
    pid_ = other.pid_;
    in_ = other.in_;
    out_ = other.out_;
    err_ = other.err_;
    usage_ = other.usage_;
    program_ = other.program_;
    group_ = other.group_;
    exit_fd_ = other.exit_fd_;
    status_ = other.status_;
    other.pid_ = -1;
    other.in_ = other.out_ = other.err_ = other.usage_ = other.exit_fd_ = -1;
    other.status_.reset();
  }
  return *this;
}

Child::~Child() { release(); }

// Blocks until a killed child is reaped, so no zombie stays. usage_ is closed only after wait(),
// because finish() reads the record from it. With pid_ at -1, a second call does nothing.
void Child::release() {
  close_fd(in_);
  close_fd(out_);
  close_fd(err_);
  if (pid_ > 0 && !status_) {
    kill_group(SIGKILL);
    wait();
  }
  close_fd(usage_);
  close_fd(exit_fd_);
  pid_ = -1;
}

int Child::exit_fd() {
  // A pidfd turns readable when the process ends, so it can be given to poll. It is opened on
  // first use and refers to pid_, the same process that wait4 collects. The result is -1 if the
  // call fails or the child was reaped before any was opened.
  if (exit_fd_ < 0 && pid_ > 0 && !status_) exit_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  return exit_fd_;
}

void Child::close_stdin() { close_fd(in_); }
void Child::close_stdout() { close_fd(out_); }
void Child::close_stderr() { close_fd(err_); }

void Child::kill(int sig) {
  // Once the child is reaped its pid may belong to another process, hence the check of status_.
  // The signal goes to the program, not to the launcher.
  if (pid_ > 0 && !status_) ::kill(program_, sig);
}

void Child::kill_group(int sig) {
  // A negative pid addresses the whole process group, which also reaches the program's own
  // children in it. Without a group only the program is signalled.
  if (pid_ > 0 && !status_) ::kill(group_ > 0 ? -group_ : program_, sig);
}

ExitStatus Child::wait() {
  if (status_) return *status_;
  int raw = 0;
  rusage ru{};
  pid_t r;
  do {
    r = ::wait4(pid_, &raw, 0, &ru);
  } while (r < 0 && errno == EINTR);
  // If wait4 fails for good, a default status is stored, so later calls return at once and do not
  // try again.
  status_ = r == pid_ ? finish(raw, ru) : ExitStatus{};
  return *status_;
}

// The status of an ended child; through the launcher, the program's own record when the
// launcher lived to write it.
ExitStatus Child::finish(int raw, const rusage& ru) {
  // No usage pipe means the child was started directly, so raw and ru are the program's own.
  if (usage_ < 0) return decode(raw, ru);
  UsageRecord record{};
  ssize_t got;
  do {
    got = ::read(usage_, &record, sizeof record);
  } while (got < 0 && errno == EINTR);
  close_fd(usage_);
  // Without a complete record, the launcher's own ending and usage are reported instead.
  if (got != static_cast<ssize_t>(sizeof record)) return decode(raw, ru);
  rusage own{};
  // The record holds whole microseconds: 2500000 becomes 2 s and 500000 µs, which decode() turns
  // back into 2.5.
  own.ru_utime = {record.user_usec / 1000000, record.user_usec % 1000000};
  own.ru_stime = {record.system_usec / 1000000, record.system_usec % 1000000};
  own.ru_maxrss = record.peak_rss_kib;
  ExitStatus s = decode(record.raw_status, own);
  s.wall_seconds = static_cast<double>(record.wall_nsec) * 1e-9;
  // Any negative delay becomes exactly -1, the mark for an unknown figure, as in the schedstat
  // functions below.
  s.delay_seconds = record.delay_nsec < 0 ? -1 : static_cast<double>(record.delay_nsec) * 1e-9;
  s.resident_stopped = record.resident_stopped != 0;
  return s;
}

std::optional<ExitStatus> Child::try_wait() {
  if (status_) return status_;
  int raw = 0;
  rusage ru{};
  // WNOHANG returns 0 while the child still runs, and status_ then stays empty. An interrupted
  // call does the same, and the next call asks again.
  pid_t r = ::wait4(pid_, &raw, WNOHANG, &ru);
  if (r == pid_) status_ = finish(raw, ru);
  return status_;
}

namespace {

// The second figure of a schedstat file (nanoseconds runnable, waiting for a CPU), or -1.
double schedstat_delay(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[128];
  // One byte is kept back for the terminator that sscanf needs.
  const ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  unsigned long long on_cpu = 0, delay = 0;
  if (std::sscanf(buf, "%llu %llu", &on_cpu, &delay) != 2) return -1;
  // For a file starting "5000000 2000000" the result is 0.002 seconds.
  return static_cast<double>(delay) * 1e-9;
}

}  // namespace

double thread_run_delay_seconds() { return schedstat_delay("/proc/thread-self/schedstat"); }

// Adds up the threads alive at this moment; those that have already ended are not counted. The
// result is -1 if not one could be read, so 0 really means no waiting.
double run_delay_seconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  double sum = 0;
  bool any = false;
  for (const auto& t : std::filesystem::directory_iterator(tasks, ec)) {
    const double d = schedstat_delay((t.path() / "schedstat").c_str());
    if (d < 0) continue;  // a thread that ended meanwhile
    sum += d;
    any = true;
  }
  return any ? sum : -1;
}

// Runs a program to its end and returns its output, status and times. Failing to start throws from
// the Child constructor, whereas a timeout or too much output is reported in the result.
RunResult run(std::span<const std::string> argv, std::string_view input, const RunOptions& options) {
  using clock = std::chrono::steady_clock;
  ProcessOptions spawn = options;
  // Whatever streams the caller's options name are replaced, since the loop below needs all three
  // as pipes.
  spawn.in = spawn.out = spawn.err = Stream::piped();
  const auto start = clock::now();
  // Counted from before the spawn, so the time to start the program uses up part of the timeout.
  const auto deadline = start + options.timeout;
  Child child(argv, spawn);
  RunResult result;

  // A blocking write of a large input could stall here while the child stalls on a full output
  // pipe, and neither would move again. Only our ends are changed; the child's ends keep blocking
  // as usual.
  for (int fd : {child.stdin_fd(), child.stdout_fd(), child.stderr_fd()}) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  std::size_t written = 0;
  // Closing at once lets the child see the end of its input.
  if (input.empty()) child.close_stdin();

  char buf[65536];
  // Open outputs alone keep the loop going: once both are closed, input not yet written is
  // dropped.
  while (child.stdout_fd() >= 0 || child.stderr_fd() >= 0) {
    const auto now = clock::now();
    // Checked on every round, so a child that keeps writing without pause is stopped too.
    if (now >= deadline) {
      result.timed_out = true;
      break;
    }
    pollfd fds[3];
    int count = 0;
    if (child.stdin_fd() >= 0) fds[count++] = {child.stdin_fd(), POLLOUT, 0};
    if (child.stdout_fd() >= 0) fds[count++] = {child.stdout_fd(), POLLIN, 0};
    if (child.stderr_fd() >= 0) fds[count++] = {child.stderr_fd(), POLLIN, 0};
    // The cast cuts off fractions, so one is added: with 0.4 ms left, poll waits 1 ms instead of
    // returning at once and spinning.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(left));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < count; ++k) {
      // Hang-ups and errors also set revents, so a closed pipe comes through here and is noticed
      // by the read or write below.
      if (fds[k].revents == 0) continue;
      const int fd = fds[k].fd;
      if (fd == child.stdin_fd()) {
        ssize_t w = ::write(fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A partial write goes on in the next round. The pipe is closed after the last byte, or
        // when the child has stopped reading, which is not counted as a failure of the run.
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) child.close_stdin();
      } else {
        std::string& sink = fd == child.stdout_fd() ? result.out : result.err;
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r > 0) {
          sink.append(buf, static_cast<std::size_t>(r));
          // Both outputs share one bound, checked after appending, so the result can exceed it by
          // up to one buffer of 65536 bytes. The goto leaves both loops, where a break would leave
          // only the inner one.
          if (result.out.size() + result.err.size() > options.output_limit) {
            result.output_limited = true;
            goto done;
          }
        } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
          if (fd == child.stdout_fd()) {
            child.close_stdout();
          } else {
            child.close_stderr();
          }
        }
      }
    }
  }
done:
  // Read before the kill, because the thread entries under /proc go away with the process.
  if (result.timed_out) result.stop_delay_seconds = run_delay_seconds(child.program_pid());
  if (result.timed_out || result.output_limited) child.kill_group();
  // Closing our ends before waiting keeps a child from blocking on a full pipe that is no longer
  // read.
  child.close_stdin();
  child.close_stdout();
  child.close_stderr();
  // A child that closed its outputs but goes on running is still bound by the deadline. Waited
  // for on its exit descriptor, so that this thread wakes only when something happens.
  while (!child.try_wait()) {
    const auto now = clock::now();
    if (now >= deadline) {
      result.timed_out = true;
      result.stop_delay_seconds = run_delay_seconds(child.program_pid());
      child.kill_group();
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    pollfd exit{child.exit_fd(), POLLIN, 0};
    // The wait is capped at one second, so the deadline is looked at again at least that often and
    // the value fits an int. Without an exit descriptor the loop falls back to asking every
    // millisecond.
    if (exit.fd >= 0) {
      ::poll(&exit, 1, static_cast<int>(std::min<long long>(left, 1000)));
    } else {
      ::usleep(1000);
    }
  }
  // Returns the status that try_wait() already stored, or blocks until the killed child is reaped.
  result.status = child.wait();
  // Spans from before the spawn to after the reaping, unlike status.wall_seconds, which comes from
  // the launcher's record.
  result.wall_seconds = std::chrono::duration<double>(clock::now() - start).count();
  return result;
}

}  // namespace ck
