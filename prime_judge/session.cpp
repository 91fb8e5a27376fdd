#include "session.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <dirent.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "cpu_pin.h"
#include "refuse.h"

namespace prime_judge {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A program not built on our refusal routine that runs out of memory under the limit typically
// dies by std::terminate, whose message names the exception type.
constexpr std::string_view kBadAlloc = "std::bad_alloc";
constexpr std::size_t kCarry = kBadAlloc.size();  // bytes kept to find it across two chunks
constexpr std::size_t kTail = 1024;               // stderr bytes kept for the last line
constexpr std::size_t kForwardBytes = std::size_t{1} << 20;  // program stderr held for our stderr
constexpr auto kForwardStall = 250ms;   // our stderr taking nothing for this long: drop
constexpr auto kSignalGrace = 200ms;    // from a forwarded SIGINT or SIGTERM to the kill
constexpr auto kWakeAgain = 20ms;       // how often a run that must stop is woken until it has
constexpr int kWakeSignal = SIGURG;     // interrupts a run's blocking read; handled, so harmless

std::atomic<int> g_stop_signal{0};
std::atomic<int> g_wake_fd{-1};  // the watchdog's wake pipe, for the signal handler

void wake_watchdog() {
  const int fd = g_wake_fd.load();
  if (fd < 0) return;
  const char c = 0;
  ssize_t ignored = ::write(fd, &c, 1);
  (void)ignored;
}

void on_stop_signal(int sig) {
  const int saved = errno;
  int none = 0;
  g_stop_signal.compare_exchange_strong(none, sig);
  wake_watchdog();
  errno = saved;
}

void on_wake_signal(int) {}

int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// One running program as the watchdog sees it. Owned by the run; the watchdog touches it only
// while it is registered, and always under the watchdog's lock (the atomics are read without).
struct Watch {
  std::uint64_t id = 0;
  pid_t pid = -1;    // what we started (the launcher, or the program)
  pid_t group = -1;  // the program's process group, which stays ours until pid is reaped
  int pidfd = -1;    // readable once the program has ended
  int fd = -1;       // our own copy of the program's stderr, non-blocking
  pthread_t reader{};
  Clock::time_point deadline;
  Clock::time_point next_wake;
  bool forward = false;
  std::string carry, tail;
  bool bad_alloc = false;
  bool ended = false;
  bool signalled = false;
  bool registered = false;
  std::atomic<bool> timed_out{false};    // killed at the time limit
  std::atomic<bool> stop{false};         // the run must stop waiting for output: ended or killed
  std::atomic<bool> in_dialogue{true};   // the run may still be blocked reading the program
};

// One thread for the whole judge: kills each program's group at its deadline or once it has
// ended, passes on SIGINT and SIGTERM, and reads the stderr of programs while they run. A run
// registers its watch when the program starts and takes it back, without waiting for this
// thread, once the program has ended; the run then reads the rest of the stderr itself.
class Watchdog {
 public:
  static Watchdog& get() {
    static Watchdog w;
    return w;
  }
  void add(Watch& w) {
    {
      std::lock_guard lock(mu_);
      w.id = ++last_id_;
      w.registered = true;
      w.reader = ::pthread_self();
      watches_.push_back(&w);
    }
    // Woken after the lock is let go, so that it does not wake only to wait for the lock (a
    // watchdog on the run's own CPU would otherwise cost two more switches per run).
    wake();
  }
  // Pins the watchdog's thread to `cpu`, or lets it run anywhere when cpu < 0.
  bool pin(int cpu) { return ck::pin_thread_to_cpu(thread_.native_handle(), cpu); }
  // After this, the watchdog no longer touches w nor its pid, nor signals its thread.
  void remove(Watch& w) {
    std::lock_guard lock(mu_);
    if (!w.registered) return;
    std::erase(watches_, &w);
    w.registered = false;
  }
  // The rest of an ended program's stderr, after remove().
  void drain_rest(Watch& w) {
    std::lock_guard lock(mu_);
    drain(w, buf_, true);
  }
  // Waits until what we hold of programs' stderr has gone to ours, or ours has taken nothing
  // for kForwardStall. Returns the bytes that were dropped, and forgets them.
  std::size_t flush_forwarded() {
    std::unique_lock lock(mu_);
    wake();
    while (!forward_.empty()) {
      const std::size_t before = forward_.size();
      if (!flushed_.wait_for(lock, kForwardStall, [&] { return forward_.size() != before; })) {
        dropped_ += forward_.size();
        forward_.clear();
      }
    }
    return std::exchange(dropped_, 0);
  }

