// The command line: what each option sets, and a one-line usage error for every mistake.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using prime_judge::Options;
using prime_judge::parse_options;

Options parse(std::vector<std::string_view> args) { return parse_options(args); }

TEST(JudgeOptions, ReadsASingleRun) {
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
  EXPECT_EQ(o.program, (std::vector<std::string>{"prog", "--x"}));
}

TEST(JudgeOptions, DefaultsMatchTheDocumentedOnes) {
  const Options o = parse({"--adaptive", "--", "prog"});
  EXPECT_EQ(o.mode, Options::Mode::adaptive);
  EXPECT_EQ(o.settings.query_limit, 1000u);
  EXPECT_DOUBLE_EQ(o.limits.time_seconds, 10.0);
  EXPECT_EQ(o.limits.memory_mib, 0);
  EXPECT_EQ(o.settings.output_limit, 16u << 20);
  EXPECT_EQ(o.settings.yes_reply, 1);
  EXPECT_FALSE(o.settings.pad_replies);
  EXPECT_FALSE(o.json);
}

TEST(JudgeOptions, ReadsASweep) {
  Options o = parse({"--primes", "10..20", "--jobs", "3", "prog"});
  EXPECT_EQ(o.mode, Options::Mode::sweep);
  EXPECT_EQ(o.from, 10u);
  EXPECT_EQ(o.to, 20u);
  EXPECT_EQ(o.jobs, 3u);
  o = parse({"--all", "--", "prog"});
  EXPECT_EQ(o.mode, Options::Mode::sweep);
  EXPECT_EQ(o.from, 2u);
  EXPECT_EQ(o.to, 1000000u);
  EXPECT_EQ(parse({"--seed", "18446744073709551615", "--", "p"}).seed, 18446744073709551615ULL);
}

struct Bad {
  std::vector<std::string_view> args;
  const char* message;
};

class JudgeUsage : public ::testing::TestWithParam<Bad> {};

TEST_P(JudgeUsage, IsOneLineNamingTheMistake) {
  try {
    parse(GetParam().args);
    FAIL() << "accepted";
  } catch (const prime_judge::UsageError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Mistakes, JudgeUsage, ::testing::Values(
    Bad{{"--", "prog"}, "choose the hidden number"},
    Bad{{"--x", "4", "--", "prog"}, "a prime from 2 to 1000000, not '4'"},
    Bad{{"--x", "1", "--", "prog"}, "not '1'"},
    Bad{{"--x", "1000003", "--", "prog"}, "not '1000003'"},
    Bad{{"--x", "19x", "--", "prog"}, "not '19x'"},
    Bad{{"--x", "-19", "--", "prog"}, "not '-19'"},
    Bad{{"--x", "", "--", "prog"}, "not ''"},
    Bad{{"--x"}, "--x needs a value"},
    Bad{{"--x", "19", "--adaptive", "--", "prog"}, "exclude each other"},
    Bad{{"--x", "19", "--all", "--", "prog"}, "exclude each other"},
    Bad{{"--x", "19", "--x", "23", "--", "prog"}, "given twice"},
    Bad{{"--x", "19"}, "no program"},
    Bad{{"--x", "19", "--"}, "no program"},
    Bad{{"--x", "19", "--queries", "-1", "--", "p"}, "--queries takes"},
    Bad{{"--x", "19", "--time", "0", "--", "p"}, "--time takes"},
    Bad{{"--x", "19", "--time", "ten", "--", "p"}, "--time takes"},
    Bad{{"--x", "19", "--memory", "0", "--", "p"}, "--memory takes"},
    Bad{{"--x", "19", "--yes-reply", "1.5", "--", "p"}, "--yes-reply takes"},
    Bad{{"--x", "19", "--jobs", "2", "--", "p"}, "only with --all or --primes"},
    Bad{{"--all", "--jobs", "0", "--", "p"}, "--jobs takes"},
    Bad{{"--all", "--transcript", "t", "--", "p"}, "only with a single run"},
    Bad{{"--primes", "20", "--", "p"}, "a range A..B"},
    Bad{{"--primes", "20..10", "--", "p"}, "the range is empty"},
    Bad{{"--primes", "24..28", "--", "p"}, "holds no prime"},
    Bad{{"--x", "19", "--verbose", "--", "p"}, "unknown option '--verbose'"}));

TEST(JudgeOptions, HelpNamesEveryOptionAndExitStatus) {
  EXPECT_TRUE(parse({"--help"}).help);
  const std::string help = prime_judge::help_text();
  for (const char* option : {"--x", "--seed", "--adaptive", "--all", "--primes", "--jobs", "--queries", "--time",
                             "--memory", "--output-limit", "--json", "--transcript", "--pad-replies", "--yes-reply",
                             "--no-pin", "--help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  for (int v = 0; v < prime_judge::kVerdictCount; ++v) {
    const auto verdict = static_cast<prime_judge::Verdict>(v);
    const std::string line = std::to_string(prime_judge::exit_code(verdict)) + "  " +
                             std::string(prime_judge::verdict_name(verdict));
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
}

}  // namespace
