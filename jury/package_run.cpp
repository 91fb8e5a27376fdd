/*
 * Runs a submission on one test case and turns what happened into a verdict. The batch path feeds
 * the whole input to the program, waits for its end, checks time, output size and exit status in
 * that order, and then gives the collected output to the token comparison or to a validator
 * program. The interactive path starts both programs and carries bytes between them in one poll
 * loop, which also watches both exits and two deadlines; the flags it sets decide the verdict
 * afterwards. Both paths take validator exit 42 as accepted and 43 as wrong, and read
 * judgemessage.txt only once the validator has ended.
 */
#include "package_run.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <fstream>
#include <sstream>

namespace jury {
namespace fs = std::filesystem;

std::string outcome_code(Outcome o) {
  switch (o) {
    case Outcome::accepted: return "AC";
    case Outcome::wrong_answer: return "WA";
    case Outcome::time_limit_exceeded: return "TLE";
    case Outcome::run_time_error: return "RTE";
    case Outcome::judge_error: return "JE";
  }
  return "?";
}

std::string outcome_name(Outcome o) {
  switch (o) {
    case Outcome::accepted: return "accepted";
    case Outcome::wrong_answer: return "wrong_answer";
    case Outcome::time_limit_exceeded: return "time_limit_exceeded";
    case Outcome::run_time_error: return "run_time_error";
    case Outcome::judge_error: return "judge_error";
  }
  return "?";
}

namespace {

bool blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Moves `at` past one token and returns a view into `s`, so the text must outlive the result. A
// token holds at least one non-blank character, which lets callers read an empty result as the end
// of the text.
std::string_view next_token(std::string_view s, std::size_t& at) {
  while (at < s.size() && blank(s[at])) ++at;
  const std::size_t start = at;
  while (at < s.size() && !blank(s[at])) ++at;
  return s.substr(start, at - start);
}

// Folds only A to Z, byte by byte and without the locale: "YES" equals "yes", while bytes outside
// ASCII must match exactly.
bool same_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Keeps a verdict's detail short and on one line: at most 40 bytes are shown, and control
// characters and double quotes become '?'.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20 || c == '"') ? '?' : c;
  if (s.size() > 40) out += "...";
  return out + "\"";
}

// A file that cannot be opened gives an empty string, not an error, so a validator that wrote no
// judgemessage.txt simply leaves the message empty.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Trailing line feeds, carriage returns and spaces go first, so "a\nb\n\n" gives "b" and not an
// empty last line. The result is cut at 200 bytes.
std::string last_line_of(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  const auto nl = text.rfind('\n');
  return std::string(nl == std::string_view::npos ? text : text.substr(nl + 1)).substr(0, 200);
}

// Adds the flag to those already set on the descriptor; a negative descriptor is skipped.
void nonblocking(int fd) {
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Bytes one side wrote, passed on to the other, and cut into transcript lines.
struct Relay {
  // A negative `to` means the receiving side is closed: nothing more is queued for it, though
  // `from` is still read until its end.
  int from = -1, to = -1;
  std::string pending;  // read, not yet written
  std::string partial;  // the transcript line being read
  bool eof = false;
  char mark = '>';
};

// A run over the time limit. One stopped at the wall-clock cut ran at least that long: its
// time counts as the cut (the CPU time of a killed run is not always reported).
std::string over(const RunLimits& limits, bool cut, double& cpu) {
  char text[96];
  if (cut) {
    // Changes the caller's figure too: a program that slept through a cut of 3.0 s and used 0.02 s
    // of CPU is reported with 3.0 s.
    cpu = std::max(cpu, limits.kill_after);
    std::snprintf(text, sizeof text, "stopped after %.1f s of wall-clock time", limits.kill_after);
  } else {
    std::snprintf(text, sizeof text, "%.3f s of CPU time, above the limit of %.3f s", cpu, limits.time_limit);
  }
  return text;
}

}  // namespace

// Walks both texts in step and stops at the first pair that differs. Answer "1 2 3" against output
// "1 2" gives `token 3: expected "3", the output ended`. Spacing and line breaks never matter, and
// two blank texts agree.
std::string token_difference(std::string_view answer, std::string_view output) {
  std::size_t a = 0, o = 0;
  for (std::size_t k = 1;; ++k) {
    const std::string_view x = next_token(answer, a), y = next_token(output, o);
    if (x.empty() && y.empty()) return {};
    if (y.empty()) return "token " + std::to_string(k) + ": expected " + quoted(x) + ", the output ended";
    if (x.empty()) return "token " + std::to_string(k) + ": expected the end of output, got " + quoted(y);
    if (!same_folded(x, y)) return "token " + std::to_string(k) + ": expected " + quoted(x) + ", got " + quoted(y);
  }
}

CaseResult run_batch(const std::vector<std::string>& submission, const fs::path& in, const fs::path& ans,
                     const std::vector<std::string>& output_validator, const fs::path& feedback_dir,
                     const RunLimits& limits) {
  ck::RunOptions o;
  // Whole milliseconds, with any fraction dropped: 3.0 s becomes 3000.
  o.timeout = std::chrono::milliseconds(static_cast<long>(limits.kill_after * 1000));
  o.output_limit = limits.output_bytes;
  // MiB to bytes: 2048 << 20 is 2147483648.
  o.memory_limit_bytes = limits.memory_mib << 20;
  o.cpu = limits.cpu;
  o.own_group = true;
  const ck::RunResult r = ck::run(submission, slurp(in), o);
  CaseResult c;
  c.cpu_seconds = r.status.cpu_seconds();
  // Time is judged before the exit status, because a run stopped at the cut did not end by its own
  // choice and would otherwise be reported as a run-time error.
  if (r.timed_out || c.cpu_seconds > limits.time_limit) {
    c.outcome = Outcome::time_limit_exceeded;
    c.detail = over(limits, r.timed_out, c.cpu_seconds);
    return c;
  }
  if (r.output_limited) {
    c.outcome = Outcome::run_time_error;
    c.detail = "output limit exceeded";
    return c;
  }
  if (!r.status.success()) {
    c.outcome = Outcome::run_time_error;
    c.detail = r.status.describe();
    // The last line of stderr is usually the most telling one, such as the text of an assertion or
    // an uncaught exception.
    if (const std::string line = last_line_of(r.err); !line.empty()) c.detail += ": " + line;
    return c;
  }
  // An empty difference is the sign of agreement, so the detail is computed first and the outcome
  // follows from it.
  if (output_validator.empty()) {
    c.detail = token_difference(slurp(ans), r.out);
    c.outcome = c.detail.empty() ? Outcome::accepted : Outcome::wrong_answer;
    return c;
  }
  std::vector<std::string> argv = output_validator;
  // The validator's own arguments stay in front; the input, the answer and the feedback folder
  // with its trailing slash follow. The submission's output arrives on the validator's stdin.
  argv.insert(argv.end(), {in.string(), ans.string(), feedback_dir.string() + "/"});
  const ck::RunResult v = ck::run(argv, r.out, ck::RunOptions{});
  const std::string message = last_line_of(slurp(feedback_dir / "judgemessage.txt"));
  if (v.status.exited && (v.status.code == 42 || v.status.code == 43)) {
    c.outcome = v.status.code == 42 ? Outcome::accepted : Outcome::wrong_answer;
    c.detail = message;
  } else {
    // An exit other than 42 or 43, or an end by a signal, says nothing about the submission, so
    // the blame goes to the validator.
    c.outcome = Outcome::judge_error;
    c.detail = "output validator: " + v.status.describe() + (message.empty() ? "" : ": " + message);
  }
  return c;
}

Interaction run_interactive(const std::vector<std::string>& submission, const std::vector<std::string>& output_validator,
                            const fs::path& in, const fs::path& ans, const fs::path& feedback_dir,
                            const RunLimits& limits, bool record) {
  using clock = std::chrono::steady_clock;
  std::vector<std::string> vargv = output_validator;
  vargv.insert(vargv.end(), {in.string(), ans.string(), feedback_dir.string() + "/"});
  ck::SpawnOptions vo;
  // The validator's stderr is kept to explain a judge error, while the submission's is thrown
  // away.
  vo.err = ck::Stream::piped();
  ck::Child validator(vargv, vo);
  ck::SpawnOptions so;
  so.err = ck::Stream::discarded();
  so.memory_limit_bytes = limits.memory_mib << 20;
  so.cpu = limits.cpu;
  so.own_group = true;  // ending the submission ends whatever it started
  ck::Child sub(submission, so);

  Relay up{sub.stdout_fd(), validator.stdin_fd(), {}, {}, false, '>'};     // submission -> validator
  Relay down{validator.stdout_fd(), sub.stdin_fd(), {}, {}, false, '<'};   // validator -> submission
  // One loop serves both directions. A blocking write to a program that is not reading would stop
  // the loop from draining the other pipe and from seeing the deadlines.
  for (int fd : {up.from, up.to, down.from, down.to, validator.stderr_fd()}) nonblocking(fd);
  std::string validator_err, transcript;
  bool err_open = true;
  const auto start = clock::now();
  const auto deadline = start + std::chrono::milliseconds(static_cast<long>(limits.kill_after * 1000));
  // The validator gets 30 s beyond the submission's cut to read what is left and write its
  // message.
  const auto validator_deadline = deadline + std::chrono::seconds(30);
  bool timed_out = false, validator_first = false, validator_killed = false;
  std::optional<ck::ExitStatus> vstatus, sstatus;

  // Queues bytes for the other side while it is open and, when recording, splits them into marked
  // lines. Bytes for a closed side are still read and recorded, so the writer does not block on a
  // full pipe.
  auto take = [&](Relay& r, std::string_view bytes) {
    if (r.to >= 0) r.pending.append(bytes);
    if (!record) return;
    for (char c : bytes) {
      if (c == '\n') {
        transcript += r.mark;
        transcript += r.partial;
        transcript += '\n';
        r.partial.clear();
      } else {
        r.partial += c;
      }
    }
  };
  // Setting `to` to -1 makes a second call do nothing. Closing the child's stdin is how it learns
  // that no more input will come.
  auto close_to = [](Relay& r, ck::Child& c, bool stdin_side) {
    if (r.to < 0) return;
    r.to = -1;
    r.pending.clear();
    if (stdin_side) c.close_stdin();
  };

  char buf[1 << 16];
  for (;;) {
    // The submission is polled before the validator. When both have ended by the same pass,
    // `sstatus` is already set and the rejection does not count as coming first, so the
    // submission's own failure can still decide.
    if (!sstatus) sstatus = sub.try_wait();
    if (!vstatus) {
      vstatus = validator.try_wait();
      // A rejection while the submission still runs is final: the submission is ended.
      if (vstatus && !sstatus && !(vstatus->exited && vstatus->code == 42)) {
        // Remembered because the kill that follows makes the submission's status a failure. After
        // exit 42 the submission runs on, and its own end still counts.
        validator_first = true;
        sub.kill_group();
      }
    }
    const auto now = clock::now();
    if (!sstatus && !timed_out && now >= deadline) {
      timed_out = true;
      sub.kill_group();
    }
    if (!vstatus && !validator_killed && now >= validator_deadline) {
      validator_killed = true;
      validator.kill();
    }
    // End of file is passed on only after the queued bytes have been written; closing earlier
    // would lose the tail of the output.
    if (up.eof && up.pending.empty() && up.to >= 0) close_to(up, validator, true);
    if (down.eof && down.pending.empty() && down.to >= 0) close_to(down, sub, true);
    // Both ended and the validator's output read: what the submission may still hold open (a
    // child it left behind) has no one to go to.
    if (down.eof && !err_open && vstatus && sstatus) break;

    // Five slots are the most one pass can need: a read and a write for each relay, and the
    // validator's stderr.
    pollfd fds[5];
    nfds_t n = 0;
    Relay* owner[5] = {};
    bool reading[5] = {};
    for (Relay* r : {&up, &down}) {
      if (!r->eof) {
        fds[n] = {r->from, POLLIN, 0};
        owner[n] = r;
        reading[n++] = true;
      }
      // Write readiness is asked for only with bytes waiting. An idle pipe is nearly always
      // writable, and poll would return at once and spin.
      if (r->to >= 0 && !r->pending.empty()) {
        fds[n] = {r->to, POLLOUT, 0};
        owner[n++] = r;
      }
    }
    const nfds_t err_index = n;
    if (err_open) fds[n++] = {validator.stderr_fd(), POLLIN, 0};
    // A child's exit does not itself wake poll, so the 20 ms timeout bounds how late the exits and
    // deadlines above are noticed.
    const int ready = ::poll(fds, n, 20);
    if (ready < 0 && errno != EINTR) break;
    for (nfds_t i = 0; ready > 0 && i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (i == err_index && err_open) {
        const ssize_t k = ::read(fds[i].fd, buf, sizeof buf);
        if (k > 0) {
          // Past 4096 bytes the text is dropped but the pipe is still drained, so a talkative
          // validator cannot block on it.
          if (validator_err.size() < 4096) validator_err.append(buf, static_cast<std::size_t>(k));
        } else if (k == 0 || errno != EAGAIN) {
          err_open = false;
          validator.close_stderr();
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
          // A pipe may take only part of the bytes; the rest waits for the next round.
          r.pending.erase(0, static_cast<std::size_t>(k));
        } else if (k < 0 && errno != EAGAIN && errno != EINTR) {
          r.pending.clear();  // the reader has gone
          close_to(r, &r == &up ? validator : sub, true);
        }
      }
    }
  }
  Interaction x;
  const ck::ExitStatus s = sub.wait();
  const ck::ExitStatus v = validator.wait();
  x.result.cpu_seconds = s.cpu_seconds();
  x.validator_exit = v.exited ? v.code : -1;
  x.judge_message = last_line_of(slurp(feedback_dir / "judgemessage.txt"));
  if (record) {
    // A last line without a line feed is still in `partial` and would be missing from the
    // transcript.
    for (Relay* r : {&up, &down})
      if (!r->partial.empty()) transcript += r->mark + r->partial + "\n";
    x.transcript = std::move(transcript);
  }
  CaseResult& c = x.result;
  // The order of these branches is the verdict. A validator without a valid exit outranks
  // everything, and an early rejection comes before time and exit status because the submission
  // was killed on account of it.
  if (!v.exited || (v.code != 42 && v.code != 43)) {
    c.outcome = Outcome::judge_error;
    c.detail = "output validator: " + (validator_killed ? std::string("did not end") : v.describe());
    if (const std::string line = last_line_of(validator_err); !line.empty()) c.detail += ": " + line;
  } else if (v.code == 43 && validator_first) {
    c.outcome = Outcome::wrong_answer;
    c.detail = x.judge_message;
  } else if (timed_out || c.cpu_seconds > limits.time_limit) {
    c.outcome = Outcome::time_limit_exceeded;
    c.detail = over(limits, timed_out, c.cpu_seconds);
  } else if (!s.success()) {
    c.outcome = Outcome::run_time_error;
    c.detail = s.describe();
  } else {
    // Reached only when the submission ended well and in time, so the validator's exit code alone
    // decides.
    c.outcome = v.code == 42 ? Outcome::accepted : Outcome::wrong_answer;
    c.detail = x.judge_message;
  }
  return x;
}

}  // namespace jury