 private:
  Watchdog() {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create the watchdog's pipe");
    struct sigaction sa {};
    sa.sa_handler = on_wake_signal;  // no SA_RESTART: a blocking read ends with EINTR
    sigemptyset(&sa.sa_mask);
    ::sigaction(kWakeSignal, &sa, nullptr);
    g_wake_fd = wake_[1];
    thread_ = std::thread([this] { loop(); });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
      wake();
    }
    thread_.join();
    g_wake_fd = -1;
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  void wake() {
    const char c = 0;
    ssize_t ignored = ::write(wake_[1], &c, 1);
    (void)ignored;
  }

  // Takes in a chunk of a program's stderr: holds it for ours if asked, looks for bad_alloc,
  // keeps the tail for the last line. Under the lock.
  void take(Watch& w, std::string_view chunk) {
    if (w.forward) {
      // Beyond what we may hold, the program's stderr waits in its pipe while ours takes
      // something; once ours has taken nothing for kForwardStall it is dropped rather than the
      // program held up.
      if (forward_.empty()) last_forward_ = Clock::now();
      if (dropping_) {
        dropped_ += chunk.size();
      } else {
        forward_.append(chunk);
      }
    }
    if (!w.bad_alloc) {
      std::string window = w.carry;
      window.append(chunk);
      w.bad_alloc = window.find(kBadAlloc) != std::string::npos;
      w.carry = window.substr(window.size() > kCarry ? window.size() - kCarry : 0);
    }
    w.tail.append(chunk.substr(chunk.size() > kTail ? chunk.size() - kTail : 0));
    if (w.tail.size() > 2 * kTail) w.tail.erase(0, w.tail.size() - kTail);
  }

