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

#include "testing.h"

namespace prime_guess_testing {

namespace {

// Parses an unsigned decimal at s[at...] (queries carry no sign); advances `at` past it.
std::optional<long> number_at(std::string_view s, std::size_t& at) {
  if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return std::nullopt;
  long v = 0;
  auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), v);
  if (ec != std::errc{}) return std::nullopt;
  at = static_cast<std::size_t>(end - s.data());
  return v;
}

}  // namespace

std::map<std::string, std::string> parse_flat_json(std::string_view text) {
  std::map<std::string, std::string> out;
  std::size_t at = 0;
  auto fail = [&](const char* what) {
    throw std::runtime_error(std::string("not a flat JSON object (") + what + "): " + std::string(text));
  };
  auto skip = [&] {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  };
  auto string = [&] {
    if (at >= text.size() || text[at] != '"') fail("expected a string");
    std::string s;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
      if (text[at] == '\\' && at + 1 < text.size()) {
        const char c = text[++at];
        s += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      } else {
        s += text[at];
      }
    }
    if (at >= text.size()) fail("unterminated string");
    ++at;
    return s;
  };
  skip();
  if (at >= text.size() || text[at] != '{') fail("no opening brace");
  ++at;
  for (;;) {
    skip();
    if (at < text.size() && text[at] == '}') break;
    std::string key = string();
    skip();
    if (at >= text.size() || text[at] != ':') fail("expected a colon");
    ++at;
    skip();
    if (at < text.size() && text[at] == '"') {
      out[key] = string();
    } else {
      const std::size_t start = at;
      while (at < text.size() && text[at] != ',' && text[at] != '}') ++at;
      std::string raw(text.substr(start, at - start));
      while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.pop_back();
      if (raw.empty() || raw[0] == '{' || raw[0] == '[') fail("nested or empty value");
      out[key] = raw;
    }
    skip();
    if (at < text.size() && text[at] == ',') {
      ++at;
      continue;
    }
    if (at < text.size() && text[at] == '}') break;
    fail("expected a comma or a closing brace");
  }
  return out;
}

std::vector<Query> transcript_queries(std::string_view text) {
  std::vector<Query> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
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
  std::vector<std::string> argv{ck::testing::bin("prime_judge"), "--x", std::to_string(x), "--json", "--time", "300"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  std::filesystem::path file;
  if (transcript) {
    file = std::filesystem::temp_directory_path() /
           ("prime_guess_test_" + std::to_string(::getpid()) + "_" + program + "_" + std::to_string(x) + ".txt");
    argv.insert(argv.end(), {"--transcript", file.string()});
  }
  argv.insert(argv.end(), {"--", ck::testing::bin(program)});
  ck::RunOptions options;
  options.timeout = std::chrono::seconds(600);
  const ck::RunResult run = ck::run(argv, "", options);

  Verdict v;
  v.json = run.out.substr(0, run.out.find('\n'));
  if (v.json.empty()) throw std::runtime_error("the judge wrote no verdict: " + run.status.describe() + ": " + run.err);
  const auto fields = parse_flat_json(v.json);
  auto field = [&](const std::string& key) {
    const auto it = fields.find(key);
    if (it == fields.end()) throw std::runtime_error("verdict without \"" + key + "\": " + v.json);
    return it->second;
  };
  v.verdict = field("verdict");
  if (const std::string a = field("answer"); a != "null") v.answer = std::stol(a);
  v.queries = std::stol(field("queries"));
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
  while (done < bytes.size()) {
    const ssize_t n = ::write(child_.stdin_fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("the program stopped reading");
    done += static_cast<std::size_t>(n);
  }
}

ck::ExitStatus ScriptedJudge::finish() {
  child_.close_stdin();
  return child_.wait();
}

}  // namespace prime_guess_testing
