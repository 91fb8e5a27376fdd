// Fuzz target for the judge's dialogue: the input is a few setting bytes and then the bytes a
// program writes. Checked on every input:
//  - parse_line against a plain re-reading of the line grammar, and its prefixes: every prefix
//    of a well-formed line is partial, and once a prefix is malformed every longer one is;
//  - Dialogue::feed gives the same replies and the same final state whether the output comes
//    in one piece, in chunks of random sizes (empty ones too) or byte by byte;
//  - while feeding: the counts never decrease, a fixed verdict never changes, nothing is
//    replied once replying() is false, nothing changes at all once wants_more() is false;
//  - the replies are exactly one reply token per query answered, each "0" or the yes token in
//    the configured form, and each is the truth about the hidden number: for a fixed prime x
//    "x mod m == r"; for the adversary, the prime it names at the end agrees with every reply;
//  - decide() for every ProgramEnd: a verdict fixed while the output was open stands, otherwise
//    the program's ending decides (over a verdict the output's end fixed), and accepted means
//    the right answer was given;
//  - replies_unread() at a point the seed picks: a fixed verdict stands, otherwise the verdict
//    is "replies not read", and the dialogue is over.
// Input layout: byte 0 query limit (low 3 bits), padded replies (bit 3), counting past the
// limit (bit 4), yes token (bits 5-6); byte 1 output limit (0: none, 255: the default); byte 2
// the hidden number (bit 7: the adversary, else one of a list of primes); byte 3 the seed of
// the chunk sizes; the rest is the program's output.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue.h"
#include "hidden.h"

namespace pj = prime_judge;

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "dialogue_fuzz: %s%s%s\n", what, detail.empty() ? "" : ": ",
               pj::escape(detail).c_str());
  std::abort();
}
void check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) fail(what, detail);
}

bool digits(std::string_view s) {
  if (s.empty() || s.size() > pj::kMaxDigits) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return s.size() == 1 || s[0] != '0';
}
std::uint64_t value(std::string_view s) { return std::strtoull(std::string(s).c_str(), nullptr, 10); }

// The grammar read plainly: "? M R" with 2 <= M, R < M, or "! A"; numbers canonical.
pj::Line reference(std::string_view s) {
  pj::Line l;
  l.kind = pj::Line::Kind::malformed;
  if (s.size() < 3 || s[1] != ' ') return l;
  const std::string_view rest = s.substr(2);
  if (s[0] == '!' && digits(rest)) {
    l.kind = pj::Line::Kind::answer;
    l.a = value(rest);
  }
  const std::size_t sp = rest.find(' ');
  if (s[0] == '?' && sp != std::string_view::npos && digits(rest.substr(0, sp)) && digits(rest.substr(sp + 1))) {
    l.m = value(rest.substr(0, sp));
    l.r = value(rest.substr(sp + 1));
    if (l.m >= 2 && l.r < l.m) l.kind = pj::Line::Kind::query;
  }
  return l;
}

// Whether some bytes appended to `p` (a line without its feed) make a well-formed line.
bool can_begin(std::string_view p) {
  if (p.empty()) return true;
  if (p[0] != '?' && p[0] != '!') return false;
  if (p.size() == 1) return true;
  if (p[1] != ' ') return false;
  // Appending digits, a space and digits (or nothing) covers every completion.
  for (std::string_view tail : {"", "0", "1", "2", " 0", " 1", "0 0", "2 0", "1 0"}) {
    const std::string line = std::string(p) + std::string(tail);
    if (reference(line).kind != pj::Line::Kind::malformed) return true;
  }
  // A number that is still short may take more digits: try a longer modulus.
  const std::string line = std::string(p) + "9 0";
  return reference(line).kind != pj::Line::Kind::malformed;
}

