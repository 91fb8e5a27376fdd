// prime_output_validator: the hidden-prime judge in the output-validator role of a problem
// package, as a judging system starts it:
//
//   prime_output_validator INPUT ANSWER FEEDBACK_DIR [ARGS...] < program's output > program's input
//
// INPUT holds the hidden prime, or the word "adaptive" for the adversary (no number is fixed;
// an answer is right only when the replies forced it), followed by its tie-break if it is not
// the default one: "adaptive one", "adaptive high", "adaptive random S". The dialogue, its
// strict line reading, the query limit and the verdict rule are the judge's own (dialogue.cpp,
// hidden.cpp, primes.cpp); this file only wires them to the standard streams. The query limit
// comes from the problem's limits header. How the program ended (a crash, the time limit) is the judging
// system's to see, so the verdict here is the one its output fixes.
//
// Exit 42: accepted; 43: any other verdict. The verdict line (the same words as prime_judge's)
// goes to FEEDBACK_DIR/judgemessage.txt and the questions asked to FEEDBACK_DIR/counts.txt
// ("queries N", the protocol bound the jury reports), both through the problem authors' helpers
// (output_check.h). A mistake in its own arguments or files is a judge error: one line on
// stderr, exit 1. Only the standard library and POSIX: the package bundles this file with the
// sources above, the helpers and the limits header, and a judging system compiles them.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dialogue.h"
#include "hidden.h"
#include "output_check.h"
#include "primes.h"
#include "prime_guess_limits.h"

namespace {

// The input file's one line: a prime within the limits, or "adaptive" with its tie-break
// ("adaptive", "adaptive one", "adaptive high", "adaptive random S").
std::unique_ptr<prime_judge::Hidden> hidden_from(check::Context& ctx, const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ctx.judge_error(std::string("cannot read the input file ") + path);
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (const auto rule = prime_judge::parse_adaptive_line(text)) return std::make_unique<prime_judge::Adversary>(*rule);
  std::uint64_t x = 0;
  bool digits = !text.empty() && text.size() <= 7 && text[0] != '0';
  for (char c : text) {
    if (c < '0' || c > '9') digits = false;
    if (digits) x = x * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (!digits || !prime_judge::is_prime(x) || static_cast<long long>(x) < limits::x_min ||
      static_cast<long long>(x) > limits::x_max)
    ctx.judge_error(std::string("the input file ") + path + " holds neither a prime from " + std::to_string(limits::x_min) +
                " to " + std::to_string(limits::x_max) + " nor an adversary (adaptive [one|high|random S])");
  return std::make_unique<prime_judge::FixedPrime>(static_cast<std::uint32_t>(x));
}

// Writes all of `bytes` to the program's input; false once the program has closed it.
bool send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string verdict_line(const prime_judge::Dialogue& d, prime_judge::Verdict v) {
  using prime_judge::Verdict;
  std::string out(prime_judge::verdict_name(v));
  const auto x = d.hidden().name(d.answer());
  const std::string q = std::to_string(d.queries()) + (d.queries() == 1 ? " query" : " queries");
  switch (v) {
    case Verdict::accepted:
      out += ": x = " + std::to_string(*x) + " found after " + q;
      break;
    case Verdict::no_answer:
      out += ": the output ended after " + q + " without an answer line";
      break;
    case Verdict::output_limit_exceeded:
      out += ": more than " + std::to_string(d.settings().output_limit) + " bytes of output";
      break;
    default:
      out += ": line " + std::to_string(d.line_number());
      if (!d.shown().empty())
        out += " \"" + prime_judge::escape(d.shown()) + (d.shown_truncated() ? "\"..." : "\"");
      if (!d.error().empty()) out += ": " + std::string(d.error());
      if (v == Verdict::query_limit_exceeded) out += " (limit " + std::to_string(d.settings().query_limit) + ")";
      out += " after " + q;
  }
  if (v != Verdict::accepted) {
    if (x) out += "; x = " + std::to_string(*x);
    if (const auto left = d.hidden().candidates(); left && *left > 1) out += " (" + std::to_string(*left) + " primes fit the replies)";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  check::Context ctx(argc, argv);
  std::signal(SIGPIPE, SIG_IGN);  // a program that ends early must not end the validator
  const auto hidden = hidden_from(ctx, argv[1]);
  prime_judge::Settings settings;
  settings.query_limit = static_cast<std::uint64_t>(limits::queries_max);
  prime_judge::Dialogue dialogue(*hidden, settings);

  std::string replies;
  static char buf[1 << 16];
  bool open = true;  // the program's input
  while (dialogue.wants_more()) {
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      dialogue.end_of_output();
      break;
    }
    replies.clear();
    dialogue.feed(std::string_view(buf, static_cast<std::size_t>(n)), replies);
    if (open && !replies.empty()) open = send(replies);
    if (open && !dialogue.replying()) {
      ::close(STDOUT_FILENO);  // the verdict is fixed: the program gets end of input
      open = false;
    }
  }
  const prime_judge::Verdict v = prime_judge::decide(dialogue, prime_judge::ProgramEnd{});
  ctx.count("queries", static_cast<long long>(dialogue.queries()));
  if (v == prime_judge::Verdict::accepted) ctx.accept(verdict_line(dialogue, v));
  ctx.reject(verdict_line(dialogue, v));
}