  // Reads what there is of a program's stderr; closes it at its end. Stops while we hold as
  // much for ours as we may, unless `all`.
  void drain(Watch& w, std::span<char> buf, bool all) {
    while (w.fd >= 0 && (all || !holding_full(w))) {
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

  bool holding_full(const Watch& w) const { return w.forward && !dropping_ && forward_.size() >= kForwardBytes; }

  // Ends the program's group and makes its run stop waiting for output.
  void stop(Watch& w, Clock::time_point now) {
    ::kill(-w.group, SIGKILL);
    w.stop = true;
    w.next_wake = now;
  }

  // Writes what we hold for our stderr, one pipe page at a time while poll() says it fits, with
  // the lock released: our stderr may be a pipe nobody reads, and must never block us.
  void forward_some(std::unique_lock<std::mutex>& lock) {
    std::array<char, 4096> chunk;
    for (int pages = 0; pages < 64 && !forward_.empty(); ++pages) {
      const std::size_t n = std::min(chunk.size(), forward_.size());
      std::copy_n(forward_.begin(), n, chunk.begin());
      lock.unlock();
      pollfd fd{2, POLLOUT, 0};
      const ssize_t w = pages == 0 || (::poll(&fd, 1, 0) == 1 && fd.revents == POLLOUT) ? ::write(2, chunk.data(), n) : 0;
      lock.lock();
      if (w < 0 && errno != EINTR && errno != EAGAIN) forward_.clear();  // our stderr is gone
      if (w <= 0) break;
      forward_.erase(0, static_cast<std::size_t>(w));
      last_forward_ = Clock::now();
      dropping_ = false;
    }
    flushed_.notify_all();
  }

  void loop() {
    std::vector<pollfd> fds;
    std::vector<std::pair<std::uint64_t, bool>> ids;  // the watch behind fds[k + 2], and whether it is its pidfd
    std::unique_lock lock(mu_);
    for (;;) {
      if (stop_) return;
      auto now = Clock::now();
      const int sig = g_stop_signal.load();
      int timeout = -1;
      auto at_most = [&](Clock::time_point t) {
        const auto left = std::max<long>(0, std::chrono::ceil<std::chrono::milliseconds>(t - now).count());
        if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
      };
      if (forward_.size() >= kForwardBytes && !dropping_) {
        if (now - last_forward_ >= kForwardStall) {
          dropping_ = true;  // ours takes nothing: drop what comes, so the programs are not held up
        } else {
          at_most(last_forward_ + kForwardStall);
        }
      }
      fds.assign({pollfd{wake_[0], POLLIN, 0}, pollfd{forward_.empty() ? -1 : 2, POLLOUT, 0}});
      ids.clear();
      for (Watch* w : watches_) {
        if (sig && !w->signalled) {
          ::kill(-w->group, sig);
          w->signalled = true;
          w->deadline = std::min(w->deadline, now + kSignalGrace);
        }
        if (!w->timed_out && now >= w->deadline) {
          w->timed_out = true;
          stop(*w, now);
        }
        if (!w->timed_out) at_most(w->deadline);
        if (w->stop && w->in_dialogue) {
          if (now >= w->next_wake) {
            ::pthread_kill(w->reader, kWakeSignal);
            w->next_wake = now + kWakeAgain;
          }
          at_most(w->next_wake);
        }
        if (w->fd >= 0 && !holding_full(*w)) {
          fds.push_back(pollfd{w->fd, POLLIN, 0});
          ids.push_back({w->id, false});
        }
        if (!w->ended) {
          if (w->pidfd >= 0) {
            fds.push_back(pollfd{w->pidfd, POLLIN, 0});
            ids.push_back({w->id, true});
          } else {
            at_most(now + kWakeAgain);  // no pidfd: look again soon
          }
        }
      }
      lock.unlock();
      // A watch removed meanwhile may have closed its descriptors (and the numbers may be
      // reused); their events are ignored below because its id is gone.
      const int ready = ::poll(fds.data(), fds.size(), timeout);
      lock.lock();
      if (stop_) return;
      now = Clock::now();
      if (ready > 0 && fds[0].revents) {
        char sink[256];
        while (::read(wake_[0], sink, sizeof sink) > 0) {
        }
      }
      for (Watch* w : watches_) {
        if (w->ended || w->pidfd >= 0) continue;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(w->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == w->pid) {
          w->ended = true;
          stop(*w, now);
        }
      }
      if (ready <= 0) continue;
      for (std::size_t k = 2; k < fds.size(); ++k) {
        if (fds[k].revents == 0) continue;
        const auto [id, is_pidfd] = ids[k - 2];
        for (Watch* w : watches_) {
          if (w->id != id) continue;
          if (is_pidfd && w->pidfd == fds[k].fd && !w->ended) {
            w->ended = true;
            stop(*w, now);
          } else if (!is_pidfd && w->fd == fds[k].fd) {
            drain(*w, buf_, false);
          }
        }
      }
      if (fds[1].fd >= 0 && fds[1].revents) forward_some(lock);
    }
  }

  std::mutex mu_;
  std::condition_variable flushed_;
  std::vector<Watch*> watches_;
  std::uint64_t last_id_ = 0;
  int wake_[2] = {-1, -1};
  bool stop_ = false;
  std::string forward_;  // programs' stderr not yet taken by ours
  std::size_t dropped_ = 0;  // bytes of programs' stderr that ours did not take
  bool dropping_ = false;    // ours has taken nothing for kForwardStall while we hold all we may
  Clock::time_point last_forward_ = Clock::now();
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

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Our children, from every thread's list.
std::vector<pid_t> children() {
  std::vector<pid_t> pids;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* t = ::readdir(tasks)) {
      if (t->d_name[0] == '.') continue;
      std::ifstream list(std::string("/proc/self/task/") + t->d_name + "/children");
      for (long pid; list >> pid;) pids.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(tasks);
  }
  return pids;
}

// The judge adopts the descendants of its programs (it is their subreaper), so a descendant
// that left its program's process group and outlived it becomes our child once the program
// has ended. After a run, with the program reaped, every child we have is such a one: each is
// killed and reaped, and so are the descendants that come to us in turn. Without children,
// one waitid() call says so.
void end_adopted() {
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return;  // no child at all
    const std::vector<pid_t> pids = children();
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
    for (pid_t pid : pids)
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    if (pids.empty()) std::this_thread::sleep_for(1ms);  // one that is being adopted right now
  }
}

}  // namespace

void start_watchdog() {
  static const bool adopting = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)adopting;
  Watchdog::get();
}

void forward_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;  // no SA_RESTART: blocking calls end with EINTR and look
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
}

bool pin_watchdog(int cpu) {
  start_watchdog();
  return Watchdog::get().pin(cpu);
}

int stop_signal() { return g_stop_signal.load(); }

