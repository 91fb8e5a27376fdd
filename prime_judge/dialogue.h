// The dialogue between the judge and a program, without processes: the program's output is fed
// in as bytes (in chunks of any size), the replies come back as bytes, and at the end one rule
// turns the byte stream and the way the program ended into a verdict.
//
// The program's lines, read strictly:
//   query   "? " M " " R "\n"   M and R decimal, no sign, no leading zeros, at most 18 digits,
//                               2 <= M, 0 <= R < M
//   answer  "! " A "\n"         A decimal, same form
// Anything else is a malformed line; a line is malformed as soon as its bytes cannot begin a
// well-formed line, so a program that writes "hello" and waits is judged at once.
//
// The verdict rule (the jury's rule for every dialogue, jury/README.md "How a run is judged":
// the interactor's end first stands; the program's end first, its own end stands). The
// program's output is judged in the order of its bytes; while it is open, the first of these
// events fixes the verdict, whatever happens later (the program, its input closed, is ended):
//   malformed line           a line that is not a query or an answer
//   query limit exceeded     a well-formed query beyond the limit (it gets no reply)
//   wrong answer             an answer line whose number is not the hidden number
//   output after answer      any byte after a right answer line
//   output limit exceeded    more output bytes than the limit (bytes within it are judged first)
//   replies not read         the program writes on while the judge holds more than a fixed
//                            bound of replies it has not read (the judge's side finds this, as
//                            its input pipe stays full; see session.h)
// Otherwise the output ended first, and the verdict waits for the program's own end, which
// stands over what the output's end says:
//   time limit exceeded      the program is still running at the time limit
//   memory limit exceeded    it failed (as below) on a refused allocation while a memory limit
//                            was in force: it exited with status 3 (ck::kOutOfMemoryExit), or
//                            aborted on std::bad_alloc
//   runtime error            it ended by a signal or with a non-zero exit status
//   accepted                 it wrote the right answer line and ended with status 0
//   malformed line           it ended with status 0, its last line without a line feed (unless
//                            the kill at the time limit cut it off)
//   no answer                it ended with status 0 without an answer line
// Bytes are judged by their order alone, never by when they arrive, so the same program on the
// same hidden number gets the same verdict; only a verdict that is still open when the time
// limit strikes depends on time, and so does the point at which a program that does not read
// its replies is stopped (a program keeping to the dialogue reads each reply before its next
// line, so it never has more than one unread).
// Tested by dialogue_test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "hidden.h"

namespace prime_judge {

enum class Verdict {
  accepted,
  wrong_answer,
  query_limit_exceeded,
  malformed_line,
  no_answer,
  output_after_answer,
  time_limit_exceeded,
  memory_limit_exceeded,
  runtime_error,
  output_limit_exceeded,
  replies_not_read,
};
inline constexpr int kVerdictCount = 11;

std::string_view verdict_name(Verdict v);  // "accepted", "wrong answer", ...
int exit_code(Verdict v);                  // 0 for accepted; 2 is kept for usage errors
inline constexpr int kUsageExit = 2;
inline constexpr int kJudgeFailureExit = 11;  // the program could not be started, or similar

inline constexpr std::size_t kMaxDigits = 18;
inline constexpr std::size_t kShownBytes = 64;  // bytes of an offending line kept for the report

// One line of the program, parsed on its own. `complete` says whether its line feed was read;
// an incomplete line that is still a valid beginning comes back as Kind::partial.
struct Line {
  enum class Kind { query, answer, partial, malformed };
  Kind kind = Kind::partial;
  std::uint64_t m = 0, r = 0;  // query
  std::uint64_t a = 0;         // answer
  std::string_view error;      // malformed: what is wrong, e.g. "leading zero in the residue"
};
Line parse_line(std::string_view bytes, bool complete);

// C-style escaping for showing a program's bytes in one line: \n, \t, \r, \\, \", \xHH.
std::string escape(std::string_view bytes);

struct Settings {
  std::uint64_t query_limit = 1000;               // 0: no limit
  std::uint64_t output_limit = std::uint64_t{16} << 20;  // bytes of output; 0: no limit
  bool pad_replies = false;                       // " \n\t TOKEN \n" instead of "TOKEN\n"
  std::int64_t yes_reply = 1;                     // the token written for a yes
  // After the query limit is exceeded, keep answering (the verdict stays fixed) to learn how
  // many queries the program asks in all; the sweep uses it for its distribution.
  bool count_past_limit = false;
};

// Receives the dialogue as it happens, for --transcript.
class Transcript {
 public:
  explicit Transcript(std::ostream& out) : out_(out) {}
  void line(std::string_view bytes, bool well_formed);  // a line the program wrote
  void reply(std::string_view token, std::optional<std::size_t> candidates);
  void note(std::string_view text);  // "# text"

