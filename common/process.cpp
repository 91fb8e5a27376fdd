#include "process.h"

#include "launch_record.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <stdexcept>

extern char** environ;

namespace ck {
namespace {

void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

double seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6; }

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

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void child_fail(int report_fd) {
  int e = errno;
  ssize_t ignored = ::write(report_fd, &e, sizeof e);
  (void)ignored;
  _exit(127);
}

// ck_launch beside the running executable, or empty when there is none.
const std::string& launcher_path() {
  static const std::string path = [] {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    auto p = self.parent_path() / "ck_launch";
    return ::access(p.c_str(), X_OK) == 0 ? p.string() : std::string();
  }();
  return path;
}

// posix_spawn with the child's standard streams (and the launcher's descriptors 3 and 4) set,
// every signal at its default and unblocked, and, when cpu >= 0, the CPU pin, which a child
// takes from the thread that starts it. Returns the pid, or -errno.
pid_t spawn_light(std::vector<char*>& args, const int (&child_fd)[3], const int (&launch_fd)[2], int cpu) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  for (int i = 0; i < 3; ++i) {
    if (child_fd[i] >= 0) posix_spawn_file_actions_adddup2(&actions, child_fd[i], i);
  }
  for (int k = 0; k < 2; ++k) {
    if (launch_fd[k] >= 0) posix_spawn_file_actions_adddup2(&actions, launch_fd[k], 3 + k);
  }
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  cpu_set_t saved;
  const bool pin = cpu >= 0;
  if (pin) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (::sched_getaffinity(0, sizeof saved, &saved) != 0 || ::sched_setaffinity(0, sizeof one, &one) != 0) {
      const int e = errno;
      posix_spawnattr_destroy(&attr);
      posix_spawn_file_actions_destroy(&actions);
      return -e;
    }
  }
  pid_t pid = -1;
  const int rc = std::strchr(args[0], '/') ? ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ)
                                           : ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  if (pin) ::sched_setaffinity(0, sizeof saved, &saved);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -rc;
}

}  // namespace

std::string ExitStatus::describe() const {
  if (exited) return "exit status " + std::to_string(code);
  const char* name = sigabbrev_np(signal);
  return "signal " + std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : std::string());
}