void check_parse(std::string_view line) {
  const pj::Line got = pj::parse_line(line, true);
  const pj::Line want = reference(line);
  check(got.kind != pj::Line::Kind::partial, "a complete line parsed as partial", line);
  check(got.kind == want.kind, "parse_line disagrees with the grammar", line);
  if (got.kind == pj::Line::Kind::query) check(got.m == want.m && got.r == want.r, "query numbers misread", line);
  if (got.kind == pj::Line::Kind::answer) check(got.a == want.a, "answer misread", line);
  if (got.kind == pj::Line::Kind::malformed) check(!got.error.empty(), "a malformed line without a reason", line);
  bool malformed = false;
  for (std::size_t k = 0; k <= line.size(); ++k) {
    const std::string_view p = line.substr(0, k);
    const pj::Line l = pj::parse_line(p, false);
    check(l.kind == pj::Line::Kind::partial || l.kind == pj::Line::Kind::malformed,
          "an incomplete line parsed as complete", p);
    if (malformed) check(l.kind == pj::Line::Kind::malformed, "a malformed prefix became partial again", p);
    malformed = l.kind == pj::Line::Kind::malformed;
    check(malformed == !can_begin(p), "partial/malformed differs from the grammar", p);
  }
  if (want.kind != pj::Line::Kind::malformed) check(!malformed, "a prefix of a well-formed line is malformed", line);
}

struct Config {
  pj::Settings settings;
  bool adversary = false;
  std::uint32_t x = 2;
  std::uint32_t seed = 0;
};

constexpr std::uint32_t kPrimes[] = {2, 3, 5, 7, 11, 13, 1721, 1999, 2003, 65521, 99991, 999983};

struct State {
  std::optional<pj::Verdict> fixed;
  bool answered_right = false;
  std::optional<std::uint64_t> answer;
  std::uint64_t queries = 0, asked = 0, bytes = 0, line = 0;
  std::string shown;
  bool truncated = false;
  std::string error;
  bool wants_more = true, replying = true;
  bool operator==(const State&) const = default;
};

State state(const pj::Dialogue& d) {
  return {d.fixed(),        d.answered_right(), d.answer(),   d.queries(),    d.asked(),        d.output_bytes(),
          d.line_number(), d.shown(),           d.shown_truncated(), std::string(d.error()), d.wants_more(), d.replying()};
}

std::string describe(const State& s) {
  std::ostringstream o;
  o << "fixed " << (s.fixed ? std::string(pj::verdict_name(*s.fixed)) : "-") << ", right " << s.answered_right
    << ", answer " << (s.answer ? std::to_string(*s.answer) : "-") << ", queries " << s.queries << ", asked "
    << s.asked << ", bytes " << s.bytes << ", line " << s.line << ", shown \"" << pj::escape(s.shown) << "\""
    << (s.truncated ? " (truncated)" : "") << ", error \"" << s.error << "\"";
  return o.str();
}

void check_step(const State& before, const State& after, std::size_t new_replies, std::size_t fed, const Config& c) {
  check(after.queries >= before.queries && after.asked >= before.asked && after.bytes >= before.bytes &&
            after.line >= before.line,
        "a count decreased");
  if (before.fixed) check(after.fixed == before.fixed, "a fixed verdict changed");
  if (!before.replying) check(new_replies == 0, "a reply after replying() turned false");
  if (!before.wants_more) check(after == before && new_replies == 0, "a change after wants_more() turned false");
  check(after.bytes - before.bytes <= fed, "more bytes counted than fed");
  if (c.settings.output_limit != 0) check(after.bytes <= c.settings.output_limit, "bytes counted past the limit");
  if (c.settings.query_limit != 0) check(after.queries <= c.settings.query_limit, "queries counted past the limit");
  check(after.shown.size() <= pj::kShownBytes, "shown bytes beyond their bound");
  check(after.asked >= after.queries, "fewer queries asked than answered");
}

struct Run {
  State end;
  std::string replies, transcript;
  std::optional<std::uint32_t> named;
};

