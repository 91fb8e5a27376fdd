#include "sweep.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <map>
#include <sstream>
#include <thread>
#include <new>

#include <fmt/format.h>

#include "cpu_pin.h"
#include "primes.h"
#include "report.h"

namespace prime_judge {
namespace {

using Clock = std::chrono::steady_clock;

// Idle and total time of every CPU so far, from /proc/stat; empty when it cannot be read.
std::map<int, std::pair<double, double>> cpu_times() {
  std::map<int, std::pair<double, double>> times;
  std::ifstream in("/proc/stat");
  std::string name;
  while (in >> name) {
    std::string rest;
    std::getline(in, rest);
    if (name.size() <= 3 || name.compare(0, 3, "cpu") != 0) continue;
    std::istringstream fields(rest);
    double v = 0, total = 0, idle = 0;
    for (int i = 0; fields >> v; ++i) {
      total += v;
      if (i == 3 || i == 4) idle += v;  // idle, iowait
    }
    times[std::atoi(name.c_str() + 3)] = {idle, total};
  }
  return times;
}

// The CPUs we may use, the idlest first (over a tenth of a second), so that the jobs of a sweep
// avoid CPUs that other work keeps busy: a job pinned to a busy CPU waits for it on every query.
std::vector<int> cpus_by_idleness() {
  std::vector<int> cpus = ck::allowed_cpus();
  const auto before = cpu_times();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto after = cpu_times();
  auto idle = [&](int c) {
    const auto a = before.find(c), b = after.find(c);
    if (a == before.end() || b == after.end() || b->second.second <= a->second.second) return 0.0;
    return (b->second.first - a->second.first) / (b->second.second - a->second.second);
  };
  std::vector<std::pair<double, int>> order;
  for (int c : cpus) order.push_back({-idle(c), c});
  std::stable_sort(order.begin(), order.end());
  for (std::size_t i = 0; i < cpus.size(); ++i) cpus[i] = order[i].second;
  return cpus;
}

// Thousands separated by commas whatever the user's locale: "78,498".
std::string grouped(std::uint64_t v) {
  struct Commas : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
  };
  static const std::locale commas(std::locale::classic(), new Commas);  // the locale owns its facet
  return fmt::format(commas, "{:L}", v);
}

void progress(std::size_t done, std::size_t total, double elapsed) {
  constexpr int kWidth = 30;
  const double part = total ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  const int filled = static_cast<int>(part * kWidth);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kWidth, '.');
  char line[160];
  if (done > 0 && done < total) {
    const double left = elapsed / static_cast<double>(done) * static_cast<double>(total - done);
    std::snprintf(line, sizeof line, "\r[%s] %zu/%zu %5.1f%%  %.0f s, about %.0f s left \033[K", bar.c_str(), done,
                  total, part * 100, elapsed, left);
  } else {
    std::snprintf(line, sizeof line, "\r[%s] %zu/%zu %5.1f%%  %.0f s \033[K", bar.c_str(), done, total, part * 100,
                  elapsed);
  }
  std::fputs(line, stderr);
  std::fflush(stderr);
}

std::string elapsed_text(double s) { return s < 10 ? fmt::format("{:.1f} s", s) : fmt::format("{:.0f} s", s); }

// What the workers share: the next run to take and the number of runs done.
struct Shared {
  std::atomic<std::size_t> next{0}, done{0};
};

struct Worker {
  pid_t pid;
  int fd;  // its messages: "INDEX<TAB>verdict line" for a run not accepted, "!error" at a failure
  std::string pending;
};

