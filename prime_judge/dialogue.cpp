/*
 * Turns the bytes a program writes into replies and, in the end, one verdict. feed cuts the stream
 * at line feeds and passes whole lines to take_line, which parses them, asks the hidden number for
 * a reply and moves phase_ on; an unfinished line waits in partial_ and is parsed as a beginning
 * after each piece. An offending line goes through fix, which stores the verdict and the bytes for
 * the report, and phase_ then says whether further bytes are still read. end_of_output or
 * replies_unread closes the dialogue, after which decide weighs the stored verdict against the way
 * the program ended.
 */
#include "dialogue.h"

#include <cstring>

namespace prime_judge {

std::string_view verdict_name(Verdict v) {
  switch (v) {
    case Verdict::accepted: return "accepted";
    case Verdict::wrong_answer: return "wrong answer";
    case Verdict::query_limit_exceeded: return "query limit exceeded";
    case Verdict::malformed_line: return "malformed line";
    case Verdict::no_answer: return "no answer";
    case Verdict::output_after_answer: return "output after answer";
    case Verdict::time_limit_exceeded: return "time limit exceeded";
    case Verdict::memory_limit_exceeded: return "memory limit exceeded";
    case Verdict::runtime_error: return "runtime error";
    case Verdict::output_limit_exceeded: return "output limit exceeded";
    case Verdict::replies_not_read: return "replies not read";
  }
  return "?";
}

// The codes skip 2 and 11, which the header keeps for usage errors and judge failures. A verdict
// without a case here would fall through to 11 and look like a failed judge.
int exit_code(Verdict v) {
  switch (v) {
    case Verdict::accepted: return 0;
    case Verdict::wrong_answer: return 1;
    case Verdict::query_limit_exceeded: return 3;
    case Verdict::malformed_line: return 4;
    case Verdict::no_answer: return 5;
    case Verdict::output_after_answer: return 6;
    case Verdict::time_limit_exceeded: return 7;
    case Verdict::memory_limit_exceeded: return 8;
    case Verdict::runtime_error: return 9;
    case Verdict::output_limit_exceeded: return 10;
    case Verdict::replies_not_read: return 12;
  }
  return kJudgeFailureExit;
}

namespace {

// The messages for one number field of a line.
struct Field {
  std::string_view missing, zero, too_long, after;
};
constexpr Field kModulus{"expected the modulus", "leading zero in the modulus", "the modulus has more than 18 digits",
                         "expected one space after the modulus"};
constexpr Field kResidue{"expected the residue", "leading zero in the residue", "the residue has more than 18 digits",
                         "expected a line feed after the residue"};
constexpr Field kAnswer{"expected the answer", "leading zero in the answer", "the answer has more than 18 digits",
                        "expected a line feed after the answer"};

bool digit(char c) { return c >= '0' && c <= '9'; }

enum class Step { ok, partial, bad };

constexpr std::string_view kResidueNotBelow = "the residue is not below the modulus";

// Reads the decimal number at s[i...]; `error` names what is wrong when the result is bad.
// `ok` means the number is complete: a byte follows it or the line is complete. Each fault is
// caught at the digit that shows it, so a line reports the same fault whether it arrives whole
// or in pieces: a number that reaches `below` (a residue reaching its modulus) is wrong at once,
// since more digits only make it larger.
Step number(std::string_view s, std::size_t& i, bool complete, const Field& f, std::uint64_t& value,
            std::string_view& error, std::uint64_t below = 0) {
  const std::size_t start = i;
  value = 0;
  while (i < s.size() && digit(s[i])) {
    if (i - start == 1 && s[start] == '0') {
      error = f.zero;
      return Step::bad;
    }
    // Checked before the 19th digit is added, so value stays below 10^18 and the multiplication
    // cannot overflow 64 bits.
    if (i - start == kMaxDigits) {
      error = f.too_long;
      return Step::bad;
    }
    value = value * 10 + static_cast<std::uint64_t>(s[i] - '0');
    ++i;
    if (below != 0 && value >= below) {
      error = kResidueNotBelow;
      return Step::bad;
    }
  }
  // No digit was read. That is a fault if another byte stands there or the line is over; at the
  // end of an unfinished line the digits may still come.
  if (i == start && (i < s.size() || complete)) {
    error = f.missing;
    return Step::bad;
  }
  return i < s.size() || complete ? Step::ok : Step::partial;
}

}  // namespace

// Every error text is a string literal, so Line::error stays valid after the parsed bytes are
// gone; Dialogue relies on this when it keeps the view in error_.
Line parse_line(std::string_view s, bool complete) {
  Line out;
  auto bad = [&out](std::string_view why) {
    out.kind = Line::Kind::malformed;
    out.error = why;
    return out;
  };
  if (s.empty()) return complete ? bad("empty line") : out;
  const bool query = s[0] == '?';
  if (!query && s[0] != '!') return bad("a line starts with \"? \" or \"! \"");
  if (s.size() == 1) return complete ? bad(query ? "expected a space after \"?\"" : "expected a space after \"!\"") : out;
  if (s[1] != ' ') return bad(query ? "expected a space after \"?\"" : "expected a space after \"!\"");
  std::size_t i = 2;
  std::string_view error;
  if (!query) {
    switch (number(s, i, complete, kAnswer, out.a, error)) {
      case Step::bad: return bad(error);
      case Step::partial: return out;
      case Step::ok: break;
    }
    if (i < s.size()) return bad(kAnswer.after);
    out.kind = Line::Kind::answer;
    return out;
  }
  // A modulus is at least 2 and has no leading zero, so its first digit cannot be 0.
  if (i < s.size() && s[i] == '0') return bad("the modulus starts with 0");
  switch (number(s, i, complete, kModulus, out.m, error)) {
    case Step::bad: return bad(error);
    case Step::partial: return out;
    case Step::ok: break;
  }
  if (i == s.size()) return bad(kModulus.after);  // the line is complete here
  if (s[i] != ' ') return bad(kModulus.after);
  // Tested only once the space has ended the number: "? 1" may still grow into "? 10", while "? 1
  // " cannot.
  if (out.m < 2) return bad("the modulus is below 2");
  ++i;
  const Step step = number(s, i, complete, kResidue, out.r, error, out.m);
  if (step == Step::bad) return bad(error);
  if (step == Step::partial) return out;
  if (i < s.size()) return bad(kResidue.after);
  out.kind = Line::Kind::query;
  return out;
}

std::string escape(std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char ch : bytes) {
    // Without the unsigned type a byte such as 0xff could be negative and index outside hex.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          out += ch;
        } else {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        }
    }
  }
  return out;
}