 private:
  std::ostream& out_;
};

class Dialogue {
 public:
  Dialogue(Hidden& hidden, const Settings& settings, Transcript* transcript = nullptr);

  // Consumes bytes the program wrote and appends the replies they call for to `replies`.
  void feed(std::string_view bytes, std::string& replies);
  // The program's output has ended. `cut`: by the kill at the time limit, so an unfinished
  // last line is not judged (the time limit decides).
  void end_of_output(bool cut = false);
  // The program has more than `bound` bytes of replies waiting that it does not read: the
  // verdict is "replies not read" unless one is fixed already, and the dialogue ends.
  void replies_unread(std::size_t bound);
  std::size_t unread_bound() const { return unread_bound_; }
  // Whether more output can still change what is reported: false once the verdict is fixed
  // and its report complete, or after the end of output.
  bool wants_more() const { return phase_ != Phase::done; }
  // Whether replies still matter: false once the verdict is fixed (except while counting past
  // the query limit), so the judge closes the program's input.
  bool replying() const { return phase_ == Phase::talking || phase_ == Phase::counting; }

  std::optional<Verdict> fixed() const { return fixed_; }
  // Fixed by the end of the output (a last line without its line feed), not while it was open.
  bool fixed_at_end() const { return fixed_at_end_; }
  bool answered_right() const { return answered_right_; }
  std::optional<std::uint64_t> answer() const { return answer_; }
  std::uint64_t queries() const { return queries_; }  // well-formed queries answered within the limit
  std::uint64_t asked() const { return asked_; }      // well-formed queries written, past the limit too
  std::uint64_t output_bytes() const { return bytes_; }
  std::uint64_t line_number() const { return line_no_; }  // the offending line, or the answer line
  const std::string& shown() const { return shown_; }  // its bytes (at most kShownBytes)
  bool shown_truncated() const { return shown_truncated_; }
  std::string_view error() const { return error_; }   // what is wrong with the offending line
  Hidden& hidden() const { return hidden_; }
  const Settings& settings() const { return settings_; }

 private:
  enum class Phase { talking, after_answer, collecting, counting, done };
  void take_line(std::string_view line, std::string& replies);
  void reply(std::uint64_t m, std::uint64_t r, std::string& replies);
  void fix(Verdict v, std::string_view line, std::string_view error, bool collect);
  void collect(std::string_view bytes);

  Hidden& hidden_;
  Settings settings_;
  Transcript* transcript_;
  std::string yes_token_, yes_, no_;  // the token for a yes, and both replies as written
  Phase phase_ = Phase::talking;
  std::optional<Verdict> fixed_;
  bool fixed_at_end_ = false;
  bool answered_right_ = false;
  std::optional<std::uint64_t> answer_;
  std::uint64_t queries_ = 0, asked_ = 0, bytes_ = 0, line_no_ = 0, lines_ = 0;
  std::string partial_;  // an incomplete line, at most one line's worth
  std::string shown_;
  bool shown_truncated_ = false;
  std::string_view error_;
  std::size_t unread_bound_ = 0;
};

// How the program ended, as the process side saw it.
struct ProgramEnd {
  bool timed_out = false;           // still running at the time limit
  bool failed = false;              // ended by a signal or with a non-zero status
  bool allocation_refused = false;  // it ended on a refused allocation under a memory limit
};

// The verdict rule above.
Verdict decide(const Dialogue& dialogue, const ProgramEnd& end);

}  // namespace prime_judge