void send(int fd, const std::string& message) {
  for (std::size_t done = 0; done < message.size();) {
    const ssize_t n = ::write(fd, message.data() + done, message.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// One worker process: takes runs until none is left, then ends. A process of its own, not a
// thread: starting a program forks the worker, and forking one process from many threads at
// once makes every thread wait for the others' copies of the shared address space.
[[noreturn]] void work(const Options& options, const Settings& settings, Limits limits,
                       const std::vector<std::uint32_t>& xs, Shared& shared, SweepRun* runs, int fd, int cpu) {
  start_watchdog();
  if (cpu >= 0 && ck::pin_to_cpu(cpu)) {
    limits.cpu = cpu;   // the program inherits the pin too
    pin_watchdog(cpu);  // its wake-ups stay on this CPU
  }
  for (;;) {
    // A SIGINT or SIGTERM (from the sweep, or ours when it ends) has ended the program running.
    if (const int sig = stop_signal()) ::_exit(128 + sig);
    const std::size_t i = shared.next.fetch_add(1);
    if (i >= xs.size()) break;
    try {
      FixedPrime hidden(xs[i]);
      Report r = judge_run(options.program, hidden, settings, limits, "fixed");
      if (r.verdict == Verdict::time_limit_exceeded && limits.cpu >= 0 && !stop_signal()) {
        // Other work on the pinned CPU can starve a dialogue; the time limit counts only if the
        // program runs out of time again where the scheduler may move it.
        ck::pin_to_cpu(-1);
        pin_watchdog(-1);  // nor is its deadline kept by a thread on the busy CPU
        Limits free = limits;
        free.cpu = -1;
        FixedPrime again(xs[i]);
        r = judge_run(options.program, again, settings, free, "fixed");
        ck::pin_to_cpu(limits.cpu);
        pin_watchdog(limits.cpu);
      }
      runs[i] = {xs[i], r.verdict, r.asked};
      if (r.verdict != Verdict::accepted) send(fd, std::to_string(i) + "\t" + to_text(r) + "\n");
    } catch (const std::exception& e) {
      shared.next = xs.size();
      send(fd, std::string("!") + e.what() + "\n");
      ::_exit(kJudgeFailureExit);
    }
    shared.done.fetch_add(1);
  }
  ::_exit(0);
}

}  // namespace

SweepSummary run_sweep(const Options& options) {
  std::vector<std::uint32_t> xs;
  for (std::uint32_t p : primes())
    if (p >= options.from && p <= options.to) xs.push_back(p);
  const std::vector<int> cpus = options.pin ? cpus_by_idleness() : ck::allowed_cpus();
  unsigned jobs = options.jobs ? options.jobs : static_cast<unsigned>(std::max<std::size_t>(cpus.size(), 1));
  jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, xs.size()));

  Settings settings = options.settings;
  settings.count_past_limit = true;
  Limits limits = options.limits;
  limits.forward_stderr = false;

  // The runs' results live in memory shared with the workers; a failure's report line and a
  // worker's fatal error come through the worker's pipe.
  static_assert(std::atomic<std::size_t>::is_always_lock_free);
  const std::size_t bytes = sizeof(Shared) + xs.size() * sizeof(SweepRun);
  void* mem = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) throw std::runtime_error("cannot map memory for the sweep");
  struct Unmap {
    void* p;
    std::size_t n;
    ~Unmap() { ::munmap(p, n); }
  } unmap{mem, bytes};
  auto* shared = new (mem) Shared;
  auto* runs = reinterpret_cast<SweepRun*>(static_cast<char*>(mem) + sizeof(Shared));
  std::vector<std::string> lines(xs.size());
  std::string error;
  const auto start = Clock::now();

  std::vector<Worker> workers;
  const pid_t parent = ::getpid();
  for (unsigned k = 0; k < jobs; ++k) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe for a sweep worker");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start a sweep worker");
    if (pid == 0) {
      // No orphaned workers if the sweep itself is killed: a worker takes its parent's end as a
      // SIGTERM, which ends the program it runs before the worker ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(kJudgeFailureExit);
      ::close(fds[0]);
      for (const Worker& w : workers) ::close(w.fd);
      const int cpu = options.pin && !cpus.empty() ? cpus[k % cpus.size()] : -1;
      work(options, settings, limits, xs, *shared, runs, fds[1], cpu);
    }
    ::close(fds[1]);
    workers.push_back({pid, fds[0], {}});
  }

  const bool bar = ::isatty(2) != 0;
  ProgressLog log(xs.size());
  auto say = [](const std::string& line) {
    if (line.empty()) return;
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
  };
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  if (!bar) say(log.start(std::filesystem::path(options.program.front()).filename().string(), xs.front(), xs.back(), jobs));
  std::vector<pollfd> fds;
  bool passed_on = false;
  for (;;) {
    if (const int sig = stop_signal(); sig && !passed_on) {
      for (const Worker& w : workers) ::kill(w.pid, sig);  // each ends its program, then itself
      passed_on = true;
    }
    fds.clear();
    for (const Worker& w : workers)
      if (w.fd >= 0) fds.push_back({w.fd, POLLIN, 0});
    if (fds.empty()) break;
    if (bar) progress(shared->done.load(), xs.size(), elapsed());
    if (!bar) say(log.update(shared->done.load(), elapsed()));
    if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
    for (Worker& w : workers) {
      if (w.fd < 0) continue;
      char buf[65536];
      const ssize_t n = ::read(w.fd, buf, sizeof buf);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        ::close(w.fd);
        w.fd = -1;
        continue;
      }
      w.pending.append(buf, static_cast<std::size_t>(n));
      std::size_t at = 0;
      for (std::size_t nl; (nl = w.pending.find('\n', at)) != std::string::npos; at = nl + 1) {
        const std::string_view message(w.pending.data() + at, nl - at);
        if (!message.empty() && message[0] == '!') {
          if (error.empty()) error = message.substr(1);
        } else {
          const auto tab = message.find('\t');
          lines[std::stoul(std::string(message.substr(0, tab)))] = message.substr(tab + 1);
        }
      }
      w.pending.erase(0, at);
    }
  }
  for (const Worker& w : workers) {
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (error.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      error = "a sweep worker ended with " + std::string(WIFSIGNALED(status) ? "a signal" : "an error");
  }
  if (bar) std::fputs("\r\033[K", stderr);
  if (!bar) say(log.finish(shared->done.load(), elapsed(), stop_signal() != 0));
  if (!error.empty() && !stop_signal()) throw std::runtime_error(error);

  SweepSummary s;
  s.program = options.program.front();
  s.runs = xs.size();
  s.jobs = jobs;
  s.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  s.from = xs.front();
  s.to = xs.back();
  s.query_limit = options.settings.query_limit;
  s.min_queries = UINT64_MAX;
  s.all.assign(runs, runs + xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const SweepRun& r = runs[i];
    ++s.verdicts[static_cast<std::size_t>(r.verdict)];
    s.total_queries += r.asked;
    if (r.asked < s.min_queries) {
      s.min_queries = r.asked;
      s.min_x = r.x;
    }
    if (r.asked > s.max_queries || i == 0) {
      s.max_queries = r.asked;
      s.max_x = r.x;
    }
    if (s.query_limit && r.asked > s.query_limit) ++s.above_limit;
    if (r.verdict != Verdict::accepted) {
      ++s.failed;
      if (s.failures.size() < kShownFailures) s.failures.push_back({r.x, r.verdict, lines[i]});
    }
  }
  return s;
}