// Feeds `out` in pieces: whole (mode 0), random sizes (1) or one byte at a time (2).
Run play(const Config& c, std::string_view out, int mode, pj::Hidden& hidden) {
  std::ostringstream log;
  pj::Transcript transcript(log);
  pj::Dialogue d(hidden, c.settings, &transcript);
  Run run;
  std::uint32_t rng = c.seed * 2654435761u + 1;
  while (true) {
    std::size_t take = out.size();
    if (mode == 2) take = out.empty() ? 0 : 1;
    if (mode == 1) {
      rng ^= rng << 13;
      rng ^= rng >> 17;
      rng ^= rng << 5;
      take = std::min<std::size_t>(out.size(), rng % 4 == 0 ? 0 : rng % 97);
    }
    const State before = state(d);
    const std::size_t had = run.replies.size();
    d.feed(out.substr(0, take), run.replies);
    check_step(before, state(d), run.replies.size() - had, take, c);
    out.remove_prefix(take);
    if (out.empty() && (mode != 1 || take == 0)) break;
  }
  const State before = state(d);
  d.end_of_output();
  check(!d.wants_more() && !d.replying(), "still open after the end of output");
  check_step(before, state(d), 0, 0, c);
  std::string none;
  d.feed("? 2 0\n", none);
  check(none.empty() && state(d).bytes == before.bytes, "fed after the end of output");
  run.end = state(d);
  run.transcript = log.str();
  run.named = hidden.name(d.answer());

  // decide() for every way the program may end.
  for (int e = 0; e < 8; ++e) {
    const pj::ProgramEnd end{(e & 1) != 0, (e & 2) != 0, (e & 4) != 0};
    const pj::Verdict v = pj::decide(d, end);
    if (d.fixed() && !d.fixed_at_end()) {
      check(v == *d.fixed(), "decide() overrode a verdict fixed while the output was open");
    } else if (end.timed_out) {
      check(v == pj::Verdict::time_limit_exceeded, "a time-out not judged as such");
    } else if (end.failed) {
      check(v == (end.allocation_refused ? pj::Verdict::memory_limit_exceeded : pj::Verdict::runtime_error),
            "a failed program misjudged");
    } else if (d.fixed()) {
      check(v == *d.fixed(), "a clean end overrode the verdict its last line fixed");
    } else {
      check(v == (d.answered_right() ? pj::Verdict::accepted : pj::Verdict::no_answer), "a clean end misjudged");
    }
    if (v == pj::Verdict::accepted)
      check(d.answer() && run.named && *run.named == *d.answer(), "accepted without the right answer");
    check(!pj::verdict_name(v).empty() && pj::exit_code(v) != pj::kUsageExit, "verdict name or exit code");
  }
  return run;
}

// Every reply is one token in the configured form and tells the truth about `truth`: the
// fixed prime, or the prime the adversary names at the end.
void check_replies(const Run& run, const Config& c) {
  const std::string yes_token = std::to_string(c.settings.yes_reply);
  const std::string yes = c.settings.pad_replies ? " \n\t " + yes_token + " \n" : yes_token + "\n";
  const std::string no = c.settings.pad_replies ? " \n\t 0 \n" : "0\n";
  std::string expected;
  std::uint64_t m = 0, r = 0, replies = 0;
  bool query = false;
  std::istringstream log(run.transcript);
  for (std::string line; std::getline(log, line);) {
    if (line.rfind("> ? ", 0) == 0) {
      const pj::Line l = pj::parse_line(std::string_view(line).substr(2), true);
      check(l.kind == pj::Line::Kind::query, "a transcript query line that is no query", line);
      m = l.m;
      r = l.r;
      query = true;
    } else if (line.rfind("< ", 0) == 0) {
      check(query, "a reply without a query", line);
      const std::string token = line.substr(2, line.find(' ', 2) - 2);
      check(token == "0" || token == yes_token, "a reply token other than 0 or the yes token", line);
      const bool said_yes = token == yes_token && token != "0";
      expected += said_yes ? yes : no;
      ++replies;
      if (run.named) check(said_yes == (*run.named % m == r), "a reply that does not fit the hidden number", line);
      query = false;
    }
  }
  check(run.replies == expected, "replies differ from the transcript's tokens", run.replies);
  const State& s = run.end;
  if (c.settings.count_past_limit && s.fixed == pj::Verdict::query_limit_exceeded) {
    check(replies == s.asked, "not one reply per query asked while counting past the limit");
  } else {
    check(replies == s.queries, "not one reply per query answered");
  }
  if (!c.adversary && s.answered_right) check(s.answer == c.x, "a wrong answer taken as right");
}