Child::Child(std::span<const std::string> argv, const SpawnOptions& options) {
  if (argv.empty()) throw std::runtime_error("cannot start a program: empty command");
  ignore_sigpipe_once();

  const bool launch = options.exact_usage && !launcher_path().empty();

  // Child-side descriptors for 0, 1, 2 and our ends of the pipes.
  int child_fd[3] = {-1, -1, -1};
  int ours[3] = {-1, -1, -1};
  const Stream* streams[3] = {&options.in, &options.out, &options.err};
  auto cleanup = [&] {
    for (int i = 0; i < 3; ++i) {
      close_fd(child_fd[i]);
      close_fd(ours[i]);
    }
  };
  for (int i = 0; i < 3; ++i) {
    const Stream& s = *streams[i];
    switch (s.kind) {
      case Stream::Kind::pipe: {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) {
          cleanup();
          throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
        }
        child_fd[i] = i == 0 ? p[0] : p[1];
        ours[i] = i == 0 ? p[1] : p[0];
        break;
      }
      case Stream::Kind::inherit:
        break;
      case Stream::Kind::null:
      case Stream::Kind::file: {
        const char* path = s.kind == Stream::Kind::null ? "/dev/null" : s.path.c_str();
        int flags = i == 0 ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
        child_fd[i] = ::open(path, flags | O_CLOEXEC, 0644);
        if (child_fd[i] < 0) {
          int e = errno;
          cleanup();
          throw std::runtime_error("cannot open " + std::string(path) + ": " + std::strerror(e));
        }
        break;
      }
    }
  }

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    cleanup();
    throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
  }

  int usage[2] = {-1, -1};
  if (launch && ::pipe2(usage, O_CLOEXEC) != 0) {
    int e = errno;
    cleanup();
    ::close(report[0]);
    ::close(report[1]);
    throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(e));
  }

  // The launcher finds its two descriptors at 3 and 4. Copies at 10 and up are what the child
  // duplicates from, so no stream descriptor can be in their way.
  int launch_fd[2] = {-1, -1};
  if (launch) {
    launch_fd[0] = ::fcntl(report[1], F_DUPFD_CLOEXEC, 10);
    launch_fd[1] = ::fcntl(usage[1], F_DUPFD_CLOEXEC, 10);
  }
  std::vector<std::string> launch_args;
  if (launch) launch_args = {launcher_path(), "3", "4"};
  std::vector<char*> args;
  for (auto& a : launch_args) args.push_back(a.data());
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto close_all = [&] {
    cleanup();
    for (int fd : {report[0], report[1], usage[0], usage[1], launch_fd[0], launch_fd[1]}) {
      if (fd >= 0) ::close(fd);
    }
  };

  pid_t pid = -1;
  if (options.memory_limit_bytes <= 0 && options.stack_limit_bytes <= 0) {
    // Without limits to set, posix_spawn starts the child without copying our address space:
    // its cost does not grow with our size as a fork's does.
    pid = spawn_light(args, child_fd, launch_fd, options.cpu);
    if (pid < 0) {
      const int e = static_cast<int>(-pid);
      close_all();
      throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(e));
    }
  } else {
    // Everything the child needs is built before the fork: after it, only async-signal-safe calls.
    pid = ::fork();
    if (pid < 0) {
      int e = errno;
      close_all();
      throw std::runtime_error(std::string("cannot fork: ") + std::strerror(e));
    }
    if (pid == 0) {
      for (int i = 0; i < 3; ++i) {
        if (child_fd[i] >= 0 && ::dup2(child_fd[i], i) < 0) child_fail(report[1]);
      }
      for (int k = 0; k < 2; ++k) {
        if (launch_fd[k] >= 0 && ::dup2(launch_fd[k], 3 + k) < 0) child_fail(report[1]);
      }
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      ::sigaction(SIGPIPE, &dfl, nullptr);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (options.memory_limit_bytes > 0) {
        rlimit lim{static_cast<rlim_t>(options.memory_limit_bytes), static_cast<rlim_t>(options.memory_limit_bytes)};
        if (::setrlimit(RLIMIT_AS, &lim) != 0) child_fail(report[1]);
      }
      if (options.stack_limit_bytes > 0) {
        rlimit lim{static_cast<rlim_t>(options.stack_limit_bytes), static_cast<rlim_t>(options.stack_limit_bytes)};
        if (::setrlimit(RLIMIT_STACK, &lim) != 0) child_fail(report[1]);
      }
      if (options.cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(options.cpu, &set);
        if (::sched_setaffinity(0, sizeof set, &set) != 0) child_fail(report[1]);
      }
      if (std::strchr(args[0], '/')) {
        ::execv(args[0], args.data());
      } else {
        ::execvp(args[0], args.data());
      }
      child_fail(report[1]);
    }
  }
  for (int& fd : launch_fd) close_fd(fd);

  ::close(report[1]);
  if (launch) ::close(usage[1]);
  for (int i = 0; i < 3; ++i) close_fd(child_fd[i]);
  int child_errno = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  pid_ = pid;
  in_ = ours[0];
  out_ = ours[1];
  err_ = ours[2];
  usage_ = usage[0];
  if (got > 0) {
    wait();
    release();
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(child_errno));
  }
}

Child::Child(Child&& other) noexcept
    : pid_(other.pid_),
      in_(other.in_),
      out_(other.out_),
      err_(other.err_),
      usage_(other.usage_),
      status_(other.status_) {
  other.pid_ = -1;
  other.in_ = other.out_ = other.err_ = other.usage_ = -1;
  other.status_.reset();
}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = other.pid_;
    in_ = other.in_;
    out_ = other.out_;
    err_ = other.err_;
    usage_ = other.usage_;
    status_ = other.status_;
    other.pid_ = -1;
    other.in_ = other.out_ = other.err_ = other.usage_ = -1;
    other.status_.reset();
  }
  return *this;
}

Child::~Child() { release(); }