void Transcript::line(std::string_view bytes, bool well_formed) {
  if (well_formed) {
    out_ << "> " << bytes << '\n';
  } else {
    out_ << ">> \"" << escape(bytes) << "\"\n";
  }
}

void Transcript::reply(std::string_view token, std::optional<std::size_t> candidates) {
  out_ << "< " << token;
  if (candidates) out_ << "    (" << *candidates << (*candidates == 1 ? " prime fits" : " primes fit") << ')';
  out_ << '\n';
}

void Transcript::note(std::string_view text) { out_ << "# " << text << '\n'; }

// The settings are copied, but hidden and transcript are kept by reference and pointer, so both
// must outlive the dialogue.
Dialogue::Dialogue(Hidden& hidden, const Settings& settings, Transcript* transcript)
    : hidden_(hidden), settings_(settings), transcript_(transcript) {
  yes_token_ = std::to_string(settings.yes_reply);
  yes_ = settings.pad_replies ? " \n\t " + yes_token_ + " \n" : yes_token_ + "\n";
  no_ = settings.pad_replies ? " \n\t 0 \n" : "0\n";
  partial_.reserve(2 * kShownBytes);
}

// Only appends to replies; sending them is left to the caller. The transcript gets the bare token
// even when the reply itself is padded.
void Dialogue::reply(std::uint64_t m, std::uint64_t r, std::string& replies) {
  const bool yes = hidden_.ask(m, r);
  replies += yes ? yes_ : no_;
  if (transcript_) transcript_->reply(yes ? std::string_view(yes_token_) : "0", hidden_.candidates());
}

