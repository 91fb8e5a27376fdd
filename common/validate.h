// Strict reading of a test file, for the input validators: the file is read whole and taken
// apart token by token under the canonical grammar (tokens of a line separated by one space,
// every line ended by one line feed, integers without a plus sign or leading zeros, no "-0",
// nothing after the last line). The first fault ends the validator with exit status 43 and one
// line on stderr naming the test, the line, the token and the rule broken; a valid file ends
// with 42. Coverage records, per bound, whether some value reached its minimum and maximum.
// Standard library only: the validators are exported as sources a judging system compiles.
// Tested by the validators' self-tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace validate {

inline constexpr int kValid = 42;
inline constexpr int kInvalid = 43;

// A canonical 64-bit integer: an optional minus sign and decimal digits, no plus sign, no
// leading zero, no "-0". Its value goes to v.
inline bool canonical_integer(std::string_view tok, long long& v) {
  bool neg = false;
  std::size_t i = 0;
  if (i < tok.size() && tok[i] == '-') neg = true, ++i;
  if (i == tok.size()) return false;
  if (tok[i] == '0' && (tok.size() > i + 1 || neg)) return false;  // leading zero, "-0"
  std::uint64_t mag = 0;
  const std::uint64_t cap = neg ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  for (; i < tok.size(); ++i) {
    if (tok[i] < '0' || tok[i] > '9') return false;
    const auto d = static_cast<std::uint64_t>(tok[i] - '0');
    if (mag > (cap - d) / 10) return false;
    mag = mag * 10 + d;
  }
  v = neg ? static_cast<long long>(0 - mag) : static_cast<long long>(mag);
  return true;
}

class Reader {
 public:
  explicit Reader(std::string text) : text_(std::move(text)) {}
  // Whole blocks through stdio: a stream iterator costs a call per byte (half the run time of a
  // validator on a 4 MB file).
  static Reader from_stdin() {
    std::string s;
    std::vector<char> block(1 << 16);
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), stdin)) > 0;) s.append(block.data(), got);
    return Reader(std::move(s));
  }

  // The test the following tokens belong to (1-based; 0: the file's head, such as t).
  void set_test(long long test) { test_ = test; }
  long long test() const { return test_; }

  // Reads an integer token in lo..hi. `what` names the value in messages ("n", "a_3");
  // lo_name and hi_name name the bounds ("n_min", "the n of this test").
  long long integer(std::string_view what, long long lo, long long hi, std::string_view lo_name = {},
                    std::string_view hi_name = {}) {
    return integer_of(token(what), what, lo, hi, lo_name, hi_name);
  }
  // The same checks on a token already read with word() (a line that holds a number or a word).
  long long integer_of(std::string_view tok, std::string_view what, long long lo, long long hi,
                       std::string_view lo_name = {}, std::string_view hi_name = {}) const {
    long long v = 0;
    if (!parse(tok, v)) fail(std::string(what) + " is not a canonical 64-bit integer");
    if (v < lo)
      fail(std::string(what) + " = " + std::to_string(v) + " is below " + std::to_string(lo) + label(lo_name));
    if (v > hi)
      fail(std::string(what) + " = " + std::to_string(v) + " is above " + std::to_string(hi) + label(hi_name));
    return v;
  }
  // Reads any token (printable bytes other than blanks).
  std::string_view word(std::string_view what) { return token(what); }

  // Whether the next byte is c (nothing is read).
  bool next_is(char c) const { return at_ < text_.size() && text_[at_] == c; }
  // Exactly one space, or exactly one line feed, must come next.
  void space() { separator(' ', "one space"); }
  void eol() { separator('\n', "a line feed"); }
  // Nothing may follow.
  void eof() {
    if (at_ < text_.size()) {
      last_ = {};
      fail("unexpected bytes after the last test");
    }
  }

  // Ends the validator: "test T: line L, token K \"TOKEN\": why" on stderr, exit 43.
  [[noreturn]] void fail(std::string_view why) const {
    std::string where = test_ > 0 ? "test " + std::to_string(test_) + ": " : std::string();
    where += "line " + std::to_string(line_);
    if (token_no_ > 0) where += ", token " + std::to_string(token_no_);
    if (!last_.empty()) where += " \"" + shown(last_) + "\"";
    std::fprintf(stderr, "%s: %.*s\n", where.c_str(), static_cast<int>(why.size()), why.data());
    std::exit(kInvalid);
  }

 private:
  static std::string label(std::string_view name) {
    return name.empty() ? std::string() : " (" + std::string(name) + ")";
  }
  static std::string shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 40)) {
      const auto u = static_cast<unsigned char>(c);
      if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') {
        out += c;
      } else {
        static constexpr char hex[] = "0123456789abcdef";
        out += "\\x";
        out += hex[u >> 4];
        out += hex[u & 15];
      }
    }
    if (s.size() > 40) out += "...";
    return out;
  }
  static bool parse(std::string_view tok, long long& v) { return canonical_integer(tok, v); }
  std::string_view token(std::string_view what) {
    ++token_no_;
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ' ' && text_[at_] != '\n') {
      const auto u = static_cast<unsigned char>(text_[at_]);
      if (u < 0x21 || u > 0x7e) {
        last_ = std::string_view(text_).substr(start, at_ - start + 1);
        fail("unexpected byte in " + std::string(what));
      }
      ++at_;
    }
    last_ = std::string_view(text_).substr(start, at_ - start);
    if (last_.empty()) {
      if (at_ == text_.size()) fail("the input ends where " + std::string(what) + " should be");
      fail("expected " + std::string(what) + ", found a blank");
    }
    return last_;
  }
  void separator(char c, std::string_view name) {
    if (at_ == text_.size()) {
      last_ = {};
      fail("the input ends where " + std::string(name) + " should be");
    }
    if (text_[at_] != c) {
      last_ = std::string_view(text_).substr(at_, 1);
      fail("expected " + std::string(name) + " here");
    }
    ++at_;
    if (c == '\n') {
      ++line_;
      token_no_ = 0;
    }
  }

  std::string text_;
  std::size_t at_ = 0;
  long long line_ = 1, token_no_ = 0, test_ = 0;
  std::string_view last_;
};

