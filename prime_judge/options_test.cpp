// The command line: what each option sets, and a one-line usage error for every mistake.
#include "options.h"
#include "refuse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using prime_judge::Options;
using prime_judge::parse_options;

// The span that parse_options takes owns nothing and a braced list does not convert to it in
// C++20, so the by-value vector keeps the words alive for the call. The views point at string
// literals, which outlive the call as well.
Options parse(std::vector<std::string_view> args) { return parse_options(args); }

TEST(JudgeOptions, ReadsASingleRun) {
  // Three readings are pinned here besides the plain ones: 0 is a legal value for --queries, "-3"
  // after --yes-reply is its value and not an option, and the second "--x" lies behind the "--"
  // marker. Were that last one read as an option, the line would fail as a repeated --x.
  const Options o = parse({"--x", "19", "--queries", "0", "--time", "0.25", "--memory", "512", "--output-limit", "100",
                           "--json", "--transcript", "t.txt", "--pad-replies", "--yes-reply", "-3", "--", "prog", "--x"});
  EXPECT_EQ(o.mode, Options::Mode::x);
  EXPECT_EQ(o.x, 19u);
  EXPECT_EQ(o.settings.query_limit, 0u);
  EXPECT_DOUBLE_EQ(o.limits.time_seconds, 0.25);
  EXPECT_EQ(o.limits.memory_mib, 512);
  EXPECT_EQ(o.settings.output_limit, 100u);
  EXPECT_TRUE(o.json);
  EXPECT_EQ(o.transcript, "t.txt");
  EXPECT_TRUE(o.settings.pad_replies);
  EXPECT_EQ(o.settings.yes_reply, -3);
  // The marker itself is dropped; the words after it are kept in order, the program's name first.
  EXPECT_EQ(o.program, (std::vector<std::string>{"prog", "--x"}));
}

TEST(JudgeOptions, ReadsASweep) {
  // No marker here: the first word that is neither an option nor an option's value starts the
  // program. The bounds 10 and 20 are not primes and are still stored as given, not moved to the
  // nearest prime.
  Options o = parse({"--primes", "10..20", "--jobs", "3", "prog"});
  EXPECT_EQ(o.mode, Options::Mode::sweep);
  EXPECT_EQ(o.from, 10u);
  EXPECT_EQ(o.to, 20u);
  EXPECT_EQ(o.jobs, 3u);
  // The whole object is assigned anew, so 10..20 from the first parse cannot linger and --all must
  // yield the full range itself.
  o = parse({"--all", "--", "prog"});
  EXPECT_EQ(o.mode, Options::Mode::sweep);
  EXPECT_EQ(o.from, 2u);
  EXPECT_EQ(o.to, 1000000u);
  // 2^64 - 1 is the largest seed; reading it through a signed type or a double would not preserve
  // it.
  EXPECT_EQ(parse({"--seed", "18446744073709551615", "--", "p"}).seed, 18446744073709551615ULL);
}

TEST(JudgeOptions, TakesValuesAfterAnEqualsSignAndStopsAtTheProgram) {
  // Option reading ends at "prog", so even a later "--" is passed on to the program instead of
  // being taken as the marker.
  const Options o = parse({"--x=23", "--queries=5", "prog", "--json", "--", "-h"});
  EXPECT_EQ(o.x, 23u);
  EXPECT_EQ(o.settings.query_limit, 5u);
  EXPECT_FALSE(o.json);  // the program's own argument
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.program, (std::vector<std::string>{"prog", "--json", "--", "-h"}));
  // A program whose name begins with a dash needs the marker; without it the word is refused as an
  // unknown option.
  EXPECT_EQ(parse({"--x", "2", "--", "-prog"}).program, std::vector<std::string>{"-prog"});
  // After --help come a repeated --x and the non-prime 4, and no program is named, yet nothing is
  // thrown.
  EXPECT_TRUE(parse({"--x", "19", "--help", "--x", "4"}).help);  // help wins over later mistakes
}

// One mistaken command line. The name becomes part of a GoogleTest test name, so it must be unique
// in the list and made of letters and digits.
struct Bad {
  const char* name;  // the test's name
  std::vector<std::string_view> args;
  // A fragment that the error text must contain, not the whole message.
  const char* message;
};

