// One pass of a dialogue: the program and the interactor over pipes through the judge, and the
// verdict by the order of their ends (judging.h, "A dialogue's verdict").
//
// The judge relays the program's output to the interactor and the interactor's to the program,
// and passes one side's end on to the other (closes its input) only once it has read that end:
// neither side can learn of the other's end but through the judge, so the order in which the
// judge sees the two ends follows what happened, not the scheduler. When the interactor's end is
// the first the judge sees, it looks at the program once more (its output read up to what is
// there, its exit) before reading the interactor's end as the first: a program that had ended
// already counts as ended first. The judge's thread wakes only when a pipe, an exit or the cut
// calls for it, so that its own wait for a CPU is the program's wait for its replies.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>

#include <fmt/format.h>

#include "base/files.h"
#include "judging/run_parts.h"

namespace fs = std::filesystem;

namespace jury {

namespace {

using Clock = std::chrono::steady_clock;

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

enum class First { none, program, interactor };

}  // namespace

PassOutcome dialogue_pass(const Judge& judge, std::span<const std::string> program, const fs::path& in,
                          const fs::path& ans, const RunRequest& request, double wall, const Feedback& feedback) {
  const RunPolicy& p = judge.policy;
  const double judge_delay_before = ck::thread_run_delay_seconds();
  const std::vector<std::string> vargv = validator_argv(judge, in, ans, feedback, request);
  ck::ProcessOptions vo;
  vo.env = judged_environment();
  vo.err = ck::Stream::piped();
  vo.cpu = request.cpu;
  vo.own_group = true;
  vo.exact_usage = true;  // its own CPU time and wait for a CPU: what the program waits for
  ck::Child validator(vargv, vo);
  ck::ProcessOptions so = program_options(p, request, wall, program);
  so.err = ck::Stream::piped();
  std::optional<ck::Child> started;
  try {
    started.emplace(program_argv(program, request), so);
  } catch (const ck::NoRoomToStart& e) {
    return {not_started(e), 0};  // the interactor is ended with its Child
  }
  ck::Child& sub = *started;

  Relay up{sub.stdout_fd(), validator.stdin_fd(), {}, {}, false, '>'};    // program -> interactor
  Relay down{validator.stdout_fd(), sub.stdin_fd(), {}, {}, false, '<'};  // interactor -> program
  for (int fd : {up.from, up.to, down.from, down.to, validator.stderr_fd(), sub.stderr_fd()}) nonblocking(fd);
  std::string validator_err, program_err, transcript;
  bool verr_open = true, serr_open = true;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::milliseconds(static_cast<long>(std::ceil(wall * 1000)));
  bool stopped = false, validator_killed = false, ended_at_rejection = false;
  double stop_delay = -1;  // the program's wait for a CPU, all its threads', at the stop
  First first = First::none;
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
  // Reads what a side has written, up to what is there now; false once it has none to read.
  const auto read_from = [&](Relay& r) {
    const ssize_t k = ::read(r.from, buf, sizeof buf);
    if (k > 0) {
      take(r, std::string_view(buf, static_cast<std::size_t>(k)));
      return true;
    }
    if (k == 0 || (errno != EAGAIN && errno != EINTR)) r.eof = true;
    return false;
  };
  const auto program_ended = [&] { return up.eof || sstatus.has_value() || stopped; };
  const auto interactor_ended = [&] { return down.eof || vstatus.has_value(); };

  for (;;) {
    if (!sstatus) {
      sstatus = sub.try_wait();
      if (sstatus) program_end = Clock::now();
    }
    if (!vstatus) vstatus = validator.try_wait();
    const auto now = Clock::now();
    if (!sstatus && !stopped && now >= deadline) {
      stopped = true;
      program_end = deadline;
      stop_delay = ck::run_delay_seconds(sub.program_pid());  // every thread's, before they end
      sub.kill_group();
    }
    // Which end came first, decided once, before either end is passed on to the other side.
    if (first == First::none) {
      if (program_ended()) {
        first = First::program;
      } else if (interactor_ended()) {
        while (!up.eof && read_from(up)) {
        }
        if (!sstatus && (sstatus = sub.try_wait())) program_end = Clock::now();
        first = program_ended() ? First::program : First::interactor;
      }
    }
    // The interactor ended first and rejected: that is the verdict, and the program is ended.
    if (first == First::interactor && vstatus && !(vstatus->exited && vstatus->code == 42) && !sstatus &&
        !ended_at_rejection) {
      ended_at_rejection = true;
      sub.kill_group();
    }
    // The interactor has 30 s after the program's end (or the stop) to finish.
    if (!vstatus && !validator_killed && program_end && now >= *program_end + std::chrono::seconds(30)) {
      validator_killed = true;
      validator.kill_group();
    }
    if (up.eof && up.pending.empty() && up.to >= 0) close_to(up, validator);
    if (down.eof && down.pending.empty() && down.to >= 0) close_to(down, sub);
    // Both ended and the interactor's output read: what the program may still hold open (a
    // child it left behind) has no one to go to.
    if (down.eof && !verr_open && vstatus && sstatus) break;

    pollfd fds[8];
    nfds_t n = 0;
    Relay* owner[8] = {};
    bool reading[8] = {};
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
    // Woken by an exit too, so that nothing waits on a timer; without exit descriptors, a look
    // every 20 ms.
    bool timer = false;
    for (ck::Child* c : {&sub, &validator}) {
      const bool ended = c == &sub ? sstatus.has_value() : vstatus.has_value();
      if (ended) continue;
      const int fd = c->exit_fd();
      if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
      else timer = true;
    }
    Clock::time_point wake = now + std::chrono::seconds(1);
    if (!sstatus && !stopped) wake = std::min(wake, deadline);
    if (!vstatus && !validator_killed && program_end) wake = std::min(wake, *program_end + std::chrono::seconds(30));
    if (timer) wake = std::min(wake, now + std::chrono::milliseconds(20));
    const int timeout = static_cast<int>(std::max<long long>(
        0, std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count()));
    const int ready = ::poll(fds, n, timeout);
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
      if (!owner[i]) continue;  // an exit descriptor: try_wait() above takes the status
      Relay& r = *owner[i];
      if (reading[i]) {
        read_from(r);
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
  const double judge_delay_after = ck::thread_run_delay_seconds();

  PassOutcome out;
  Run& run = out.run;
  run.cpu_seconds = s.cpu_seconds();
  run.wall_seconds = s.wall_seconds > 0 ? s.wall_seconds : std::chrono::duration<double>(Clock::now() - start).count();
  run.memory_kib = s.peak_rss_kib;
  // A rejection that came first stands, and the program's end after it says nothing.
  const bool rejected_first = first == First::interactor && v.exited && v.code == 43 && !validator_killed;
  run.stopped = (stopped || ended_by_cpu_limit(p, s)) && !rejected_first;
  // What held the program up: its own wait for a CPU, the interactor's work and wait for a CPU
  // (the program waits for its replies), the judge's wait for a CPU (it relays them).
  const double own = std::max(s.delay_seconds, stop_delay);
  if (own < 0 || v.delay_seconds < 0 || judge_delay_before < 0 || judge_delay_after < 0)
    run.held_seconds = -1;
  else
    run.held_seconds = own + v.delay_seconds + v.cpu_seconds() + (judge_delay_after - judge_delay_before);
  run.message = feedback.message();
  run.judge_message = feedback.judge_message();
  run.counts = feedback.counts();
  if (request.transcript) {
    for (Relay* r : {&up, &down})
      if (!r->partial.empty()) transcript += r->mark + r->partial + "\n";
    run.transcript = std::move(transcript);
  }
  const bool judged = v.exited && (v.code == 42 || v.code == 43) && !validator_killed;
  if (!judged) {
    tool_failure(run, "interactor " + validator_name(judge), validator_killed ? "did not end" : v.describe(),
                 validator_err, run.message);
    return out;
  }
  out.validator_code = v.code;
  if (rejected_first) {
    run.verdict = Verdict::wrong_answer;
    run.detail = run.message;
    return out;
  }
  if (auto e = end_verdict(p, s, run.stopped, run.wall_seconds, program_err)) {
    std::tie(run.verdict, run.detail) = *e;
    return out;
  }
  run.verdict = v.code == 42 ? Verdict::accepted : Verdict::wrong_answer;
  run.detail = v.code == 42 ? "" : run.message;
  return out;
}

}  // namespace jury