void Child::release() {
  close_fd(in_);
  close_fd(out_);
  close_fd(err_);
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  close_fd(usage_);
  pid_ = -1;
}

void Child::close_stdin() { close_fd(in_); }
void Child::close_stdout() { close_fd(out_); }
void Child::close_stderr() { close_fd(err_); }

void Child::kill(int sig) {
  if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

ExitStatus Child::wait() {
  if (status_) return *status_;
  int raw = 0;
  rusage ru{};
  pid_t r;
  do {
    r = ::wait4(pid_, &raw, 0, &ru);
  } while (r < 0 && errno == EINTR);
  status_ = r == pid_ ? finish(raw, ru) : ExitStatus{};
  return *status_;
}

// The status of an ended child; through the launcher, the program's own record when the
// launcher lived to write it.
ExitStatus Child::finish(int raw, const rusage& ru) {
  if (usage_ < 0) return decode(raw, ru);
  UsageRecord record{};
  ssize_t got;
  do {
    got = ::read(usage_, &record, sizeof record);
  } while (got < 0 && errno == EINTR);
  close_fd(usage_);
  if (got != static_cast<ssize_t>(sizeof record)) return decode(raw, ru);
  rusage own{};
  own.ru_utime = {record.user_usec / 1000000, record.user_usec % 1000000};
  own.ru_stime = {record.system_usec / 1000000, record.system_usec % 1000000};
  own.ru_maxrss = record.peak_rss_kib;
  ExitStatus s = decode(record.raw_status, own);
  s.wall_seconds = static_cast<double>(record.wall_nsec) * 1e-9;
  return s;
}

std::optional<ExitStatus> Child::try_wait() {
  if (status_) return status_;
  int raw = 0;
  rusage ru{};
  pid_t r = ::wait4(pid_, &raw, WNOHANG, &ru);
  if (r == pid_) status_ = finish(raw, ru);
  return status_;
}

RunResult run(std::span<const std::string> argv, std::string_view input, const RunOptions& options) {
  using clock = std::chrono::steady_clock;
  SpawnOptions spawn;
  spawn.memory_limit_bytes = options.memory_limit_bytes;
  spawn.stack_limit_bytes = options.stack_limit_bytes;
  spawn.cpu = options.cpu;
  spawn.exact_usage = options.exact_usage;
  const auto start = clock::now();
  const auto deadline = start + options.timeout;
  Child child(argv, spawn);
  RunResult result;

  for (int fd : {child.stdin_fd(), child.stdout_fd(), child.stderr_fd()}) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  std::size_t written = 0;
  if (input.empty()) child.close_stdin();

  char buf[65536];
  while (child.stdout_fd() >= 0 || child.stderr_fd() >= 0) {
    const auto now = clock::now();
    if (now >= deadline) {
      result.timed_out = true;
      break;
    }
    pollfd fds[3];
    int count = 0;
    if (child.stdin_fd() >= 0) fds[count++] = {child.stdin_fd(), POLLOUT, 0};
    if (child.stdout_fd() >= 0) fds[count++] = {child.stdout_fd(), POLLIN, 0};
    if (child.stderr_fd() >= 0) fds[count++] = {child.stderr_fd(), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(left));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < count; ++k) {
      if (fds[k].revents == 0) continue;
      const int fd = fds[k].fd;
      if (fd == child.stdin_fd()) {
        ssize_t w = ::write(fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) child.close_stdin();
      } else {
        std::string& sink = fd == child.stdout_fd() ? result.out : result.err;
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r > 0) {
          sink.append(buf, static_cast<std::size_t>(r));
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
  if (result.timed_out || result.output_limited) child.kill();
  child.close_stdin();
  child.close_stdout();
  child.close_stderr();
  // A child that closed its outputs but goes on running is still bound by the deadline.
  while (!child.try_wait()) {
    if (clock::now() >= deadline) {
      result.timed_out = true;
      child.kill();
      break;
    }
    ::usleep(1000);
  }
  result.status = child.wait();
  result.wall_seconds = std::chrono::duration<double>(clock::now() - start).count();
  return result;
}

}  // namespace ck
