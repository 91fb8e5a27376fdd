/*
 * Drives a program under test in two ways and turns what it did into values a test can compare. In
 * the first, play runs the judge over the program to completion, parses the JSON verdict from its
 * output and, when asked, recovers the queries from a temporary transcript file. In the second,
 * ScriptedJudge holds the program as a child on two pipes, and the test itself acts as the judge
 * by alternating line and reply, then calling finish. Bytes read past the current line stay in
 * buffer_ for the next call to line.
 */
#include "judge_client.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "judge_run.h"
#include "testing.h"

namespace prime_guess_testing {

namespace {

// Parses an unsigned decimal at s[at...] (queries carry no sign); advances `at` past it.
std::optional<long> number_at(std::string_view s, std::size_t& at) {
  // The digit test rejects a minus sign, which from_chars would accept for a long. On any failure,
  // overflow included, `at` stays where it was.
  if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return std::nullopt;
  long v = 0;
  auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), v);
  if (ec != std::errc{}) return std::nullopt;
  at = static_cast<std::size_t>(end - s.data());
  return v;
}

}  // namespace

std::vector<Query> transcript_queries(std::string_view text) {
  std::vector<Query> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // The marker may stand anywhere in the line, so a prefix is skipped: in "x ? 595 12" q is 2
    // and parsing starts at 4, giving {595, 12}. Text after the second number is ignored.
    const std::size_t q = line.find("? ");
    if (q == std::string_view::npos) continue;
    std::size_t at = q + 2;
    const auto m = number_at(line, at);
    if (!m || at >= line.size() || line[at] != ' ') continue;
    ++at;
    const auto r = number_at(line, at);
    if (r) out.push_back({*m, *r});
  }
  return out;
}

Verdict play(const std::string& program, long x, const std::vector<std::string>& extra, bool transcript) {
  std::vector<std::string> options{"--x", std::to_string(x), "--json", "--time", "300"};
  options.insert(options.end(), extra.begin(), extra.end());
  std::filesystem::path file;
  if (transcript) {
    // Process id, program and x in the name keep test processes running at the same time off each
    // other's transcripts.
    file = std::filesystem::temp_directory_path() /
           ("prime_guess_test_" + std::to_string(::getpid()) + "_" + program + "_" + std::to_string(x) + ".txt");
    options.insert(options.end(), {"--transcript", file.string()});
  }
  const ck::RunResult run =
      ck::run_judge(ck::testing::bin("prime_judge"), options, {ck::testing::bin(program)}, std::chrono::seconds(600));

  Verdict v;
  v.json = run.out.substr(0, run.out.find('\n'));
  nlohmann::json j;
  try {
    j = ck::read_verdict(run.out);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string(e.what()) + " (" + run.status.describe() + "): " + run.err);
  }
  // Checked up front because operator[] on a non-const json inserts null for a missing key, which
  // would surface later as a less telling type error.
  for (const char* key : {"verdict", "answer", "queries"})
    if (!j.contains(key)) throw std::runtime_error("verdict without \"" + std::string(key) + "\": " + v.json);
  v.verdict = j["verdict"].get<std::string>();
  if (!j["answer"].is_null()) v.answer = j["answer"].get<long>();
  v.queries = j["queries"].get<long>();
  if (transcript) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    v.dialogue = transcript_queries(text.str());
    std::filesystem::remove(file);
  }
  return v;
}

namespace {

ck::SpawnOptions piped_both() {
  ck::SpawnOptions o;
  o.in = ck::Stream::piped();
  o.out = ck::Stream::piped();
  o.err = ck::Stream::inherited();
  o.stack_limit_bytes = ck::testing::kDefaultStackLimit;
  return o;
}

}  // namespace

ScriptedJudge::ScriptedJudge(const std::string& program)
    : child_(std::vector<std::string>{ck::testing::bin(program)}, piped_both()) {}

std::optional<std::string> ScriptedJudge::line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Buffered text is served before the deadline is looked at, since one read may have delivered
    // several lines.
    if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string out = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return out;
    }
    if (eof_) {
      if (buffer_.empty()) return std::nullopt;
      throw std::runtime_error("output ended inside a line: '" + buffer_ + "'");
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("no full line within the timeout; have '" + buffer_ + "'");
    pollfd fd{child_.stdout_fd(), POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    // A timeout or an interrupted poll goes round again, where the time left is recomputed from
    // the fixed deadline, so interruptions can't extend the wait.
    if (ready <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::read(child_.stdout_fd(), chunk, sizeof chunk);
    if (n < 0 && errno != EINTR) throw std::runtime_error("read failed");
    if (n == 0) eof_ = true;
    if (n > 0) buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

void ScriptedJudge::reply(std::string_view text) {
  std::string bytes(text);
  bytes += '\n';
  std::size_t done = 0;
  // A write to a pipe may take only part of the bytes, so `done` tracks how far it got.
  while (done < bytes.size()) {
    const ssize_t n = ::write(child_.stdin_fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("the program stopped reading");
    done += static_cast<std::size_t>(n);
  }
}

ck::ExitStatus ScriptedJudge::finish() {
  // Closing stdin comes before the wait: a program still blocked on a read then sees end of input
  // instead of both sides waiting forever.
  child_.close_stdin();
  return child_.wait();
}

}  // namespace prime_guess_testing
