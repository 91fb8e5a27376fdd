#include "session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace prime_judge {
namespace {

using Clock = std::chrono::steady_clock;

// Messages with which a program (or its runtime) reports that memory was refused.
constexpr std::string_view kRefusals[] = {"bad_alloc", "Cannot allocate memory", "out of memory",
                                          "cannot start a thread with a 256 MiB stack"};
constexpr std::size_t kCarry = 64;    // longer than every message above
constexpr std::size_t kTail = 1024;   // stderr bytes kept for the last line

// One running program as the watchdog sees it. Owned by the run; the watchdog touches it only
// while it is registered, and always under the watchdog's lock.
struct Watch {
  std::uint64_t id = 0;
  pid_t pid = -1;
  int fd = -1;  // our own copy of the program's stderr, non-blocking
  Clock::time_point deadline;
  bool forward = false;
  std::string carry, tail;
  bool refused = false;
  bool timed_out = false;
  bool registered = false;
};

// Takes in a chunk of a program's stderr: passes it on if asked, looks for refused
// allocations, keeps the tail for the last line.
void take(Watch& w, std::string_view chunk) {
  if (w.forward) {
    for (std::size_t done = 0; done < chunk.size();) {
      const ssize_t n = ::write(2, chunk.data() + done, chunk.size() - done);
      if (n <= 0 && errno != EINTR) break;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }
  std::string window = w.carry;
  window.append(chunk.substr(0, std::min(chunk.size(), kCarry)));
  for (std::string_view m : kRefusals)
    if (window.find(m) != std::string::npos || chunk.find(m) != std::string_view::npos) w.refused = true;
  // The last bytes seen, for a message cut in two by the chunks.
  w.carry = chunk.size() >= kCarry ? std::string(chunk.substr(chunk.size() - kCarry))
                                   : window.substr(window.size() > kCarry ? window.size() - kCarry : 0);
  w.tail.append(chunk.substr(chunk.size() > kTail ? chunk.size() - kTail : 0));
  if (w.tail.size() > 2 * kTail) w.tail.erase(0, w.tail.size() - kTail);
}

// Reads what there is of a program's stderr; closes it at its end.
void drain(Watch& w, std::span<char> buf) {
  while (w.fd >= 0) {
    const ssize_t n = ::read(w.fd, buf.data(), buf.size());
    if (n > 0) {
      take(w, {buf.data(), static_cast<std::size_t>(n)});
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      ::close(w.fd);
      w.fd = -1;
    }
  }
}

// One thread for the whole judge: kills each program at its deadline and reads the stderr of
// programs while they run. A run registers its watch when the program starts and takes it back,
// without waiting for this thread, once the program has ended; the run then reads the rest of
// the stderr itself.
class Watchdog {
 public:
  static Watchdog& get() {
    static Watchdog w;
    return w;
  }
  void add(Watch& w) {
    std::lock_guard lock(mu_);
    w.id = ++last_id_;
    w.registered = true;
    watches_.push_back(&w);
    wake();
  }
  // After this, the watchdog no longer touches w nor its pid.
  void remove(Watch& w) {
    std::lock_guard lock(mu_);
    if (!w.registered) return;
    std::erase(watches_, &w);
    w.registered = false;
  }

 private:
  Watchdog() {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create the watchdog's pipe");
    thread_ = std::thread([this] { loop(); });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
      wake();
    }
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  void wake() {
    const char c = 0;
    ssize_t ignored = ::write(wake_[1], &c, 1);
    (void)ignored;
  }

  void loop() {
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;  // the watch behind fds[k + 1]
    for (;;) {
      int timeout = -1;
      {
        std::lock_guard lock(mu_);
        if (stop_) return;
        const auto now = Clock::now();
        fds.assign(1, pollfd{wake_[0], POLLIN, 0});
        ids.clear();
        for (Watch* w : watches_) {
          if (!w->timed_out && now >= w->deadline) {
            ::kill(w->pid, SIGKILL);  // a registered program is not reaped yet: the pid is still its own
            w->timed_out = true;
          }
          if (!w->timed_out) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(w->deadline - now).count();
            if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
          }
          if (w->fd >= 0) {
            fds.push_back(pollfd{w->fd, POLLIN, 0});
            ids.push_back(w->id);
          }
        }
      }
      // A watch removed meanwhile may have closed its descriptor (and the number may be reused);
      // its events are ignored below because its id is gone.
      const int ready = ::poll(fds.data(), fds.size(), timeout);
      if (ready <= 0) continue;
      std::lock_guard lock(mu_);
      if (fds[0].revents) {
        char sink[256];
        while (::read(wake_[0], sink, sizeof sink) > 0) {
        }
      }
      for (std::size_t k = 1; k < fds.size(); ++k) {
        if (fds[k].revents == 0) continue;
        for (Watch* w : watches_)
          if (w->id == ids[k - 1] && w->fd == fds[k].fd) drain(*w, buf_);
      }
    }
  }

  std::mutex mu_;
  std::vector<Watch*> watches_;
  std::uint64_t last_id_ = 0;
  int wake_[2] = {-1, -1};
  bool stop_ = false;
  std::array<char, 65536> buf_{};
  std::thread thread_;
};

// The last non-empty line of a program's stderr, escaped, at most 120 bytes.
std::string last_line(std::string_view tail) {
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ')) tail.remove_suffix(1);
  const auto nl = tail.rfind('\n');
  if (nl != std::string_view::npos) tail.remove_prefix(nl + 1);
  std::string s = escape(tail.substr(0, 120));
  if (tail.size() > 120) s += "...";
  return s;
}

// Waits until the child has ended without reaping it, so its pid stays valid for the watchdog.
void wait_unreaped(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
}

}  // namespace