Report judge_run(std::span<const std::string> argv, Hidden& hidden, const Settings& settings, const Limits& limits,
                 std::string_view hidden_kind, Transcript* transcript) {
  ck::ProcessOptions spawn;
  spawn.memory_limit_bytes = limits.memory_mib << 20;
  spawn.cpu = limits.cpu;
  spawn.exact_usage = limits.exact_usage;
  spawn.own_group = true;
  Dialogue dialogue(hidden, settings, transcript);
  start_watchdog();
  Watchdog& watchdog = Watchdog::get();

  const auto start = Clock::now();
  ck::Child child(argv, spawn);
  Watch watch;
  watch.pid = child.pid();
  watch.group = child.group();
  watch.pidfd = pidfd_open(child.pid());
  watch.fd = ::fcntl(child.stderr_fd(), F_DUPFD_CLOEXEC, 3);
  child.close_stderr();
  if (watch.fd >= 0) set_nonblocking(watch.fd);
  watch.deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.time_seconds));
  watch.forward = limits.forward_stderr;
  watchdog.add(watch);
  struct Release {
    Watchdog& w;
    Watch& watch;
    ~Release() {
      w.remove(watch);
      if (watch.fd >= 0) ::close(watch.fd);
      if (watch.pidfd >= 0) ::close(watch.pidfd);
    }
  } release{watchdog, watch};

  const int in = child.stdin_fd();
  const int out = child.stdout_fd();
  set_nonblocking(in);
  thread_local std::array<char, 65536> buf;
  thread_local std::string pending;
  pending.clear();
  std::size_t sent = 0;
  bool in_open = true, eof = false, draining = false;
  // The program has ended or was killed, but its output has not: only a descendant that left
  // its process group can still hold it. What is in the pipe is read, then the output counts
  // as ended.
  auto start_draining = [&] {
    draining = true;
    set_nonblocking(out);
    if (in_open) {
      in_open = false;
      child.close_stdin();
    }
    pending.clear();
    sent = 0;
  };

  while (dialogue.wants_more()) {
    if (sent < pending.size()) {
      const ssize_t w = ::write(in, pending.data() + sent, pending.size() - sent);
      if (w > 0) {
        sent += static_cast<std::size_t>(w);
      } else if (w < 0 && errno == EINTR) {
        if (watch.stop && !draining) start_draining();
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
      // The pipe to the program is full. Past the bound the program is not reading its
      // replies: that ends the dialogue. Below it, wait until it reads or writes.
      if (pending.size() - sent > kUnreadReplyBytes) {
        dialogue.replies_unread(kUnreadReplyBytes);
        continue;
      }
      pollfd fds[2] = {{out, POLLIN, 0}, {in, POLLOUT, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno != EINTR) break;
        if (watch.stop && !draining) start_draining();
        continue;
      }
      if (fds[0].revents == 0) continue;
    }
    const ssize_t n = ::read(out, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) {
      if (watch.stop && !draining) start_draining();
      continue;
    }
    if (n <= 0) {
      eof = true;
      // A line cut off by the kill at the time limit is not the program's last line.
      dialogue.end_of_output(watch.timed_out);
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
  watch.in_dialogue = false;

  // Once the byte stream has fixed the verdict, how a program that is still writing goes on no
  // longer matters; one whose output has ended is left to end by itself (or at the time limit).
  // Either way its group ends with it.
  const bool kill = dialogue.fixed().has_value() && !eof;
  if (kill) child.kill_group(SIGKILL);
  child.close_stdin();
  child.close_stdout();
  wait_unreaped(child.pid());
  child.kill_group(SIGKILL);
  RunFacts facts;
  facts.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  watchdog.remove(watch);
  watchdog.drain_rest(watch);  // the program has ended: the rest of its stderr is in the pipe
  if (watch.forward) {
    const std::size_t dropped = watchdog.flush_forwarded();
    if (dropped && transcript)
      transcript->note(std::to_string(dropped) + " bytes of the program's stderr were dropped: ours did not take them");
  }
  facts.status = child.wait();
  end_adopted();
  facts.killed_by_judge = kill;
  facts.time_limit = limits.time_seconds;
  facts.memory_limit_mib = limits.memory_mib;
  facts.stderr_line = last_line(watch.tail);
  // The watchdog may strike between the program's end and remove(): only a program still running
  // at the limit is too slow.
  facts.end.timed_out = watch.timed_out && facts.wall_seconds >= limits.time_seconds;
  facts.end.failed = !facts.status.success();
  // A refused allocation: our programs exit with their own status for it; others abort on
  // std::bad_alloc.
  const bool out_of_memory = (facts.status.exited && facts.status.code == ck::kOutOfMemoryExit) ||
                             (!facts.status.exited && facts.status.signal == SIGABRT && watch.bad_alloc);
  facts.end.allocation_refused = out_of_memory && limits.memory_mib > 0;
  return make_report(dialogue, facts, hidden_kind);
}

}  // namespace prime_judge