ProgressLog::ProgressLog(std::size_t total, double every_seconds, double every_part)
    : total_(total), every_seconds_(every_seconds), every_part_(every_part) {}

std::string ProgressLog::start(std::string_view program, std::uint32_t from, std::uint32_t to, unsigned jobs) const {
  return fmt::format("sweep: {} on {} {} from {} to {}, {} {}", program, grouped(total_), total_ == 1 ? "prime" : "primes",
                     grouped(from), grouped(to), jobs, jobs == 1 ? "job" : "jobs");
}

std::string ProgressLog::update(std::size_t done, double elapsed) {
  const double runs = static_cast<double>(done - std::min(done, last_done_));
  if (done >= total_ || runs < every_part_ * static_cast<double>(total_) || elapsed - last_time_ < every_seconds_)
    return {};
  last_done_ = done;
  last_time_ = elapsed;
  return line("sweep: ", done, elapsed);
}

std::string ProgressLog::finish(std::size_t done, double elapsed, bool stopped) const {
  return line(stopped ? "sweep: stopped at " : "sweep: ", done, elapsed);
}

std::string ProgressLog::line(std::string_view head, std::size_t done, double elapsed) const {
  const std::uint64_t percent = total_ ? static_cast<std::uint64_t>(done) * 100 / total_ : 100;
  return fmt::format("{}{}/{} runs ({} %), {}", head, grouped(done), grouped(total_), percent, elapsed_text(elapsed));
}

