// The sweep over a short range of primes: the verdict counts, the query distribution (checked
// against the fixture's own plan), counts past the query limit, the first failures, exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "judge_testing.h"
#include "primes.h"
#include "testing.h"

namespace {

using ck::testing::bin;
using prime_judge::testing::read_verdict;

// Runs the judge on the fixture program. `fixture` holds only the fixture's mode, such as
// {"correct"}; it is taken by value so that the program's path can be put in front of it, which
// makes it the command line the judge starts.
ck::RunResult sweep(const std::vector<std::string>& options, std::vector<std::string> fixture) {
  fixture.insert(fixture.begin(), bin("prime_judge_fixture"));
  return prime_judge::testing::run_judge(bin("prime_judge"), options, fixture);
}

// Queries of the fixture's correct mode: ten bit queries, then the residues modulo 977 up to x's
// (the last residue, 976, is inferred without a query).
long planned(std::uint32_t x) { return 10 + std::min<long>(x % 977 + 1, 976); }

// The start values lie outside any planned count (at most 10 + 976 = 986), so the first prime in
// the range replaces both `least` and `most`.
struct Expected {
  long runs = 0, total = 0, least = 1L << 40, most = -1, above = 0;
  std::uint32_t least_x = 0, most_x = 0;
};

// Works out from planned() what the judge should report for the primes in from..to, both ends
// included, without running anything.
Expected expected(std::uint32_t from, std::uint32_t to, long limit) {
  Expected e;
  for (std::uint32_t p : prime_judge::primes()) {
    if (p < from || p > to) continue;
    const long q = planned(p);
    ++e.runs;
    e.total += q;
    // The strict comparisons here and below keep the earlier prime on a tie. The comma ties the
    // count and its prime to the same `if`, so they change together.
    if (q < e.least) e.least = q, e.least_x = p;
    if (q > e.most) e.most = q, e.most_x = p;
    // Adds 1 only when the count is past the limit; a run that uses exactly `limit` queries is not
    // above it.
    e.above += q > limit;
  }
  return e;
}

TEST(JudgeSweep, CountsEveryRunAndTheQueryDistribution) {
  // Both bounds take in 977, whose residue 0 gives the least count: 10 + 1 = 11, against 13 for x
  // = 2.
  const std::uint32_t to = ck::testing::kSanitized ? 1500 : 4000;
  const ck::RunResult r = sweep({"--primes", "2.." + std::to_string(to), "--jobs", "3", "--json"}, {"correct"});
  ASSERT_EQ(r.status.code, 0) << r.out << r.err;
  // The options set no limit, so 1000 must agree with the judge's default, checked below as
  // query_limit. No plan exceeds 986 queries, hence no run above it.
  const Expected e = expected(2, to, 1000);
  const nlohmann::json j = read_verdict(r.out);
  EXPECT_EQ(j["runs"], e.runs);
  // Comparing the whole object also fails on an extra verdict key, which a look at "accepted"
  // alone would miss.
  EXPECT_EQ(j["verdicts"], nlohmann::json({{"accepted", e.runs}}));
  EXPECT_EQ(j["queries_total"], e.total);
  EXPECT_EQ(j["queries_min"], e.least);
  EXPECT_EQ(j["queries_min_x"], e.least_x);
  EXPECT_EQ(j["queries_max"], e.most);
  EXPECT_EQ(j["queries_max_x"], e.most_x);
  // The judge gives the mean to three decimals, so the expected value is rounded the same way
  // before the comparison.
  EXPECT_DOUBLE_EQ(j["queries_mean"].get<double>(),
                   std::round(static_cast<double>(e.total) / static_cast<double>(e.runs) * 1000) / 1000);
  EXPECT_EQ(j["query_limit"], 1000);
  EXPECT_EQ(j["above_limit"], 0);
  EXPECT_EQ(j["not_accepted"], 0);
  EXPECT_EQ(j["first_not_accepted"], nlohmann::json::array());
}

TEST(JudgeSweep, CountsQueriesPastTheLimitAndListsTheFirstFailures) {
  // With 300, a prime is over the limit when its residue modulo 977 is 290 or more, since 10 + 290
  // + 1 = 301.
  const long limit = 300;
  const ck::RunResult r = sweep({"--primes", "1000..3000", "--queries", std::to_string(limit)}, {"correct"});
  EXPECT_EQ(r.status.code, 1);
  const Expected e = expected(1000, 3000, limit);
  // Without a run above the limit there would be no failure list to look at further down.
  ASSERT_GT(e.above, 0);
  EXPECT_NE(r.out.find(std::to_string(e.runs - e.above) + " accepted, " + std::to_string(e.above) +
                       " query limit exceeded"),
            std::string::npos)
      << r.out;
  // The maximum is the full plan, not 300: x = 1951 has residue 974 and so 985 queries. The judge
  // must go on counting after the limit is passed.
  EXPECT_NE(r.out.find("most " + std::to_string(e.most) + " (x = "), std::string::npos) << r.out;
  // The ends shown are the first and last primes inside 1000..3000, not the bounds given as
  // options.
  EXPECT_NE(r.out.find(std::to_string(e.runs) + " primes from 1,009 to 2,999, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::to_string(e.above) + " above the limit of 300"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("not accepted: " + std::to_string(e.above) + ", the first 10:"), std::string::npos) << r.out;
  // The failures are listed in ascending order of x: the first prime above 1000 over the limit.
  std::uint32_t first = 0;
  for (std::uint32_t p : prime_judge::primes())
    if (p >= 1000 && planned(p) > limit) {
      first = p;
      break;
    }
  const auto listed = r.out.find("\n  x = ");
  ASSERT_NE(listed, std::string::npos);
  // The search text is 7 characters long, so the number starts at listed + 7. Taking one character
  // more includes the colon, so a longer number with the same leading digits cannot pass.
  EXPECT_EQ(r.out.substr(listed + 7, std::to_string(first).size() + 1), std::to_string(first) + ":");
}

TEST(JudgeSweep, ReportsEveryFailingRun) {
  const ck::RunResult r = sweep({"--primes", "2..100"}, {"wrong"});
  EXPECT_EQ(r.status.code, 1);
  EXPECT_NE(r.out.find("verdicts: 25 wrong answer"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("not accepted: 25, the first 10:\n  x = 2: wrong answer"), std::string::npos) << r.out;
  // 29 is the tenth prime and 31 the eleventh, so these two checks pin the list's cut at ten.
  EXPECT_NE(r.out.find("\n  x = 29: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\n  x = 31: "), std::string::npos) << r.out;
}

TEST(JudgeSweep, TimeLimitHoldsOnTheSecondRunToo) {
  const ck::RunResult r = sweep({"--primes", "2..30", "--time", "0.2", "--json"}, {"sleep"});
  EXPECT_EQ(r.status.code, 1);
  const nlohmann::json j = read_verdict(r.out);
  EXPECT_EQ(j["verdicts"], nlohmann::json({{"time limit exceeded", 10}}));
  EXPECT_GE(j["wall_seconds"].get<double>(), 0.4);  // each run once pinned, once not
  // Stops the test here if the list is short, because the lines below index elements 0 and 9.
  ASSERT_EQ(j["first_not_accepted"].size(), 10u);
  EXPECT_EQ(j["first_not_accepted"][0]["x"], 2);
  EXPECT_EQ(j["first_not_accepted"][0]["verdict"], "time limit exceeded");
  EXPECT_EQ(j["first_not_accepted"][9]["x"], 29);
  // rfind with position 0 tests for a prefix: it gives 0 only when the text starts there.
  EXPECT_EQ(j["first_not_accepted"][9]["report"].get<std::string>().rfind("time limit exceeded: ", 0), 0u);
}

// With stderr a pipe (not a terminal) the progress is plain lines: the start and the end of a
// short sweep, no bar, no carriage returns or terminal codes; stdout holds only the summary.
TEST(JudgeSweep, ProgressOnAPipeIsPlainLines) {
  const ck::RunResult r = sweep({"--primes", "2..100", "--jobs", "2", "--json"}, {"correct"});
  ASSERT_EQ(r.status.code, 0) << r.out << r.err;
  EXPECT_EQ(read_verdict(r.out)["runs"], 25);
  EXPECT_EQ(r.err.find_first_of("\r\033"), std::string::npos) << r.err;
  const std::string start = "sweep: prime_judge_fixture on 25 primes from 2 to 97, 2 jobs\n";
  // Must be an ASSERT: the substr below throws if stderr is shorter than the start line.
  ASSERT_EQ(r.err.rfind(start, 0), 0u) << r.err;
  const std::string end = r.err.substr(start.size());
  EXPECT_EQ(end.rfind("sweep: 25/25 runs (100 %), ", 0), 0u) << r.err;
  EXPECT_TRUE(end.ends_with(" s\n")) << r.err;
  // Together with the " s\n" ending, a single newline means that nothing but the closing line
  // follows the start line.
  EXPECT_EQ(std::count(end.begin(), end.end(), '\n'), 1) << r.err;
}

TEST(JudgeSweep, ProgramThatCannotStartStopsTheSweep) {
  // Calls the judge directly because sweep() would put the fixture in front of the missing
  // program.
  const ck::RunResult r = ck::run({bin("prime_judge"), "--primes", "2..100", "--", "/nonexistent/program"}, "");
  EXPECT_EQ(r.status.code, 11);
  EXPECT_NE(r.err.find("cannot start"), std::string::npos);
}

}  // namespace

namespace {

// --counts writes every run's query count and verdict, ascending x; --plot draws them.
TEST(JudgeSweep, CountsFileHoldsEveryRunAndThePlotIsDrawn) {
  const std::string counts = ::testing::TempDir() + "sweep_counts.txt";
  const std::string png = ::testing::TempDir() + "sweep_counts.png";
  std::vector<std::string> options{"--primes", "2..400", "--jobs", "2", "--counts", counts};
  // A zero status means gnuplot can be run. Without it the plot option and its checks are left
  // out, while the counts file is still tested.
  const bool plotting = std::system("gnuplot --version >/dev/null 2>&1") == 0;
  if (plotting) options.insert(options.end(), {"--plot", png});
  const ck::RunResult r = sweep(options, {"correct"});
  ASSERT_EQ(r.status.code, 0) << r.out << r.err;
  std::ifstream in(counts);
  std::vector<std::uint32_t> expected_x;
  for (std::uint32_t p : prime_judge::primes())
    if (p <= 400) expected_x.push_back(p);
  std::size_t k = 0;
  std::uint32_t x = 0;
  long queries = 0;
  std::string verdict;
  // Reading stops at the first line that does not parse as number, number, word, so a short or
  // malformed file shows up in the check of `k` after the loop.
  for (; in >> x >> queries >> verdict; ++k) {
    // Guards the index into expected_x when the file has too many lines.
    ASSERT_LT(k, expected_x.size());
    EXPECT_EQ(x, expected_x[k]);
    EXPECT_EQ(queries, planned(x)) << "x = " << x;
    EXPECT_EQ(verdict, "accepted");
  }
  EXPECT_EQ(k, expected_x.size());
  if (plotting) {
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    EXPECT_NE(r.out.find("figure: " + png + "\n"), std::string::npos) << "it says which file it wrote\n" << r.out;
  }
  std::remove(counts.c_str());
  std::remove(png.c_str());
  // Only a sweep has counts.
  EXPECT_EQ(sweep({"--x", "5", "--counts", counts}, {"correct"}).status.code, 2);
}

}  // namespace
