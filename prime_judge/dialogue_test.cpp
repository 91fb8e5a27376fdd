// The dialogue without processes: the strict line grammar, the replies, every verdict of the
// rule, and that the verdict depends on the bytes only, never on how they are chunked.
#include "dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "report.h"

namespace {

using prime_judge::Dialogue;
using prime_judge::FixedPrime;
using prime_judge::Line;
using prime_judge::parse_line;
using prime_judge::ProgramEnd;
using prime_judge::Settings;
using prime_judge::Verdict;
using Kind = Line::Kind;

// One input for parse_line and the kind it must give. bytes is a C string, so a case cannot hold a
// NUL byte.
struct LineCase {
  const char* bytes;
  // False means the line feed has not been read, so the line may still go on.
  bool complete;
  Kind kind;
  const char* error;  // part of the message, for malformed lines
};

// GoogleTest finds this through the argument's namespace and uses it to print the parameter.
// Escaping keeps a tab or carriage return in a case visible in the test output.
void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << prime_judge::escape(c.bytes) << '"'; }

class JudgeGrammar : public ::testing::TestWithParam<LineCase> {};

TEST_P(JudgeGrammar, ReadsEachLineStrictly) {
  const LineCase& c = GetParam();
  const Line l = parse_line(c.bytes, c.complete);
  EXPECT_EQ(l.kind, c.kind) << l.error;
  // The expected text is matched as a part of the message, so the wording around it may change
  // without breaking the cases.
  if (c.kind == Kind::malformed) {
    EXPECT_NE(std::string(l.error).find(c.error), std::string::npos) << l.error;
  }
}

// The malformed cases with complete set to false prove that the fault shows before the line ends.
// Pairs mark the borders: "? 10 1" is still open because 1 is below 10, while "? 10 10" fails at
// its last digit. A long residue after modulus 5 is reported as not below the modulus, not as too
// long, because 12 already reaches 5 at the second digit. A modulus of 19 digits fails on its
// length before the residue is looked at.
INSTANTIATE_TEST_SUITE_P(Lines, JudgeGrammar, ::testing::Values(
    // Well-formed lines (without their line feed).
    LineCase{"? 2 0", true, Kind::query, ""},
    LineCase{"? 595 5", true, Kind::query, ""},
    LineCase{"? 1009997 547", true, Kind::query, ""},
    LineCase{"? 999999999999999999 999999999999999998", true, Kind::query, ""},
    LineCase{"! 2", true, Kind::answer, ""},
    LineCase{"! 0", true, Kind::answer, ""},
    LineCase{"! 999999999999999999", true, Kind::answer, ""},
    // Beginnings that may still become well-formed lines.
    LineCase{"", false, Kind::partial, ""},
    LineCase{"?", false, Kind::partial, ""},
    LineCase{"? ", false, Kind::partial, ""},
    LineCase{"? 59", false, Kind::partial, ""},
    LineCase{"? 595 ", false, Kind::partial, ""},
    LineCase{"? 595 59", false, Kind::partial, ""},
    LineCase{"? 10 1", false, Kind::partial, ""},
    LineCase{"! 99", false, Kind::partial, ""},
    // Malformed, however the line goes on.
    LineCase{"hello", false, Kind::malformed, "starts with"},
    LineCase{" ? 2 0", false, Kind::malformed, "starts with"},
    LineCase{"?2", false, Kind::malformed, "space after \"?\""},
    LineCase{"!5", false, Kind::malformed, "space after \"!\""},
    LineCase{"?  2", false, Kind::malformed, "expected the modulus"},
    LineCase{"? -5", false, Kind::malformed, "expected the modulus"},
    LineCase{"? +5", false, Kind::malformed, "expected the modulus"},
    LineCase{"? 0", false, Kind::malformed, "the modulus starts with 0"},
    LineCase{"? 05", false, Kind::malformed, "the modulus starts with 0"},
    LineCase{"? 5  3", false, Kind::malformed, "expected the residue"},
    LineCase{"? 5 03", false, Kind::malformed, "leading zero in the residue"},
    LineCase{"? 5\t3", false, Kind::malformed, "one space after the modulus"},
    LineCase{"? 1 ", false, Kind::malformed, "below 2"},
    LineCase{"? 0 0", false, Kind::malformed, "the modulus starts with 0"},
    LineCase{"? 5 7", false, Kind::malformed, "not below the modulus"},
    LineCase{"? 5 1234567890123456789", false, Kind::malformed, "not below the modulus"},
    LineCase{"? 123 1234", false, Kind::malformed, "not below the modulus"},
    LineCase{"? 10 10", false, Kind::malformed, "not below the modulus"},
    LineCase{"? 5 3 ", false, Kind::malformed, "line feed after the residue"},
    LineCase{"? 5 3\r", false, Kind::malformed, "line feed after the residue"},
    LineCase{"? 1234567890123456789", false, Kind::malformed, "more than 18 digits"},
    LineCase{"? 2000000000000000000 1234567890123456789", false, Kind::malformed, "more than 18 digits"},
    LineCase{"! 05", false, Kind::malformed, "leading zero in the answer"},
    LineCase{"! -1", false, Kind::malformed, "expected the answer"},
    LineCase{"! 5 ", false, Kind::malformed, "line feed after the answer"},
    LineCase{"! 12345678901234567890", false, Kind::malformed, "more than 18 digits"},
    // Malformed only because the line ends there.
    LineCase{"", true, Kind::malformed, "empty line"},
    LineCase{"?", true, Kind::malformed, "space after \"?\""},
    LineCase{"? ", true, Kind::malformed, "expected the modulus"},
    LineCase{"? 5", true, Kind::malformed, "one space after the modulus"},
    LineCase{"? 5 ", true, Kind::malformed, "expected the residue"},
    LineCase{"! ", true, Kind::malformed, "expected the answer"}));