// Callers raise lines_ first, since line_no_ is taken from it. The line is copied into shown_, so
// it may point into partial_ or the caller's buffer. With collect set, the rest of the line is
// still gathered, unless the part at hand already exceeds kShownBytes.
void Dialogue::fix(Verdict v, std::string_view line, std::string_view error, bool collect) {
  fixed_ = v;
  line_no_ = lines_;
  shown_.assign(line.substr(0, kShownBytes));
  shown_truncated_ = line.size() > kShownBytes;
  error_ = error;
  phase_ = collect && !shown_truncated_ ? Phase::collecting : Phase::done;
}

void Dialogue::collect(std::string_view bytes) {
  const void* nl = std::memchr(bytes.data(), '\n', bytes.size());
  // The line feed counts as part of the line. With 60 bytes shown and "abc\n" arriving, take and
  // room are both 4: the line just fits and is not marked as truncated.
  const std::size_t take = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - bytes.data()) + 1 : bytes.size();
  const std::size_t room = kShownBytes - shown_.size();
  shown_.append(bytes.substr(0, std::min(take, room)));
  // A full shown() without the line feed waits for one more byte: only a byte beyond it says
  // that the line is longer than what is shown.
  if (take > room) shown_truncated_ = true;
  if (nl || take > room) phase_ = Phase::done;
}

// Takes a line without its line feed, in phase talking or counting.
void Dialogue::take_line(std::string_view line, std::string& replies) {
  ++lines_;
  const Line l = parse_line(line, true);
  // The temporary string lives until the call returns, so the view passed to the transcript is
  // valid for the whole call.
  if (transcript_) transcript_->line(l.kind == Line::Kind::malformed ? std::string(line) + "\n" : line,
                                     l.kind != Line::Kind::malformed);
  // Past the query limit the verdict is settled, so a line that is not a query just ends the
  // counting and is not judged.
  if (phase_ == Phase::counting) {
    if (l.kind != Line::Kind::query) {
      phase_ = Phase::done;
      return;
    }
    ++asked_;
    reply(l.m, l.r, replies);
    return;
  }
  switch (l.kind) {
    case Line::Kind::query:
      ++asked_;
      // Compared before queries_ is raised: with a limit of 2 the third query finds queries_ at 2
      // and is refused, leaving queries_ at 2 and asked_ at 3.
      if (settings_.query_limit != 0 && queries_ == settings_.query_limit) {
        fix(Verdict::query_limit_exceeded, line, {}, false);
        if (transcript_)
          transcript_->note(settings_.count_past_limit ? "query limit exceeded: answering on to count the queries"
                                                       : "query limit exceeded: no reply to this query");
        if (settings_.count_past_limit) {
          // Must follow fix, which has just set the phase to done.
          phase_ = Phase::counting;
          reply(l.m, l.r, replies);
        }
        return;
      }
      ++queries_;
      reply(l.m, l.r, replies);
      return;
    case Line::Kind::answer: {
      answer_ = l.a;
      line_no_ = lines_;
      const auto named = hidden_.name(l.a);
      // A right answer leaves fixed_ empty, because later output or a failing end of the program
      // can still spoil it.
      if (named && *named == l.a) {
        answered_right_ = true;
        phase_ = Phase::after_answer;
      } else {
        fix(Verdict::wrong_answer, line, {}, false);
      }
      return;
    }
    case Line::Kind::malformed:
    // A complete line never parses as partial, so only malformed lines get here. The line feed
    // that feed cut off is put back, to show the line as it was written.
    case Line::Kind::partial: {
      std::string with_feed(line);
      with_feed += '\n';
      fix(Verdict::malformed_line, with_feed, l.error, false);
      return;
    }
  }
}

