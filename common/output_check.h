// Helpers for a problem's own output checker or interactor, in the package format's output
// validator protocol:
//
//   CHECKER    INPUT ANSWER FEEDBACK_DIR/ [ARGS...] < the program's output
//   INTERACTOR INPUT ANSWER FEEDBACK_DIR/ [ARGS...] < the program's output > the program's input
//
//   check::Context ctx(argc, argv)   the protocol's arguments; ctx.input(), ctx.answer() and, for
//                                    a checker, ctx.output() as Tokens; ctx.args() the rest
//   check::Tokens                    whitespace-separated tokens read one at a time with range
//                                    checks: integer(name, lo, hi), real(name, lo, hi), word(name),
//                                    at_end(), end(). A bad token is the fault of whoever wrote
//                                    it: in the program's output a wrong answer, in the jury's
//                                    files (input, answer) a judge error
//   ctx.accept(why), ctx.reject(why) exit 42 or 43, the reason in FEEDBACK_DIR/judgemessage.txt
//   ctx.judge_error(why)             exit 1 with one line on stderr (and in judgemessage.txt):
//                                    the jury's files or the checker itself are at fault
//   ctx.count(name, value)           a count of the dialogue (questions asked), written on exit
//                                    to FEEDBACK_DIR/counts.txt as "NAME VALUE": the jury reads
//                                    it into its runs and reports a bound the definition declares
//                                    `protocol: true` from it (judging systems ignore the file)
//   check::Dialogue talk(ctx)        an interactor's side: say(line) writes a line and flushes,
//                                    read_line(max) the program's next line (a line longer than
//                                    max bytes is rejected), tokens(line) its tokens
//
// An integer token is written as a person writes it: an optional minus sign and decimal digits,
// no plus sign, no leading zero, no "-0", within 64 bits (validate::canonical_integer, the rule
// of the input validators). Standard library only: the package ships this header and
// validate.h beside the checker's or interactor's source, and a judging system compiles them
// with its plain command. Tested by output_check_test, and end to end by the problems of
// `jury new --kind checker|interactive` (scaffold_test).
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "validate.h"  // canonical_integer: the integers of the jury's own files, read alike

namespace check {

inline constexpr int kAccepted = 42;
inline constexpr int kWrongAnswer = 43;
inline constexpr int kJudgeError = 1;

class Context;

class Tokens {
 public:
  // `what` names the text in messages ("the output", "the input file", "line 3 of the output");
  // `program`: the program wrote it (a fault rejects), otherwise the jury did (a judge error).
  Tokens(Context& ctx, std::string text, std::string what, bool program)
      : ctx_(&ctx), text_(std::move(text)), what_(std::move(what)), program_(program) {}

  // Nothing but whitespace is left.
  bool at_end() {
    skip();
    return at_ >= text_.size();
  }
  // The next token; a fault when there is none.
  std::string_view word(std::string_view name) {
    skip();
    if (at_ >= text_.size()) {
      last_.clear();
      ended_ = true;
      fail(std::string(name) + " is missing");
    }
    const std::size_t from = at_;
    while (at_ < text_.size() && !blank(text_[at_])) ++at_;
    ++count_;
    last_ = text_.substr(from, at_ - from);
    return std::string_view(text_).substr(from, at_ - from);
  }
  // The next token as an integer in lo..hi.
  long long integer(std::string_view name, long long lo, long long hi) {
    const std::string_view t = word(name);
    long long v = 0;
    if (!parse(t, v)) fail(std::string(name) + " is not an integer");
    if (v < lo || v > hi)
      fail(std::string(name) + " = " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
           std::to_string(hi));
    return v;
  }
  // The next token as a finite decimal number in lo..hi.
  double real(std::string_view name, double lo, double hi) {
    const std::string t(word(name));
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size() || errno == ERANGE || !(v == v) || v - v != 0)
      fail(std::string(name) + " is not a finite number");
    if (!(v >= lo && v <= hi)) {
      std::ostringstream o;
      o << name << " = " << t << " is outside " << lo << ".." << hi;
      fail(o.str());
    }
    return v;
  }
  // Nothing may follow the last token read.
  void end() {
    if (at_end()) return;
    word("a token");
    fail("more than expected: the text goes on after token " + std::to_string(count_ - 1));
  }
  long tokens_read() const { return count_; }

  // The fault at the last token read: "the output, token 7 \"12\": p_3 = 12 is outside 1..5".
  [[noreturn]] void fail(const std::string& why) const;

 private:
  static bool blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
  void skip() {
    while (at_ < text_.size() && blank(text_[at_])) ++at_;
  }
  static bool parse(std::string_view t, long long& v) { return validate::canonical_integer(t, v); }

  Context* ctx_;
  std::string text_, what_;
  bool program_;
  std::size_t at_ = 0;
  long count_ = 0;
  bool ended_ = false;  // the fault is a missing token
  std::string last_;
};