void start_watchdog() { Watchdog::get(); }

Report judge_run(std::span<const std::string> argv, Hidden& hidden, const Settings& settings, const Limits& limits,
                 std::string_view hidden_kind, Transcript* transcript) {
  ck::SpawnOptions spawn;
  spawn.memory_limit_bytes = limits.memory_mib << 20;
  spawn.cpu = limits.cpu;
  spawn.exact_usage = limits.exact_usage;
  Dialogue dialogue(hidden, settings, transcript);
  Watchdog& watchdog = Watchdog::get();

  const auto start = Clock::now();
  ck::Child child(argv, spawn);
  Watch watch;
  watch.pid = child.pid();
  watch.fd = ::fcntl(child.stderr_fd(), F_DUPFD_CLOEXEC, 3);
  child.close_stderr();
  if (watch.fd >= 0) ::fcntl(watch.fd, F_SETFL, ::fcntl(watch.fd, F_GETFL) | O_NONBLOCK);
  watch.deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.time_seconds));
  watch.forward = limits.forward_stderr;
  watchdog.add(watch);
  struct Release {
    Watchdog& w;
    Watch& watch;
    ~Release() {
      w.remove(watch);
      if (watch.fd >= 0) ::close(watch.fd);
    }
  } release{watchdog, watch};

  const int in = child.stdin_fd();
  const int out = child.stdout_fd();
  ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) | O_NONBLOCK);
  thread_local std::array<char, 65536> buf;
  thread_local std::string pending;
  pending.clear();
  std::size_t sent = 0;
  bool in_open = true, eof = false;

  while (dialogue.wants_more()) {
    if (sent < pending.size()) {
      const ssize_t w = ::write(in, pending.data() + sent, pending.size() - sent);
      if (w > 0) {
        sent += static_cast<std::size_t>(w);
      } else if (w < 0 && errno == EINTR) {
        continue;
      } else if (w < 0 && errno != EAGAIN) {
        in_open = false;  // the program closed its input: its replies go nowhere
        child.close_stdin();
        sent = pending.size();
      }
      if (sent == pending.size()) {
        pending.clear();
        sent = 0;
      }
    }
    if (sent < pending.size()) {
      // The pipe to the program is full: wait until it reads or writes.
      pollfd fds[2] = {{out, POLLIN, 0}, {in, POLLOUT, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if (fds[0].revents == 0) continue;
    }
    const ssize_t n = ::read(out, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      eof = true;
      dialogue.end_of_output();
      break;
    }
    dialogue.feed({buf.data(), static_cast<std::size_t>(n)}, pending);
    if (in_open && !dialogue.replying()) {
      in_open = false;  // the verdict is fixed: a program waiting for a reply sees the end of its input
      child.close_stdin();
    }
    if (!in_open) {
      pending.clear();
      sent = 0;
    }
  }

  // Once the byte stream has fixed the verdict, how a program that is still writing goes on no
  // longer matters; one whose output has ended is left to end by itself (or at the time limit).
  const bool kill = dialogue.fixed().has_value() && !eof;
  if (kill) child.kill(SIGKILL);
  child.close_stdin();
  child.close_stdout();
  wait_unreaped(child.pid());
  RunFacts facts;
  facts.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  watchdog.remove(watch);
  {
    thread_local std::array<char, 65536> err_buf;
    drain(watch, err_buf);  // the program has ended: the rest of its stderr is in the pipe
  }
  facts.status = child.wait();
  facts.killed_by_judge = kill;
  facts.time_limit = limits.time_seconds;
  facts.memory_limit_mib = limits.memory_mib;
  facts.stderr_line = last_line(watch.tail);
  // The watchdog may strike between the program's end and remove(): only a program still running
  // at the limit is too slow.
  facts.end.timed_out = watch.timed_out && facts.wall_seconds >= limits.time_seconds;
  facts.end.failed = !facts.status.success();
  facts.end.allocation_refused = watch.refused && limits.memory_mib > 0;
  return make_report(dialogue, facts, hidden_kind);
}

}  // namespace prime_judge
