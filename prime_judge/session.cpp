#include "session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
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
// between add() and the end of finish().
struct Watch {
  pid_t pid = -1;
  int fd = -1;  // the watchdog's own copy of the program's stderr
  Clock::time_point deadline;
  bool forward = false;
  std::string carry, tail;
  bool refused = false;
  bool timed_out = false;
  bool finishing = false, done = false;
};

class Watchdog {
 public:
  static Watchdog& get() {
    static Watchdog w;
    return w;
  }
  void add(Watch* w) {
    std::lock_guard lock(mu_);
    watches_.push_back(w);
    wake();
  }
  // Reads the rest of the program's stderr and lets go of the watch; returns once it has.
  void finish(Watch* w) {
    std::unique_lock lock(mu_);
    w->finishing = true;
    wake();
    cv_.wait(lock, [w] { return w->done; });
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

  // Takes in a chunk of a program's stderr.
  static void take(Watch& w, std::string_view chunk) {
    if (w.forward) {
      for (std::size_t done = 0; done < chunk.size();) {
        const ssize_t n = ::write(2, chunk.data() + done, chunk.size() - done);
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) done += static_cast<std::size_t>(n);
      }
    }
    std::string window = w.carry;
    window.append(chunk.substr(chunk.size() > 4 * kCarry ? chunk.size() - 4 * kCarry : 0));
    for (std::string_view m : kRefusals)
      if (window.find(m) != std::string::npos) w.refused = true;
    // A refusal message could also sit in the middle of a big chunk.
    if (!w.refused && chunk.size() > 4 * kCarry)
      for (std::string_view m : kRefusals)
        if (chunk.find(m) != std::string_view::npos) w.refused = true;
    w.carry = window.substr(window.size() > kCarry ? window.size() - kCarry : 0);
    w.tail.append(chunk.substr(chunk.size() > kTail ? chunk.size() - kTail : 0));
    if (w.tail.size() > 2 * kTail) w.tail.erase(0, w.tail.size() - kTail);
  }

  // Reads what is there; false at end of file (or an error), when the descriptor is closed.
  bool drain(Watch& w) {
    for (;;) {
      const ssize_t n = ::read(w.fd, buf_.data(), buf_.size());
      if (n > 0) {
        take(w, {buf_.data(), static_cast<std::size_t>(n)});
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return true;
      ::close(w.fd);
      w.fd = -1;
      return false;
    }
  }

  void loop() {
    std::vector<pollfd> fds;
    for (;;) {
      int timeout = -1;
      {
        std::lock_guard lock(mu_);
        if (stop_) return;
        const auto now = Clock::now();
        bool finished = false;
        std::erase_if(watches_, [&](Watch* w) {
          if (!w->finishing) return false;
          if (w->fd >= 0) {
            drain(*w);
            if (w->fd >= 0) ::close(w->fd);
            w->fd = -1;
          }
          w->done = true;
          finished = true;
          return true;
        });
        if (finished) cv_.notify_all();
        fds.assign(1, pollfd{wake_[0], POLLIN, 0});
        for (Watch* w : watches_) {
          if (!w->timed_out && now >= w->deadline) {
            ::kill(w->pid, SIGKILL);  // not reaped before finish(), so the pid is still ours
            w->timed_out = true;
          }
          if (!w->timed_out) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(w->deadline - now).count();
            if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
          }
          fds.push_back(pollfd{w->fd, static_cast<short>(w->fd >= 0 ? POLLIN : 0), 0});
        }
      }
      // Watches are only removed by this thread, so fds[k + 1] stays watches_[k] meanwhile.
      const int ready = ::poll(fds.data(), fds.size(), timeout);
      if (ready <= 0) continue;
      std::lock_guard lock(mu_);
      if (fds[0].revents) {
        char sink[256];
        while (::read(wake_[0], sink, sizeof sink) > 0) {
        }
      }
      for (std::size_t k = 1; k < fds.size(); ++k)
        if (fds[k].revents && watches_[k - 1]->fd >= 0) drain(*watches_[k - 1]);
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Watch*> watches_;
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
  watchdog.add(&watch);
  struct Release {
    Watchdog& w;
    Watch& watch;
    ~Release() {
      if (!watch.done) w.finish(&watch);
    }
  } release{watchdog, watch};

  const int in = child.stdin_fd();
  const int out = child.stdout_fd();
  ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) | O_NONBLOCK);
  thread_local std::array<char, 65536> buf;
  thread_local std::string pending;
  pending.clear();
  std::size_t sent = 0;
  bool in_open = true;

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
      dialogue.end_of_output();
      break;
    }
    dialogue.feed({buf.data(), static_cast<std::size_t>(n)}, pending);
    if (!dialogue.replying() && in_open) {
      in_open = false;
      child.close_stdin();
      pending.clear();
      sent = 0;
    }
  }

  // Once the byte stream has fixed the verdict, how the program goes on no longer matters.
  const bool kill = dialogue.fixed().has_value();
  if (kill) child.kill(SIGKILL);
  child.close_stdin();
  child.close_stdout();
  wait_unreaped(child.pid());
  RunFacts facts;
  facts.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  watchdog.finish(&watch);
  facts.status = child.wait();
  facts.killed_by_judge = kill;
  facts.time_limit = limits.time_seconds;
  facts.memory_limit_mib = limits.memory_mib;
  facts.stderr_line = last_line(watch.tail);
  // The watchdog may strike between the program's end and finish(): only a program still running
  // at the limit is too slow.
  facts.end.timed_out = watch.timed_out && facts.wall_seconds >= limits.time_seconds;
  facts.end.failed = !facts.status.success();
  facts.end.allocation_refused = watch.refused && limits.memory_mib > 0;
  return make_report(dialogue, facts, hidden_kind);
}

}  // namespace prime_judge