class Context {
 public:
  Context(int argc, char** argv) {
    if (argc < 4) {
      std::fprintf(stderr, "usage: %s INPUT ANSWER FEEDBACK_DIR/ [ARGS...] < the program's output\n",
                   argc > 0 ? argv[0] : "checker");
      std::exit(kJudgeError);
    }
    input_ = argv[1];
    answer_ = argv[2];
    feedback_ = argv[3];
    if (!feedback_.empty() && feedback_.back() != '/') feedback_ += '/';
    for (int i = 4; i < argc; ++i) args_.emplace_back(argv[i]);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The test's input and answer files (the jury's: a fault in them is a judge error).
  Tokens input() { return Tokens(*this, file(input_, "the input file"), "the input file", false); }
  Tokens answer() { return Tokens(*this, file(answer_, "the answer file"), "the answer file", false); }
  // The program's whole output (a checker's standard input).
  Tokens output() {
    std::string s;
    char block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, stdin)) > 0;) s.append(block, got);
    return Tokens(*this, std::move(s), "the output", true);
  }
  // The output validator arguments after the protocol's three.
  const std::vector<std::string>& args() const { return args_; }
  bool has_arg(std::string_view a) const {
    for (const auto& x : args_)
      if (x == a) return true;
    return false;
  }
  const std::string& feedback_dir() const { return feedback_; }

  // A count of the run, written to counts.txt when the verdict is given (the last value stands).
  void count(std::string_view name, long long value) { counts_[std::string(name)] = value; }
  // A line of judgemessage.txt before the verdict's own.
  void note(std::string_view line) { notes_ += std::string(line) + "\n"; }

  [[noreturn]] void accept(std::string_view why = {}) { finish(kAccepted, why.empty() ? "accepted" : why); }
  [[noreturn]] void reject(std::string_view why) { finish(kWrongAnswer, why); }
  [[noreturn]] void judge_error(std::string_view why) {
    std::fprintf(stderr, "judge error: %.*s\n", static_cast<int>(why.size()), why.data());
    finish(kJudgeError, "judge error: " + std::string(why));
  }

 private:
  std::string file(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) judge_error(std::string("cannot read ") + what + " " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  [[noreturn]] void finish(int code, std::string_view why) {
    std::fflush(stdout);
    save(feedback_ + "judgemessage.txt", notes_ + std::string(why) + "\n");
    if (!counts_.empty()) {
      std::string c;
      for (const auto& [name, value] : counts_) c += name + " " + std::to_string(value) + "\n";
      save(feedback_ + "counts.txt", c);
    }
    std::exit(code);
  }
  // A feedback file written whole; one that cannot be written is a judge error.
  static void save(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    const bool written = f && std::fputs(text.c_str(), f) >= 0;
    if (!f || std::fclose(f) != 0 || !written) {
      std::fprintf(stderr, "judge error: cannot write %s\n", path.c_str());
      std::exit(kJudgeError);
    }
  }

  std::string input_, answer_, feedback_;
  std::vector<std::string> args_;
  std::map<std::string, long long> counts_;
  std::string notes_;
};

inline void Tokens::fail(const std::string& why) const {
  std::string where = what_;
  if (ended_)
    where += " ends after " + std::to_string(count_) + (count_ == 1 ? " token" : " tokens");
  else if (count_ > 0)
    where += ", token " + std::to_string(count_);
  if (!last_.empty()) {
    std::string shown;
    for (char c : last_.substr(0, 40)) shown += static_cast<unsigned char>(c) < 0x20 || c == '"' ? '?' : c;
    where += " \"" + shown + (last_.size() > 40 ? "...\"" : "\"");
  }
  if (program_) ctx_->reject(where + ": " + why);
  ctx_->judge_error(where + ": " + why);
}

// The interactor's side of a dialogue over its standard streams: what it writes is the
// program's input, what it reads the program's output.
class Dialogue {
 public:
  // A program that ends early closes its input: writing to it must not end the interactor.
  explicit Dialogue(Context& ctx) : ctx_(&ctx) { std::signal(SIGPIPE, SIG_IGN); }

  // Writes `line` and a line feed, and flushes. False once the program has closed its input
  // (it ended, or stopped reading): the dialogue goes on reading what it wrote.
  bool say(std::string_view line) {
    if (!open_) return false;
    open_ = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fputc('\n', stdout) != EOF &&
            std::fflush(stdout) == 0;
    return open_;
  }
  // The program's next line without its line feed (a last line without one counts as a line);
  // nothing once its output has ended. A line longer than `max_bytes` is rejected.
  std::optional<std::string> read_line(std::size_t max_bytes = 4096) {
    std::string line;
    for (int c; (c = std::getc(stdin)) != EOF;) {
      if (c == '\n') {
        ++lines_;
        return line;
      }
      if (line.size() >= max_bytes)
        ctx_->reject("line " + std::to_string(lines_ + 1) + " of the output is longer than " +
                     std::to_string(max_bytes) + " bytes");
      line += static_cast<char>(c);
    }
    if (line.empty()) return std::nullopt;
    ++lines_;
    return line;
  }
  // The tokens of a line the program wrote: a fault in them rejects, naming the line.
  Tokens tokens(std::string line) {
    return Tokens(*ctx_, std::move(line), "line " + std::to_string(lines_) + " of the output", true);
  }
  long lines_read() const { return lines_; }

 private:
  Context* ctx_;
  bool open_ = true;
  long lines_ = 0;
};

}  // namespace check