class JudgeUsage : public ::testing::TestWithParam<Bad> {};

TEST_P(JudgeUsage, IsOneLineNamingTheMistake) {
  try {
    parse(GetParam().args);
    // FAIL records the failure and returns; reaching it means that parse threw nothing. An
    // exception of another type is not caught below and fails the test too.
    FAIL() << "accepted";
  } catch (const prime_judge::UsageError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Mistakes, JudgeUsage, ::testing::Values(
    Bad{"NoHiddenNumber", {"--", "prog"}, "choose the hidden number"},
    Bad{"XNotPrime", {"--x", "4", "--", "prog"}, "a prime from 2 to 1000000, not '4'"},
    Bad{"XOne", {"--x", "1", "--", "prog"}, "not '1'"},
    Bad{"XPrimeAboveMillion", {"--x", "1000003", "--", "prog"}, "not '1000003'"},
    Bad{"XTrailingLetter", {"--x", "19x", "--", "prog"}, "not '19x'"},
    Bad{"XNegative", {"--x", "-19", "--", "prog"}, "not '-19'"},
    Bad{"XEmpty", {"--x", "", "--", "prog"}, "not ''"},
    Bad{"XWithoutValue", {"--x"}, "--x needs a value"},
    Bad{"XAndAdaptive", {"--x", "19", "--adaptive", "--", "prog"}, "exclude each other"},
    Bad{"XAndAll", {"--x", "19", "--all", "--", "prog"}, "exclude each other"},
    Bad{"XTwice", {"--x", "19", "--x", "23", "--", "prog"}, "--x is given twice"},
    Bad{"FlagTwice", {"--x", "19", "--json", "--json", "--", "prog"}, "--json is given twice"},
    Bad{"FlagWithValue", {"--x", "19", "--json=yes", "--", "prog"}, "--json takes no value"},
    Bad{"NoProgram", {"--x", "19"}, "no program"},
    Bad{"NothingAfterMarker", {"--x", "19", "--"}, "no program"},
    Bad{"QueriesNegative", {"--x", "19", "--queries", "-1", "--", "p"}, "--queries takes"},
    Bad{"TimeZero", {"--x", "19", "--time", "0", "--", "p"}, "--time takes"},
    Bad{"TimeInWords", {"--x", "19", "--time", "ten", "--", "p"}, "--time takes"},
    Bad{"MemoryZero", {"--x", "19", "--memory", "0", "--", "p"}, "--memory takes"},
    Bad{"YesReplyFraction", {"--x", "19", "--yes-reply", "1.5", "--", "p"}, "--yes-reply takes"},
    Bad{"TieBreakWithoutAdaptive", {"--x", "19", "--tie-break", "one", "--", "p"}, "--tie-break works only with --adaptive"},
    Bad{"TieBreakUnknown", {"--adaptive", "--tie-break", "low", "--", "p"}, "zero, one, high or random, not 'low'"},
    Bad{"TieSeedWithoutRandom", {"--adaptive", "--tie-break", "one", "--tie-seed", "5", "--", "p"},
        "--tie-seed works only with --tie-break random"},
    Bad{"TieSeedAlone", {"--adaptive", "--tie-seed", "5", "--", "p"}, "--tie-seed works only with --tie-break random"},
    Bad{"RandomWithoutSeed", {"--adaptive", "--tie-break", "random", "--", "p"}, "--tie-break random needs --tie-seed S"},
    Bad{"TieSeedNegative", {"--adaptive", "--tie-break", "random", "--tie-seed", "-1", "--", "p"}, "--tie-seed takes"},
    Bad{"JobsWithoutSweep", {"--x", "19", "--jobs", "2", "--", "p"}, "only with --all or --primes"},
    Bad{"JobsZero", {"--all", "--jobs", "0", "--", "p"}, "--jobs takes"},
    Bad{"TranscriptOfSweep", {"--all", "--transcript", "t", "--", "p"}, "only with a single run"},
    Bad{"PrimesNotARange", {"--primes", "20", "--", "p"}, "a range A..B"},
    Bad{"PrimesReversed", {"--primes", "20..10", "--", "p"}, "the range is empty"},
    Bad{"PrimesWithoutPrime", {"--primes", "24..28", "--", "p"}, "holds no prime"},
    Bad{"UnknownLong", {"--x", "19", "--verbose", "--", "p"}, "unknown option '--verbose'"},
    Bad{"UnknownShort", {"--x", "19", "-v", "--", "p"}, "unknown option '-v'"},
    Bad{"UnknownBeforeProgram", {"--x", "19", "-5", "p"}, "unknown option '-5'"},
    Bad{"UnknownWithLineFeed", {"--x", "19", "--a\nb", "p"}, "unknown option '--a\\nb'"}),
    [](const ::testing::TestParamInfo<Bad>& info) { return std::string(info.param.name); });

TEST(JudgeOptions, TakeTheAdversarysTieBreak) {
  using prime_judge::TieBreak;
  EXPECT_EQ(parse({"--adaptive", "--", "p"}).tie, TieBreak::zero);  // "(the default)"
  EXPECT_EQ(parse({"--adaptive", "--tie-break", "high", "--", "p"}).tie, TieBreak::high);
  const Options o = parse({"--adaptive", "--tie-break", "random", "--tie-seed", "18446744073709551615", "--", "p"});
  EXPECT_EQ(o.tie, TieBreak::random);
  EXPECT_EQ(o.tie_seed, UINT64_MAX);
  // The match includes the line break and the indent, so rewrapping this part of the help breaks
  // the test.
  EXPECT_NE(prime_judge::help_text().find("zero answers 0\n                    (the default)"), std::string::npos);
}

// The defaults the help states are the ones the parser leaves in place.
TEST(JudgeOptions, HelpStatesTheDefaultsInForce) {
  // Only what a valid command line requires is given, so the fields compared below still hold
  // their defaults.
  const Options o = parse({"--adaptive", "--", "prog"});
  const std::string help = prime_judge::help_text();
  // The expected phrases are built from the parsed values, so changing a default without the help
  // text fails here. The closing ";" prevents a match on a mere prefix: "(default 100;" is not
  // found in "(default 1000;". The time is cast to int because to_string would print a double with
  // six decimals.
  for (const std::string& stated :
       {"queries allowed (default " + std::to_string(o.settings.query_limit) + ";",
        "wall-clock limit of the program (default " + std::to_string(static_cast<int>(o.limits.time_seconds)) + ";",
        "in all (default " + std::to_string(o.settings.output_limit) + ";",
        "write the integer N for a yes instead of " + std::to_string(o.settings.yes_reply)})
    EXPECT_NE(help.find(stated), std::string::npos) << stated;
  EXPECT_EQ(o.limits.memory_mib, 0);  // "none by default"
  EXPECT_NE(help.find("address-space limit of the program (none by default"), std::string::npos);
  EXPECT_TRUE(o.pin);
  // The status by which the contest programs report a refused allocation.
  EXPECT_NE(help.find("with exit status " + std::to_string(ck::kOutOfMemoryExit) + " (how the contest programs"),
            std::string::npos);
  EXPECT_FALSE(o.json);
  EXPECT_FALSE(o.settings.pad_replies);
}

TEST(JudgeOptions, HelpNamesEveryOptionAndExitStatus) {
  // --help is enough alone, with neither a hidden number nor a program.
  EXPECT_TRUE(parse({"--help"}).help);
  const std::string help = prime_judge::help_text();
  // This list is kept by hand: a new option is checked only once it is added here.
  for (const char* option : {"--x", "--seed", "--adaptive", "--tie-break", "--tie-seed", "--all", "--primes", "--jobs", "--queries", "--time",
                             "--memory", "--output-limit", "--json", "--transcript", "--pad-replies", "--yes-reply",
                             "--no-pin", "--help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // The cast relies on the verdicts being numbered from 0 to kVerdictCount - 1 without gaps.
  for (int v = 0; v < prime_judge::kVerdictCount; ++v) {
    const auto verdict = static_cast<prime_judge::Verdict>(v);
    // The help must show each verdict as its exit status, two spaces and its name; other spacing
    // there fails the search.
    const std::string line = std::to_string(prime_judge::exit_code(verdict)) + "  " +
                             std::string(prime_judge::verdict_name(verdict));
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
}

}  // namespace
