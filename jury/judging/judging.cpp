#include "judging/judging.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <sstream>

#include <fmt/format.h>

#include "base/files.h"
#include "judging/default_validator.h"
#include "process.h"
#include "refuse.h"

namespace fs = std::filesystem;

namespace jury {

const std::vector<std::string>& judged_environment() {
  static const std::vector<std::string> env{"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                            "HOME=/tmp", "TMPDIR=/tmp"};
  return env;
}

double RunPolicy::wall_cut() const { return cut() + std::max(0.5, cut() / 5); }

RunPolicy policy_of(const Definition& def) {
  RunPolicy p;
  p.time_limit = def.time.seconds;
  p.time_limit_to_tle = def.time.time_limit_to_tle;
  p.memory_mib = def.memory_mib;
  p.stack_mib = def.stack_mib;
  p.output_mib = def.output_mib;
  return p;
}

std::string seconds_text(double s) { return fmt::format("{:g} s", s); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::optional<std::string> token_difference(std::string_view output, std::string_view answer) {
  return default_validator_difference(output, answer, {});
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAttempts = 3;

bool mentions_refused_allocation(std::string_view err) {
  return err.find("bad_alloc") != std::string_view::npos || err.find("Cannot allocate memory") != std::string_view::npos ||
         err.find(ck::kOutOfMemoryMessage) != std::string_view::npos ||
         err.find("out of memory") != std::string_view::npos;
}

// A feedback folder for one output validator run, removed afterwards.
class Feedback {
 public:
  explicit Feedback(const fs::path& scratch) {
    const fs::path base = scratch.empty() ? fs::temp_directory_path() : scratch;
    std::error_code ec;
    fs::create_directories(base, ec);
    std::string t = (base / "feedback-XXXXXX").string();
    if (!::mkdtemp(t.data())) throw std::runtime_error("cannot make a feedback folder in " + base.string());
    dir_ = t;
  }
  ~Feedback() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Feedback(const Feedback&) = delete;
  Feedback& operator=(const Feedback&) = delete;
  const fs::path& dir() const { return dir_; }
  std::string arg() const { return dir_.string() + "/"; }
  // FEEDBACK_DIR/counts.txt: a line "NAME VALUE" per count; a line of another shape is left out.
  std::map<std::string, long long> counts() const {
    std::map<std::string, long long> out;
    std::error_code ec;
    if (!fs::exists(dir_ / "counts.txt", ec)) return out;
    try {
      std::istringstream in(read_file(dir_ / "counts.txt"));
      for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name, rest;
        long long value = 0;
        if (words >> name >> value && !(words >> rest)) out[name] = value;
      }
    } catch (const std::exception&) {
    }
    return out;
  }
  std::string message() const {
    std::error_code ec;
    if (!fs::exists(dir_ / "judgemessage.txt", ec)) return {};
    try {
      return last_line(read_file(dir_ / "judgemessage.txt"));
    } catch (const std::exception&) {
      return {};
    }
  }

 private:
  fs::path dir_;
};

ck::ProcessOptions program_options(const RunPolicy& p, const RunRequest& request, double wall) {
  ck::ProcessOptions o;
  o.env = judged_environment();
  o.cwd = request.workdir;
  const int cpu = request.cpu;
  o.memory_limit_bytes = p.memory_mib << 20;
  // The kernel ends a run once it has had the cut's CPU time (whole seconds, rounded up), however
  // long it waited for a CPU; the wall-clock cut ends one that waits.
  o.cpu_limit_seconds = std::max(1L, static_cast<long>(std::ceil(p.cut() - 1e-9)));
  o.stack_limit_bytes = (p.stack_mib > 0 ? p.stack_mib : p.memory_mib) << 20;
  o.cpu = cpu;
  o.exact_usage = true;
  o.own_group = true;
  o.timeout = std::chrono::milliseconds(static_cast<long>(std::ceil(wall * 1000)));
  return o;
}

// Ended by the kernel at its CPU-time limit.
bool ended_by_cpu_limit(const RunPolicy& p, const ck::ExitStatus& s) {
  return !s.exited && (s.signal == SIGXCPU || (s.signal == SIGKILL && s.cpu_seconds() >= p.cut()));
}

// The verdict of a program's own end: over the time, out of memory, failed; nothing when it
// ended well within the limits.
std::optional<std::pair<Verdict, std::string>> end_verdict(const RunPolicy& p, const ck::ExitStatus& s, bool stopped,
                                                           double wall, std::string_view err) {
  const double cpu = s.cpu_seconds();
  if (stopped)
    return std::pair{Verdict::time_limit_exceeded,
                     fmt::format("stopped at the cut: {:.2f} s of CPU time, {:.2f} s of wall-clock time", cpu, wall)};
  if (cpu > p.time_limit)
    return std::pair{Verdict::time_limit_exceeded,
                     fmt::format("{:.3f} s of CPU time, above the limit of {}", cpu, seconds_text(p.time_limit))};
  const std::string line = last_line(err);
  const std::string status = s.describe() + (line.empty() ? "" : ": " + line);
  const long limit_kib = p.memory_mib * 1024;
  if ((s.exited && s.code == ck::kOutOfMemoryExit) || (!s.success() && mentions_refused_allocation(err)))
    return std::pair{Verdict::memory_limit_exceeded, status};
  if (s.peak_rss_kib > limit_kib)
    return std::pair{Verdict::memory_limit_exceeded, fmt::format("peak {} KiB above the limit; {}", s.peak_rss_kib, status)};
  if (!s.success()) return std::pair{Verdict::run_time_error, status};
  return std::nullopt;
}

// The output validator's command: its own, the protocol's three arguments, the test's.
std::vector<std::string> validator_argv(const Judge& judge, const fs::path& in, const fs::path& ans,
                                        const Feedback& feedback, const RunRequest& request) {
  std::vector<std::string> argv = judge.output_validator;
  argv.insert(argv.end(), {in.string(), ans.string(), feedback.arg()});
  argv.insert(argv.end(), request.validator_args.begin(), request.validator_args.end());
  return argv;
}

// The program's command with the test's own arguments.
std::vector<std::string> program_argv(std::span<const std::string> program, const RunRequest& request) {
  std::vector<std::string> argv(program.begin(), program.end());
  argv.insert(argv.end(), request.program_args.begin(), request.program_args.end());
  return argv;
}

// The output validator on a batch program's output.
std::pair<Verdict, std::string> check_output(const Judge& judge, const fs::path& in, const fs::path& ans,
                                             std::string_view output, const RunRequest& request,
                                             std::string& message, std::map<std::string, long long>& counts) {
  if (judge.output_validator.empty()) {
    std::string answer;
    try {
      answer = read_file(ans);
    } catch (const std::runtime_error&) {
      return {Verdict::judge_error, "cannot read the answer file " + ans.string()};
    }
    DefaultValidatorOptions options;
    try {
      options = parse_default_validator_args(request.validator_args);
    } catch (const DefaultValidatorArgsError& e) {
      return {Verdict::judge_error, std::string("default output validator: ") + e.what()};
    }
    if (auto d = default_validator_difference(output, answer, options)) return {Verdict::wrong_answer, *d};
    return {Verdict::accepted, ""};
  }
  Feedback feedback(judge.scratch);
  std::vector<std::string> argv = validator_argv(judge, in, ans, feedback, request);
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(60);
  o.env = judged_environment();
  const ck::RunResult v = ck::run(argv, output, o);
  message = feedback.message();
  counts = feedback.counts();
  if (!v.timed_out && v.status.exited && (v.status.code == 42 || v.status.code == 43))
    return {v.status.code == 42 ? Verdict::accepted : Verdict::wrong_answer, message};
  const std::string line = last_line(v.err);
  return {Verdict::judge_error, "output validator: " + (v.timed_out ? std::string("did not end within 60 s") : v.status.describe()) +
                                    (line.empty() ? "" : ": " + line) + (message.empty() ? "" : " (" + message + ")")};
}

Run batch_once(const Judge& judge, std::span<const std::string> program, const fs::path& in, const fs::path& ans,
               const RunRequest& request, double wall) {
  const RunPolicy& p = judge.policy;
  ck::RunOptions o = program_options(p, request, wall);
  const std::size_t output_limit = static_cast<std::size_t>(p.output_mib) << 20;
  o.output_limit = output_limit + (std::size_t{1} << 16);  // stderr may add a little
  const ck::RunResult r = ck::run(program_argv(program, request), read_file(in), o);
  Run run;
  run.cpu_seconds = r.status.cpu_seconds();
  run.wall_seconds = r.status.wall_seconds > 0 ? r.status.wall_seconds : r.wall_seconds;
  run.memory_kib = r.status.peak_rss_kib;
  run.stopped = r.timed_out || ended_by_cpu_limit(p, r.status);
  if (request.keep_output) run.output = r.out;
  if (auto v = end_verdict(p, r.status, run.stopped, run.wall_seconds, r.err)) {
    std::tie(run.verdict, run.detail) = *v;
    return run;
  }
  if (r.output_limited || r.out.size() > output_limit) {
    run.verdict = Verdict::run_time_error;
    run.detail = fmt::format("output limit exceeded (more than {} MiB)", p.output_mib);
    return run;
  }
  std::tie(run.verdict, run.detail) = check_output(judge, in, ans, r.out, request, run.message, run.counts);
  return run;
}

void nonblocking(int fd) {
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Bytes one side wrote, passed on to the other, and cut into transcript lines.
struct Relay {
  int from = -1, to = -1;
  std::string pending;  // read, not yet written
  std::string partial;  // the transcript line being read
  bool eof = false;
  char mark = '>';
};

// A dialogue: the program's output is the interactor's input and the other way round.
Run dialogue_once(const Judge& judge, std::span<const std::string> program, const fs::path& in, const fs::path& ans,
                  const RunRequest& request, double wall) {
  const RunPolicy& p = judge.policy;
  if (judge.output_validator.empty()) throw std::runtime_error("an interactive problem without an interactor");
  Feedback feedback(judge.scratch);
  const std::vector<std::string> vargv = validator_argv(judge, in, ans, feedback, request);
  ck::ProcessOptions vo;
  vo.env = judged_environment();
  vo.err = ck::Stream::piped();
  vo.cpu = request.cpu;
  vo.own_group = true;
  ck::Child validator(vargv, vo);
  ck::ProcessOptions so = program_options(p, request, wall);
  so.err = ck::Stream::piped();
  ck::Child sub(program_argv(program, request), so);

  Relay up{sub.stdout_fd(), validator.stdin_fd(), {}, {}, false, '>'};    // program -> interactor
  Relay down{validator.stdout_fd(), sub.stdin_fd(), {}, {}, false, '<'};  // interactor -> program
  for (int fd : {up.from, up.to, down.from, down.to, validator.stderr_fd(), sub.stderr_fd()}) nonblocking(fd);
  std::string validator_err, program_err, transcript;
  bool verr_open = true, serr_open = true;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::milliseconds(static_cast<long>(std::ceil(wall * 1000)));
  bool stopped = false, rejected_first = false, validator_killed = false;
  std::optional<Clock::time_point> program_end;
  std::optional<ck::ExitStatus> vstatus, sstatus;

  const auto take = [&](Relay& r, std::string_view bytes) {
    if (r.to >= 0) r.pending.append(bytes);
    if (!request.transcript) return;
    for (char c : bytes) {
      if (c == '\n') {
        transcript += r.mark;
        transcript += r.partial;
        transcript += '\n';
        r.partial.clear();
      } else if (r.partial.size() < 4096) {
        r.partial += c;
      }
    }
  };
  const auto close_to = [](Relay& r, ck::Child& c) {
    if (r.to < 0) return;
    r.to = -1;
    r.pending.clear();
    c.close_stdin();
  };

  char buf[1 << 16];
  for (;;) {
    if (!sstatus) {
      sstatus = sub.try_wait();
      if (sstatus) program_end = Clock::now();
    }
    if (!vstatus) {
      vstatus = validator.try_wait();
      // A rejection while the program still runs, before any stop, is final: the program is ended.
      if (vstatus && !sstatus && !stopped && !(vstatus->exited && vstatus->code == 42)) {
        rejected_first = true;
        sub.kill_group();
      }
    }
    const auto now = Clock::now();
    if (!sstatus && !stopped && now >= deadline) {
      stopped = true;
      sub.kill_group();
    }
    // The interactor has 30 s after the program's end (or the stop) to finish.
    const auto ended = program_end ? *program_end : (stopped ? deadline : Clock::time_point::max());
    if (!vstatus && !validator_killed && ended != Clock::time_point::max() && now >= ended + std::chrono::seconds(30)) {
      validator_killed = true;
      validator.kill_group();
    }
    if (up.eof && up.pending.empty() && up.to >= 0) close_to(up, validator);
    if (down.eof && down.pending.empty() && down.to >= 0) close_to(down, sub);
    // Both ended and the interactor's output read: what the program may still hold open (a
    // child it left behind) has no one to go to.
    if (down.eof && !verr_open && vstatus && sstatus) break;

    pollfd fds[6];
    nfds_t n = 0;
    Relay* owner[6] = {};
    bool reading[6] = {};
    for (Relay* r : {&up, &down}) {
      if (!r->eof) {
        fds[n] = {r->from, POLLIN, 0};
        owner[n] = r;
        reading[n++] = true;
      }
      if (r->to >= 0 && !r->pending.empty()) {
        fds[n] = {r->to, POLLOUT, 0};
        owner[n++] = r;
      }
    }
    const nfds_t verr = n;
    if (verr_open) fds[n++] = {validator.stderr_fd(), POLLIN, 0};
    const nfds_t serr = n;
    if (serr_open) fds[n++] = {sub.stderr_fd(), POLLIN, 0};
    const int ready = ::poll(fds, n, 20);
    if (ready < 0 && errno != EINTR) break;
    for (nfds_t i = 0; ready > 0 && i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if ((i == verr && verr_open) || (i == serr && serr_open)) {
        const bool is_v = i == verr && verr_open;
        std::string& into = is_v ? validator_err : program_err;
        const ssize_t k = ::read(fds[i].fd, buf, sizeof buf);
        if (k > 0) {
          if (into.size() < 8192) into.append(buf, static_cast<std::size_t>(k));
        } else if (k == 0 || (errno != EAGAIN && errno != EINTR)) {
          if (is_v) {
            verr_open = false;
            validator.close_stderr();
          } else {
            serr_open = false;
            sub.close_stderr();
          }
        }
        continue;
      }
      Relay& r = *owner[i];
      if (reading[i]) {
        const ssize_t k = ::read(r.from, buf, sizeof buf);
        if (k > 0) {
          take(r, std::string_view(buf, static_cast<std::size_t>(k)));
        } else if (k == 0 || (errno != EAGAIN && errno != EINTR)) {
          r.eof = true;
        }
      } else {
        const ssize_t k = ::write(r.to, r.pending.data(), r.pending.size());
        if (k > 0) {
          r.pending.erase(0, static_cast<std::size_t>(k));
        } else if (k < 0 && errno != EAGAIN && errno != EINTR) {
          close_to(r, &r == &up ? validator : sub);  // the reader has gone
        }
      }
    }
  }
  const ck::ExitStatus s = sub.wait();
  const ck::ExitStatus v = validator.wait();
  // The kernel's CPU-time limit ended the program just before the interactor's end was seen:
  // the stop came first (the interactor saw the end of the program's output).
  if (rejected_first && !s.exited && s.signal == SIGXCPU) rejected_first = false;
  Run run;
  run.cpu_seconds = s.cpu_seconds();
  run.wall_seconds = s.wall_seconds > 0 ? s.wall_seconds : std::chrono::duration<double>(Clock::now() - start).count();
  run.memory_kib = s.peak_rss_kib;
  run.stopped = (stopped || ended_by_cpu_limit(p, s)) && !rejected_first;
  run.message = feedback.message();
  run.counts = feedback.counts();
  if (request.transcript) {
    for (Relay* r : {&up, &down})
      if (!r->partial.empty()) transcript += r->mark + r->partial + "\n";
    run.transcript = std::move(transcript);
  }
  const bool judged = v.exited && (v.code == 42 || v.code == 43) && !validator_killed;
  if (rejected_first && judged) {
    run.verdict = Verdict::wrong_answer;
    run.detail = run.message;
    return run;
  }
  if (auto e = end_verdict(p, s, run.stopped, run.wall_seconds, program_err); e && e->first == Verdict::time_limit_exceeded) {
    std::tie(run.verdict, run.detail) = *e;
    return run;
  }
  if (!judged) {
    const std::string line = last_line(validator_err);
    run.verdict = Verdict::judge_error;
    run.detail = "interactor: " + (validator_killed ? std::string("did not end") : v.describe()) +
                 (line.empty() ? "" : ": " + line) + (run.message.empty() ? "" : " (" + run.message + ")");
    return run;
  }
  if (auto e = end_verdict(p, s, false, run.wall_seconds, program_err)) {
    std::tie(run.verdict, run.detail) = *e;
    return run;
  }
  run.verdict = v.code == 42 ? Verdict::accepted : Verdict::wrong_answer;
  run.detail = v.code == 42 ? "" : run.message;
  return run;
}

}  // namespace

Run judge_run(const Judge& judge, std::span<const std::string> program, const fs::path& in, const fs::path& ans,
              const RunRequest& request) {
  const auto once = [&](double wall) {
    return judge.interactive ? dialogue_once(judge, program, in, ans, request, wall)
                             : batch_once(judge, program, in, ans, request, wall);
  };
  // Stopped by the clock without having had its CPU time (starved by other work, or waiting):
  // run again with twice the room, up to three runs in all. A program that waits is stopped
  // each time; one that was starved gets its CPU time.
  double wall = judge.policy.wall_cut();
  Run run = once(wall);
  for (int attempt = 2; attempt <= kAttempts && run.stopped && run.cpu_seconds < judge.policy.cut(); ++attempt) {
    wall *= 2;
    run = once(wall);
    run.attempts = attempt;
  }
  return run;
}

Timing time_runs(const Judge& judge, std::span<const std::string> program, const fs::path& in, const fs::path& ans,
                 int repeats, int cpu) {
  Timing t;
  RunRequest request;
  request.cpu = cpu;
  for (int k = 0; k < repeats; ++k) {
    const Run r = judge_run(judge, program, in, ans, request);
    if (r.verdict == Verdict::accepted) t.runs.push_back(r.cpu_seconds);
  }
  if (!t.runs.empty()) {
    t.median = median(t.runs);
    t.min = *std::min_element(t.runs.begin(), t.runs.end());
    t.max = *std::max_element(t.runs.begin(), t.runs.end());
  }
  return t;
}

std::optional<std::string> replay_interaction(const Judge& judge, const fs::path& in, const fs::path& ans,
                                              std::string_view interaction) {
  if (judge.output_validator.empty()) return "no interactor to replay the dialogue with";
  std::string program_lines, expected;
  std::size_t line_no = 0;
  for (std::size_t at = 0; at < interaction.size();) {
    std::size_t nl = interaction.find('\n', at);
    if (nl == std::string_view::npos) nl = interaction.size();
    const std::string_view line = interaction.substr(at, nl - at);
    at = nl + 1;
    ++line_no;
    if (line.starts_with('>')) {
      program_lines.append(line.substr(1)).push_back('\n');
    } else if (line.starts_with('<')) {
      expected.append(line.substr(1)).push_back('\n');
    } else {
      return fmt::format("line {}: neither \"<\" (the interactor) nor \">\" (the program)", line_no);
    }
  }
  Feedback feedback(judge.scratch);
  std::vector<std::string> argv = judge.output_validator;
  argv.insert(argv.end(), {in.string(), ans.string(), feedback.arg()});
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(60);
  o.env = judged_environment();
  const ck::RunResult r = ck::run(argv, program_lines, o);
  const std::string message = feedback.message();
  if (r.out != expected)
    return "the interactor's replies differ from the \"<\" lines (it wrote: \"" + last_line(r.out) + "\" last)";
  if (!r.status.exited || r.status.code != 42)
    return "the interactor does not accept the dialogue (" + r.status.describe() +
           (message.empty() ? "" : ": " + message) + ")";
  return std::nullopt;
}

}  // namespace jury