const pj::Adversary& fresh_adversary() {
  static const pj::Adversary a;
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t head[4] = {};
  for (std::size_t i = 0; i < 4 && i < size; ++i) head[i] = data[i];
  const std::string_view out = size > 4 ? std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4)
                                        : std::string_view();
  Config c;
  static constexpr std::uint64_t kQueryLimits[] = {0, 1, 2, 3, 4, 8, 1000, 0};
  static constexpr std::int64_t kYes[] = {1, -1, 7, 1'000'000'000'000};
  c.settings.query_limit = kQueryLimits[head[0] & 7];
  c.settings.pad_replies = (head[0] >> 3 & 1) != 0;
  c.settings.count_past_limit = (head[0] >> 4 & 1) != 0;
  c.settings.yes_reply = kYes[head[0] >> 5 & 3];
  c.settings.output_limit = head[1] == 255 ? pj::Settings{}.output_limit : head[1];
  c.adversary = (head[2] & 0x80) != 0;
  c.x = kPrimes[(head[2] & 0x7f) % std::size(kPrimes)];
  c.seed = head[3];

  // parse_line on each line of the output, up to a bounded length and count.
  std::string_view rest = out;
  for (int k = 0; k < 64 && !rest.empty(); ++k) {
    const std::size_t nl = rest.find('\n');
    const std::string_view line = rest.substr(0, std::min<std::size_t>(nl, 96));
    check_parse(line);
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }

  Run runs[3];
  for (int mode = 0; mode < 3; ++mode) {
    if (mode == 2 && out.size() > 1024) break;
    if (c.adversary) {
      pj::Adversary a = fresh_adversary();
      runs[mode] = play(c, out, mode, a);
    } else {
      pj::FixedPrime p(c.x);
      runs[mode] = play(c, out, mode, p);
    }
    check_replies(runs[mode], c);
    if (mode > 0) {
      // output_bytes() counts what arrived up to the chunk that ended the judging, so only the
      // bytes within the limit and before the end of judging are the same in every feeding.
      State chunked = runs[mode].end;
      check(chunked.bytes <= runs[0].end.bytes, "more bytes counted in pieces than in one");
      chunked.bytes = runs[0].end.bytes;
      if (!(chunked == runs[0].end))
        fail(mode == 1 ? "chunked feeding changed the outcome" : "byte-by-byte feeding changed the outcome",
             "in one piece: " + describe(runs[0].end) + "; in pieces: " + describe(runs[mode].end));
      check(runs[mode].replies == runs[0].replies, "chunked feeding changed the replies");
    }
  }

  // The judge's side may end the dialogue at any point for replies left unread: a verdict
  // already fixed stands, otherwise it becomes "replies not read"; nothing changes afterwards.
  {
    pj::FixedPrime hidden(c.x);
    pj::Dialogue d(hidden, c.settings);
    std::string replies;
    const std::size_t cut = c.seed % (out.size() + 1);
    d.feed(out.substr(0, cut), replies);
    const std::optional<pj::Verdict> before = d.fixed();
    const bool open = d.wants_more();
    d.replies_unread(4096);
    const std::optional<pj::Verdict> want = open && !before ? std::optional(pj::Verdict::replies_not_read) : before;
    check(d.fixed() == want, "unread replies changed a fixed verdict, or gave none");
    check(!d.wants_more() && !d.replying(), "still open after replies were left unread");
    const State after = state(d);
    const std::size_t had = replies.size();
    d.feed(out.substr(cut), replies);
    d.end_of_output();
    check(state(d) == after && replies.size() == had, "a change after the dialogue ended for unread replies");
  }
  return 0;
}