std::string sweep_text(const SweepSummary& s) {
  std::string out = fmt::format("{}: {} {} from {} to {}, {} {}, {}\n", s.program, grouped(s.runs),
                                s.runs == 1 ? "prime" : "primes", grouped(s.from), grouped(s.to), s.jobs,
                                s.jobs == 1 ? "job" : "jobs", seconds_text(s.wall_seconds));
  out += "verdicts:";
  bool first = true;
  for (int v = 0; v < kVerdictCount; ++v) {
    const std::size_t n = s.verdicts[static_cast<std::size_t>(v)];
    if (n == 0) continue;
    out += fmt::format("{}{} {}", first ? " " : ", ", grouped(n), verdict_name(static_cast<Verdict>(v)));
    first = false;
  }
  out += fmt::format("\nqueries: least {} (x = {}), most {} (x = {}), mean {:.1f}, total {}; ", grouped(s.min_queries),
                     grouped(s.min_x), grouped(s.max_queries), grouped(s.max_x),
                     static_cast<double>(s.total_queries) / static_cast<double>(s.runs), grouped(s.total_queries));
  out += s.query_limit ? grouped(s.above_limit) + " above the limit of " + grouped(s.query_limit) : "no query limit";
  out += "\n";
  if (s.failed) {
    out += "not accepted: " + grouped(s.failed);
    if (s.failed > s.failures.size()) out += fmt::format(", the first {}", s.failures.size());
    out += ":\n";
    for (const auto& f : s.failures) out += fmt::format("  x = {}: {}\n", f.x, f.line);
  } else {
    out += "every run accepted\n";
  }
  return out;
}

std::string sweep_json(const SweepSummary& s) {
  using Json = nlohmann::ordered_json;
  auto thousandths = [](double v) { return std::round(v * 1000) / 1000; };
  Json verdicts = Json::object();
  for (int v = 0; v < kVerdictCount; ++v)
    if (const std::size_t n = s.verdicts[static_cast<std::size_t>(v)]; n > 0)
      verdicts[std::string(verdict_name(static_cast<Verdict>(v)))] = n;
  Json failures = Json::array();
  for (const auto& f : s.failures)
    failures.push_back({{"x", f.x}, {"verdict", verdict_name(f.verdict)}, {"report", f.line}});
  Json j;
  j["program"] = s.program;
  j["runs"] = s.runs;
  j["jobs"] = s.jobs;
  j["wall_seconds"] = thousandths(s.wall_seconds);
  j["from"] = s.from;
  j["to"] = s.to;
  j["verdicts"] = std::move(verdicts);
  j["queries_min"] = s.min_queries;
  j["queries_min_x"] = s.min_x;
  j["queries_max"] = s.max_queries;
  j["queries_max_x"] = s.max_x;
  j["queries_mean"] = thousandths(static_cast<double>(s.total_queries) / static_cast<double>(s.runs));
  j["queries_total"] = s.total_queries;
  j["query_limit"] = s.query_limit ? Json(s.query_limit) : Json(nullptr);
  j["above_limit"] = s.above_limit;
  j["not_accepted"] = s.failed;
  j["first_not_accepted"] = std::move(failures);
  return one_line(j);
}

}  // namespace prime_judge