TEST(JudgeGrammar, ReadsTheNumbers) {
  const Line q = parse_line("? 1009997 547", true);
  EXPECT_EQ(q.m, 1009997u);
  EXPECT_EQ(q.r, 547u);
  EXPECT_EQ(parse_line("! 999983", true).a, 999983u);
  // The largest number of 18 digits must come through unchanged, without overflow or rounding.
  EXPECT_EQ(parse_line("? 999999999999999999 0", true).m, 999999999999999999u);
}

TEST(JudgeEscape, ShowsEveryByteOnOneLine) {
  EXPECT_EQ(prime_judge::escape("? 5 3\r\n"), "? 5 3\\r\\n");
  // The length 6 is given because the string holds a NUL byte, at which a plain literal would end.
  // The six bytes cover both the named escapes and the two-digit hex form.
  EXPECT_EQ(prime_judge::escape(std::string("a\0\t\"\\\xff", 6)), "a\\x00\\t\\\"\\\\\\xff");
}

// The outcome of feeding a stream in the given chunk sizes (0: all at once).
struct Outcome {
  std::string replies;
  std::optional<Verdict> fixed;
  Verdict verdict;
  // line is Dialogue::line_number(): the offending line or the answer line, and 0 when neither was
  // recorded.
  std::uint64_t queries, asked, line;
  std::string shown;
  bool truncated;
  // An owned copy, as the outcome outlives the dialogue it was read from.
  std::string error;
  // Compares all fields, so the chunking test fails on any difference in the replies, the counts
  // or the report, not just in the verdict.
  bool operator==(const Outcome&) const = default;
};

