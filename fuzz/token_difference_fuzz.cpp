// Fuzz target for the default answer check, jury::token_difference, in process. The input is
// a program's output and the answer, split at the first NUL byte (without one, the output is
// compared with itself and with itself in capitals). token_difference must agree with the plain
// comparison below (tokens split on whitespace, compared case-insensitively), name the lines of
// the first differing tokens as that comparison counts them, in one line, and agree with itself
// when output and answer change places.
// Seeds: fuzz/corpus/token_difference.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_failure.h"
#include "judging/judging.h"

namespace {

struct Token {
  std::string_view text;
  long line;  // 1 + the line feeds before it
};

// The whitespace of the C locale: space, \t, \n, \v, \f, \r.
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::vector<Token> tokens(std::string_view s) {
  std::vector<Token> out;
  long line = 1;
  std::size_t i = 0;
  while (i < s.size()) {
    if (blank(s[i])) {
      if (s[i] == '\n') ++line;
      ++i;
      continue;
    }
    const std::size_t from = i;
    while (i < s.size() && !blank(s[i])) ++i;
    out.push_back({s.substr(from, i - from), line});
  }
  return out;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Where the plain comparison first finds a difference: the index of the tokens, or nothing.
std::optional<std::size_t> first_difference(const std::vector<Token>& out, const std::vector<Token>& ans) {
  for (std::size_t i = 0;; ++i) {
    if (i == out.size() && i == ans.size()) return std::nullopt;
    if (i == out.size() || i == ans.size() || !same(out[i].text, ans[i].text)) return i;
  }
}

void compare(std::string_view output, std::string_view answer) {
  const std::optional<std::string> got = jury::token_difference(output, answer);
  const std::vector<Token> out = tokens(output), ans = tokens(answer);
  const std::optional<std::size_t> at = first_difference(out, ans);
  const std::string both = std::string(output) + "\" vs \"" + std::string(answer);
  check(got.has_value() == at.has_value(), got ? "a difference where the tokens agree" : "no difference found", both);
  if (!got) return;
  check(got->find('\n') == std::string::npos && got->find('\r') == std::string::npos, "a message of several lines", *got);
  const std::size_t i = *at;
  std::string want;
  if (i == out.size()) {
    want = "the output ends too early: expected \"";
    check(got->starts_with(want), "an early end not said so", *got);
    check(got->ends_with("(answer line " + std::to_string(ans[i].line) + ")"), "the answer's line miscounted", *got);
  } else if (i == ans.size()) {
    want = "line " + std::to_string(out[i].line) + ": \"";
    check(got->starts_with(want) && got->ends_with("after the last expected token"), "extra output not said so", *got);
  } else {
    want = "line " + std::to_string(out[i].line) + ": got \"";
    check(got->starts_with(want), "the output's line miscounted", *got);
    if (out[i].line != ans[i].line)
      check(got->ends_with("(answer line " + std::to_string(ans[i].line) + ")"), "the answer's line miscounted", *got);
    else
      check(got->ends_with("\""), "an answer line named on the output's line", *got);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = in.find('\0');
  if (nul == std::string_view::npos) {
    std::string upper(in);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    check(!jury::token_difference(in, in), "a text differs from itself", in);
    check(!jury::token_difference(in, upper), "a text differs from itself in capitals", in);
    compare(in, upper);
    return 0;
  }
  const std::string_view output = in.substr(0, nul), answer = in.substr(nul + 1);
  compare(output, answer);
  compare(answer, output);
  return 0;
}