void Dialogue::feed(std::string_view bytes, std::string& replies) {
  if (phase_ == Phase::done) return;
  bool over = false;
  // bytes_ never passes a limit that is set, so the subtraction cannot wrap. Bytes up to the limit
  // are judged first; with a limit of 5, "! 19\n\n" is a right answer whose surplus byte then
  // counts as output limit exceeded.
  if (settings_.output_limit != 0 && bytes.size() > settings_.output_limit - bytes_) {
    bytes = bytes.substr(0, static_cast<std::size_t>(settings_.output_limit - bytes_));
    over = true;
  }
  bytes_ += bytes.size();
  while (!bytes.empty() && phase_ != Phase::done) {
    switch (phase_) {
      case Phase::talking:
      case Phase::counting: {
        const void* nl = std::memchr(bytes.data(), '\n', bytes.size());
        if (nl) {
          const auto end = static_cast<std::size_t>(static_cast<const char*>(nl) - bytes.data());
          if (partial_.empty()) {
            take_line(bytes.substr(0, end), replies);
          } else {
            partial_.append(bytes.substr(0, end));
            take_line(partial_, replies);  // reads the line, never changes partial_
            partial_.clear();
          }
          bytes.remove_prefix(end + 1);
        } else {
          partial_.append(bytes);
          bytes = {};
          // Parsing the beginning after each piece catches a bad line before its line feed comes.
          // It also keeps partial_ short, as a valid beginning has at most 39 bytes: "? ", 18
          // digits, a space and 18 digits.
          const Line l = parse_line(partial_, false);
          if (l.kind == Line::Kind::malformed) {
            if (phase_ == Phase::counting) {
              phase_ = Phase::done;
            } else {
              ++lines_;
              if (transcript_) transcript_->line(partial_, false);
              fix(Verdict::malformed_line, partial_, l.error, true);
            }
            partial_.clear();
          }
        }
        break;
      }
      case Phase::after_answer:
        ++lines_;
        // No bytes are consumed here. The phase becomes collecting, and the next turn of the loop
        // puts these same bytes into the report.
        fix(Verdict::output_after_answer, {}, {}, true);
        if (transcript_) transcript_->note("output after the answer line");
        break;
      case Phase::collecting:
        collect(bytes);
        bytes = {};
        break;
      case Phase::done:
        break;
    }
  }
  if (over && phase_ != Phase::done) {
    // A verdict fixed earlier, while its line is being collected or queries are counted on, stays;
    // the limit then only ends the reading.
    if (!fixed_) {
      fixed_ = Verdict::output_limit_exceeded;
      line_no_ = lines_ + 1;
    }
    phase_ = Phase::done;
  }
}

void Dialogue::end_of_output(bool cut) {
  if (phase_ == Phase::talking && !partial_.empty() && cut) {
    if (transcript_) transcript_->note("the time limit cut off the line \"" + escape(partial_) + "\"");
  } else if (phase_ == Phase::talking && !partial_.empty()) {
    ++lines_;
    if (transcript_) transcript_->line(partial_, false);
    fix(Verdict::malformed_line, partial_, "the last line has no line feed", false);
    // Lets decide put a timeout or a crash above this verdict, unlike one fixed while the output
    // was open.
    fixed_at_end_ = true;
  }
  partial_.clear();
  phase_ = Phase::done;
}

void Dialogue::replies_unread(std::size_t bound) {
  if (phase_ == Phase::done) return;
  if (!fixed_) {
    fixed_ = Verdict::replies_not_read;
    line_no_ = lines_;
    unread_bound_ = bound;
  }
  partial_.clear();
  phase_ = Phase::done;
}

// Meant for a closed dialogue: one that is still open without a right answer would read as
// no_answer. The timeout is tested before failed because a program killed at the limit may have
// both flags set.
Verdict decide(const Dialogue& dialogue, const ProgramEnd& end) {
  // A verdict the output fixed while it was still open stands, however the program ended.
  if (dialogue.fixed() && !dialogue.fixed_at_end()) return *dialogue.fixed();
  // The output ended first: the program's own end stands over what its last bytes say.
  if (end.timed_out) return Verdict::time_limit_exceeded;
  if (end.failed) return end.allocation_refused ? Verdict::memory_limit_exceeded : Verdict::runtime_error;
  if (dialogue.fixed()) return *dialogue.fixed();
  return dialogue.answered_right() ? Verdict::accepted : Verdict::no_answer;
}

}  // namespace prime_judge