// Runs one stream through a fresh Dialogue and judges it with the given end. The hidden number is
// 19 unless x says otherwise, so "? 2 1" gets a yes and "? 2 0" a no in the tests below.
Outcome play(std::string_view stream, std::size_t chunk = 0, Settings settings = {}, ProgramEnd end = {},
             std::uint32_t x = 19) {
  FixedPrime hidden(x);
  Dialogue d(hidden, settings);
  std::string replies;
  if (chunk == 0) chunk = stream.size() + 1;
  // Stops as soon as the dialogue wants no more bytes. substr shortens the last chunk by itself
  // when fewer bytes are left.
  for (std::size_t at = 0; at < stream.size() && d.wants_more(); at += chunk) d.feed(stream.substr(at, chunk), replies);
  // The end is reported without the cut flag even when end.timed_out is set, so an unfinished last
  // line is fixed as malformed first and decide has to put the time limit above it.
  if (d.wants_more()) d.end_of_output();
  return {replies,          d.fixed(), prime_judge::decide(d, end), d.queries(),          d.asked(),
          d.line_number(), d.shown(), d.shown_truncated(),          std::string(d.error())};
}

struct VerdictCase {
  const char* name;
  std::string stream;
  // Goes into Settings::query_limit, where 0 would mean no limit.
  std::uint64_t limit;
  ProgramEnd end;
  Verdict verdict;
  // Queries answered within the limit; one that goes over it is not counted here.
  std::uint64_t queries;
  std::uint64_t line;     // the offending or answer line, 0 when none
  // Ends in a line feed for malformed lines and output after the answer when the program wrote
  // one. Wrong answers and queries over the limit are kept without it, as take_line passes them on
  // that way.
  const char* shown;      // the offending line's bytes
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class JudgeRule : public ::testing::TestWithParam<VerdictCase> {};

// The flags in the order of ProgramEnd. The time limit cases below set failed too, as for a
// program that was killed, which checks that decide looks at the timeout first.
ProgramEnd ended(bool timed_out, bool failed, bool refused) { return {timed_out, failed, refused}; }
const ProgramEnd kClean{};

TEST_P(JudgeRule, GivesTheVerdictOfTheFirstDecidingEvent) {
  const VerdictCase& c = GetParam();
  Settings s;
  s.query_limit = c.limit;
  const Outcome o = play(c.stream, 0, s, c.end);
  // Compares the names, not the enum values, so a failure prints readable verdicts.
  EXPECT_EQ(prime_judge::verdict_name(o.verdict), prime_judge::verdict_name(c.verdict));
  EXPECT_EQ(o.queries, c.queries);
  if (c.line) {
    EXPECT_EQ(o.line, c.line);
  }
  EXPECT_EQ(o.shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Streams, JudgeRule, ::testing::Values(
    VerdictCase{"accepted", "? 2 1\n? 3 1\n! 19\n", 1000, kClean, Verdict::accepted, 2, 3, ""},
    VerdictCase{"accepted_without_queries", "! 19\n", 1000, kClean, Verdict::accepted, 0, 1, ""},
    VerdictCase{"wrong_answer", "? 2 1\n! 17\n", 1000, kClean, Verdict::wrong_answer, 1, 2, "! 17"},
    VerdictCase{"wrong_answer_beats_a_crash", "! 17\n", 1000, ended(false, true, false), Verdict::wrong_answer, 0, 1, "! 17"},
    VerdictCase{"wrong_answer_beats_the_time_limit", "! 17\n", 1000, ended(true, true, false), Verdict::wrong_answer, 0, 1, "! 17"},
    VerdictCase{"query_over_the_limit", "? 2 1\n? 2 1\n? 7 5\n! 19\n", 2, kClean, Verdict::query_limit_exceeded, 2, 3, "? 7 5"},
    VerdictCase{"exactly_the_limit", "? 2 1\n? 2 1\n! 19\n", 2, kClean, Verdict::accepted, 2, 3, ""},
    VerdictCase{"malformed", "? 2 1\n? 2 1 \n! 19\n", 1000, kClean, Verdict::malformed_line, 1, 2, "? 2 1 \n"},
    VerdictCase{"malformed_beats_a_crash", "? 2 1\n?? \n", 1000, ended(false, true, false), Verdict::malformed_line, 1, 2, "?? \n"},
    VerdictCase{"malformed_beats_the_time_limit", "bad", 1000, ended(true, true, false), Verdict::malformed_line, 0, 1, "bad"},
    VerdictCase{"last_line_without_line_feed", "? 2 1\n! 19", 1000, kClean, Verdict::malformed_line, 1, 2, "! 19"},
    // The output ended first: the program's own end stands over its unfinished last line.
    VerdictCase{"crash_after_a_last_line_without_line_feed", "? 2 1\n! 19", 1000, ended(false, true, false),
                Verdict::runtime_error, 1, 2, "! 19"},
    VerdictCase{"time_limit_after_a_last_line_without_line_feed", "? 2 1\n! 1", 1000, ended(true, true, false),
                Verdict::time_limit_exceeded, 1, 2, "! 1"},
    VerdictCase{"crlf", "? 2 1\r\n", 1000, kClean, Verdict::malformed_line, 0, 1, "? 2 1\r\n"},
    VerdictCase{"output_after_answer", "! 19\n? 2 1\n", 1000, kClean, Verdict::output_after_answer, 0, 2, "? 2 1\n"},
    VerdictCase{"one_byte_after_answer", "! 19\n\n", 1000, kClean, Verdict::output_after_answer, 0, 2, "\n"},
    VerdictCase{"no_answer", "? 2 1\n? 3 1\n", 1000, kClean, Verdict::no_answer, 2, 0, ""},
    VerdictCase{"no_output", "", 1000, kClean, Verdict::no_answer, 0, 0, ""},
    VerdictCase{"crash_without_answer", "? 2 1\n", 1000, ended(false, true, false), Verdict::runtime_error, 1, 0, ""},
    VerdictCase{"crash_after_right_answer", "! 19\n", 1000, ended(false, true, false), Verdict::runtime_error, 0, 1, ""},
    VerdictCase{"refused_allocation", "? 2 1\n", 1000, ended(false, true, true), Verdict::memory_limit_exceeded, 1, 0, ""},
    VerdictCase{"time_limit_over_right_answer", "! 19\n", 1000, ended(true, true, false), Verdict::time_limit_exceeded, 0, 1, ""},
    VerdictCase{"time_limit_over_open_dialogue", "? 2 1\n", 1000, ended(true, true, false), Verdict::time_limit_exceeded, 1, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JudgeRule, NoLimitAllowsAnyNumberOfQueries) {
  std::string stream;
  // 19 mod 1000 is 19, so each of these queries gets a yes. Under the default limit of 1000 the
  // 1001st would end the dialogue.
  for (int i = 0; i < 5000; ++i) stream += "? 1000 19\n";
  Settings s;
  s.query_limit = 0;
  const Outcome o = play(stream + "! 19\n", 0, s);
  EXPECT_EQ(o.verdict, Verdict::accepted);
  EXPECT_EQ(o.queries, 5000u);
}

TEST(JudgeRule, OutputLimitCountsBytesAndLetsEarlierBytesDecideFirst) {
  Settings s;
  s.output_limit = 15;  // two queries of 6 bytes and 3 bytes of the third
  Outcome o = play("? 2 1\n? 2 1\n? 2 1\n! 19\n", 0, s);
  EXPECT_EQ(o.verdict, Verdict::output_limit_exceeded);
  EXPECT_EQ(o.queries, 2u);
  // The third query is cut to "? 2", a valid beginning, so it is neither answered nor malformed
  // and the limit decides.
  EXPECT_EQ(o.replies, "1\n1\n");
  o = play("? 2 1\n?x 2 1\n! 19\n", 0, s);  // malformed at byte 8, within the limit
  // The bad line ends at byte 13, so the dialogue is done before feed looks at the surplus bytes.
  EXPECT_EQ(o.verdict, Verdict::malformed_line);
  s.output_limit = 10;  // the answer line's last byte is over
  // The stream has 11 bytes. Without the last one "! 19" never becomes a complete line, so the
  // right answer does not count.
  EXPECT_EQ(play("? 2 1\n! 19\n", 0, s).verdict, Verdict::output_limit_exceeded);
}

TEST(JudgeRule, JudgesAMalformedLineBeforeItEnds) {
  FixedPrime hidden(19);
  Dialogue d(hidden, {});
  std::string replies;
  d.feed("? 2 1\nhel", replies);
  // "hel" starts with neither "?" nor "!", so no further byte could make the line valid. ASSERT
  // stops the test here, as the checks below build on this verdict.
  ASSERT_EQ(d.fixed(), Verdict::malformed_line);
  EXPECT_EQ(d.line_number(), 2u);
  // Once this is false the judge can close the program's input, although it goes on reading the
  // output.
  EXPECT_FALSE(d.replying());
  // The rest of the line still comes into the report, up to its line feed.
  EXPECT_TRUE(d.wants_more());
  d.feed("lo wor", replies);
  // The query behind the line feed is dropped: collecting ends at the line feed, and replies still
  // holds just the answer to the first query.
  d.feed("ld\n? 2 1\n", replies);
  EXPECT_FALSE(d.wants_more());
  EXPECT_EQ(d.shown(), "hello world\n");
  EXPECT_EQ(replies, "1\n");
}

TEST(JudgeRule, ShowsAtMostSixtyFourBytesOfALongLine) {
  const std::string junk(5000, 'z');
  // In pieces of 7 bytes the report holds 63 after nine pieces. The tenth finds room for one byte
  // more, which marks the line as truncated and ends the reading.
  const Outcome o = play(junk, 7);
  EXPECT_EQ(o.verdict, Verdict::malformed_line);
  EXPECT_EQ(o.shown, std::string(prime_judge::kShownBytes, 'z'));
}

TEST(JudgeRule, SameBytesGiveTheSameOutcomeInAnyChunking) {
  // The streams end in different phases: a right answer, a malformed line, output after the
  // answer, a query over the limit and an unfinished last line. The cases near 64 bytes matter
  // because a whole line reaches fix at once, while a split one grows in collect, and both must
  // agree on shown and truncated.
  const std::vector<std::string> streams = {
      "? 2 1\n? 3 1\n? 1000 19\n! 19\n",
      "? 2 1\n? 3 1\n? 10 05\n! 19\n",
      "? 2 1\n! 19\nextra line\n",
      "? 2 1\n? 2 1\n? 2 1\n? 2 1\n",
      "? 2 1\n! 1",
      "? 2 1\n? 3 7 and more\n",
      "? 0 1\n",
      "? 05 1\n",
      "? 5 1234567890123456789\n",
      // Malformed lines around the 64 bytes shown: 63 bytes and the line feed, 64 and the line
      // feed, and longer.
      "? x" + std::string(60, 'z') + "\n",
      "? x" + std::string(61, 'z') + "\n",
      "? x" + std::string(61, 'z'),
      "? x" + std::string(200, 'z') + "\n",
      "! 19\n" + std::string(63, 'z') + "\n",
      "! 19\n" + std::string(64, 'z') + "\n",
  };
  Settings s;
  // Low enough for the stream of four queries to go over it, while the others stay within it.
  s.query_limit = 3;
  for (const auto& stream : streams) {
    const Outcome whole = play(stream, 0, s);
    // Size 1 tries every possible cut. With 5 or 7 the cut moves through the six-byte queries from
    // one line to the next.
    for (std::size_t chunk : {1, 2, 3, 5, 7}) EXPECT_EQ(play(stream, chunk, s), whole) << stream << " in chunks of " << chunk;
  }
}

TEST(JudgeRule, RepliesLeftUnreadEndTheDialogueUnlessAVerdictIsFixed) {
  FixedPrime hidden(19);
  Dialogue d(hidden, {});
  std::string replies;
  // Two complete queries give four bytes of replies; the unfinished "? 2" is thrown away when the
  // dialogue ends and is not counted.
  d.feed("? 2 1\n? 2 1\n? 2", replies);
  d.replies_unread(4);
  EXPECT_EQ(d.fixed(), Verdict::replies_not_read);
  EXPECT_FALSE(d.wants_more());
  // The verdict was fixed while the output was open, so the failed end does not replace it.
  EXPECT_EQ(prime_judge::decide(d, ended(false, true, false)), Verdict::replies_not_read);
  prime_judge::RunFacts facts;
  EXPECT_EQ(prime_judge::make_report(d, facts, "fixed").detail,
            "the program went on writing with more than 4 bytes of replies unread (after 2 queries)");

  // Counting on past the query limit: the verdict stays, only the counting ends.
  Settings s;
  s.query_limit = 1;
  s.count_past_limit = true;
  Dialogue counting(hidden, s);
  // The second query breaks the limit of 1 and the third is only counted, so asked() reaches 3
  // while the verdict comes from the second.
  counting.feed("? 2 1\n? 2 1\n? 2 1\n", replies);
  counting.replies_unread(4);
  EXPECT_EQ(counting.fixed(), Verdict::query_limit_exceeded);
  EXPECT_EQ(counting.asked(), 3u);
  EXPECT_FALSE(counting.wants_more());
}

TEST(JudgeReplies, AreOneTokenPerQueryInTheChosenForm) {
  EXPECT_EQ(play("? 2 1\n? 2 0\n? 1009997 19\n! 19\n").replies, "1\n0\n1\n");
  Settings s;
  s.pad_replies = true;
  // A padded reply starts and ends with white space and has a line feed before the token, so a
  // program that reads it line by line sees an empty-looking line first.
  EXPECT_EQ(play("? 2 1\n? 2 0\n! 19\n", 0, s).replies, " \n\t 1 \n \n\t 0 \n");
  s.pad_replies = false;
  s.yes_reply = -7;
  // Only the yes token changes; a no is written as 0 whatever yes_reply is.
  EXPECT_EQ(play("? 2 1\n? 2 0\n! 19\n", 0, s).replies, "-7\n0\n");
  s.yes_reply = 2;
  s.pad_replies = true;
  EXPECT_EQ(play("? 2 1\n", 0, s).replies, " \n\t 2 \n");
}

TEST(JudgeReplies, QueryOverTheLimitGetsNoneUnlessCountingGoesOn) {
  Settings s;
  s.query_limit = 1;
  Outcome o = play("? 2 1\n? 2 1\n? 2 1\n", 0, s);
  EXPECT_EQ(o.replies, "1\n");
  // The second query ends the dialogue, so the third is never read and asked() stops at 2.
  EXPECT_EQ(o.asked, 2u);
  s.count_past_limit = true;
  o = play("? 2 1\n? 2 1\n? 2 1\n! 19\n", 0, s);
  // With counting on, the answer line just ends the count: it is right, but the verdict fixed by
  // the second query stays.
  EXPECT_EQ(o.verdict, Verdict::query_limit_exceeded);
  EXPECT_EQ(o.replies, "1\n1\n1\n");
  EXPECT_EQ(o.queries, 1u);
  EXPECT_EQ(o.asked, 3u);
}

TEST(JudgeTranscript, WritesEveryLineAndReply) {
  std::ostringstream text;
  prime_judge::Transcript t(text);
  FixedPrime hidden(19);
  Dialogue d(hidden, {}, &t);
  std::string replies;
  d.feed("? 2 1\n? 2 0\n? 2 1 \n", replies);
  // The bad line is quoted and escaped, so its trailing space and line feed can be seen. The
  // replies carry no count in brackets, as candidates() gives none for this hidden number.
  EXPECT_EQ(text.str(), "> ? 2 1\n< 1\n> ? 2 0\n< 0\n>> \"? 2 1 \\n\"\n");
}

TEST(JudgeReport, JsonHoldsTheAgreedKeysInOrderOnOneLine) {
  FixedPrime hidden(19);
  Dialogue d(hidden, {});
  std::string replies;
  d.feed("? 2 1\n! 17\n", replies);
  prime_judge::RunFacts facts;
  facts.status.exited = true;
  facts.status.code = 0;
  const prime_judge::Report r = prime_judge::make_report(d, facts, "fixed");
  const std::string json = prime_judge::to_json(r);
  EXPECT_EQ(json.find('\n'), std::string::npos);
  // ordered_json keeps the keys in the order of the text; the plain json type would sort them and
  // the order could not be checked.
  const auto j = nlohmann::ordered_json::parse(json);
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"verdict", "x", "answer", "queries", "cpu_seconds", "wall_seconds",
                                            "memory_kib", "hidden", "query_limit", "time_limit", "line", "bytes",
                                            "status", "primes_left", "detail"}));
  EXPECT_EQ(j["verdict"], "wrong answer");
  EXPECT_EQ(j["x"], 19);
  EXPECT_EQ(j["answer"], 17);
  EXPECT_EQ(j["queries"], 1);
  EXPECT_EQ(j["query_limit"], 1000);
  EXPECT_TRUE(j["line"].is_null());
  EXPECT_EQ(j["detail"], "the program answered 17, but x = 19 (after 1 query)");
  // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
  // the rest of the text open.
  EXPECT_EQ(prime_judge::to_text(r).rfind("wrong answer: the program answered 17, but x = 19", 0), 0u);
}

// The program's stderr line goes into "detail" as it came: bytes that are not UTF-8 and control
// characters must still give one line of ASCII that parses; seconds keep three decimals.
TEST(JudgeReport, JsonStaysOneAsciiLineWhateverTheProgramWrote) {
  FixedPrime hidden(19);
  Dialogue d(hidden, {});
  std::string replies;
  d.feed("? 2 1\n", replies);
  // Nothing is unfinished here, so no verdict gets fixed and the program's end decides.
  d.end_of_output();
  prime_judge::RunFacts facts;
  facts.status.exited = true;
  facts.status.code = 1;
  // decide reads this flag, not the exit code set above, so both are needed for a consistent
  // runtime error.
  facts.end.failed = true;
  facts.status.user_seconds = 0.0123456;
  facts.wall_seconds = 1.98765;
  // The first two bytes cannot occur in UTF-8 and have to be replaced. The last two form a valid
  // character, which must survive as an escape in the JSON text and come back unchanged after
  // parsing.
  facts.stderr_line = "bad \xff\xfe byte, \"quote\"\ttab \xc3\xa9";
  const std::string json = prime_judge::to_json(prime_judge::make_report(d, facts, "fixed"));
  EXPECT_EQ(json.find('\n'), std::string::npos);
  EXPECT_TRUE(std::all_of(json.begin(), json.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) << json;
  const auto j = nlohmann::json::parse(json);
  EXPECT_EQ(j["verdict"], "runtime error");
  const std::string detail = j["detail"];
  EXPECT_NE(detail.find("bad \xef\xbf\xbd"), std::string::npos) << detail;  // U+FFFD for the bad bytes
  EXPECT_NE(detail.find("\"quote\"\ttab \xc3\xa9"), std::string::npos) << detail;
  // 1.98765 is rounded to 1.988, not cut off to 1.987.
  EXPECT_EQ(j["wall_seconds"], 1.988);
}

TEST(JudgeReport, ExitCodesAreDistinctAndZeroOnlyForAccepted) {
  std::vector<int> seen;
  // Walks the enum by value, which works while the verdicts are numbered from 0 without gaps and
  // kVerdictCount matches them; a verdict added without raising the count would go untested.
  for (int v = 0; v < prime_judge::kVerdictCount; ++v) {
    const int code = prime_judge::exit_code(static_cast<Verdict>(v));
    EXPECT_EQ(code == 0, static_cast<Verdict>(v) == Verdict::accepted);
    EXPECT_NE(code, prime_judge::kUsageExit);
    // Also catches a verdict that has no case in exit_code, since that falls through to this very
    // code.
    EXPECT_NE(code, prime_judge::kJudgeFailureExit);
    for (int s : seen) EXPECT_NE(s, code);
    seen.push_back(code);
  }
}

}  // namespace