// Whether some value of each bound reached its minimum and its maximum. The validators print
// it with --coverage: one line per bound, "NAME MIN MAX" with 1 for reached, 0 for not.
class Coverage {
 public:
  void bound(std::string_view name) { find(name); }
  void see(std::string_view name, bool at_min, bool at_max) {
    auto& b = find(name);
    b.min = b.min || at_min;
    b.max = b.max || at_max;
  }
  void print() const {
    for (const auto& b : bounds_) std::printf("%s %d %d\n", b.name.c_str(), b.min ? 1 : 0, b.max ? 1 : 0);
  }

 private:
  struct Bound {
    std::string name;
    bool min = false, max = false;
  };
  Bound& find(std::string_view name) {
    for (auto& b : bounds_)
      if (b.name == name) return b;
    bounds_.push_back({std::string(name)});
    return bounds_.back();
  }
  std::vector<Bound> bounds_;
};

// True when the command line asks for the coverage lines.
inline bool wants_coverage(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--coverage") return true;
  return false;
}

// The bounds of a file of t tests, each opened by its n on a line of its own.
struct TestCounts {
  long long t_min, t_max, n_min, n_max, sum_n_min, sum_n_max;
};

// The whole main of a validator of such a file: t on its line, then per test its n on its line
// (the running sum of n checked against sum_n_max before the test's rest is read, so an
// oversized file fails at the test that breaks the sum) and `body(in, cov, n)` reading that
// rest; nothing after the last test, and the sum at least sum_n_min. The coverage bounds are t,
// n, `value` (seen by the body) and sum_n, printed with --coverage.
template <class Body>
int multi_test(int argc, char** argv, const TestCounts& lim, const char* value, Body&& body) {
  const bool coverage = wants_coverage(argc, argv);
  Reader in = Reader::from_stdin();
  Coverage cov;
  for (const char* b : {"t", "n", value, "sum_n"}) cov.bound(b);

  const long long t = in.integer("t", lim.t_min, lim.t_max, "t_min", "t_max");
  in.eol();
  cov.see("t", t == lim.t_min, t == lim.t_max);
  long long sum = 0;
  for (long long test = 1; test <= t; ++test) {
    in.set_test(test);
    const long long n = in.integer("n", lim.n_min, lim.n_max, "n_min", "n_max");
    if (sum + n > lim.sum_n_max)
      in.fail("the sum of n reaches " + std::to_string(sum + n) + ", above " + std::to_string(lim.sum_n_max) +
              " (sum_n_max)");
    sum += n;
    in.eol();
    cov.see("n", n == lim.n_min, n == lim.n_max);
    body(in, cov, n);
  }
  in.set_test(0);
  in.eof();
  if (sum < lim.sum_n_min) in.fail("the sum of n is below " + std::to_string(lim.sum_n_min) + " (sum_n_min)");
  cov.see("sum_n", sum == lim.sum_n_min, sum == lim.sum_n_max);
  if (coverage) cov.print();
  return kValid;
}

}  // namespace validate
