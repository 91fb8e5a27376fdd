// The sweep's progress lines for a stderr that is not a terminal: when a line is due (both 10 %
// of the runs and 10 s since the last one), and what the start, progress and end lines say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sweep.h"

namespace {

using prime_judge::ProgressLog;

struct Step {
  std::size_t done;
  double elapsed;
  std::string line;  // empty: no line due
};

TEST(SweepProgress, ALineNeedsTenPercentOfTheRunsAndTenSecondsSinceTheLast) {
  const std::vector<Step> steps{
      {3'000, 2.0, ""},     // neither
      {8'000, 5.0, ""},     // 10 % of 78,498, but not 10 s
      {8'000, 12.3, "sweep: 8,000/78,498 runs (10 %), 12 s"},
      {10'000, 30.0, ""},   // 10 s, but 2,000 runs are not 10 %
      {16'000, 31.0, "sweep: 16,000/78,498 runs (20 %), 31 s"},
      {23'000, 40.9, ""},   // 7,000 runs: still short of 10 %
      {31'400, 41.5, "sweep: 31,400/78,498 runs (40 %), 42 s"},
      {78'498, 90.0, ""},   // all done: the end line says it
  };
  ProgressLog log(78'498);
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.done) + " runs at " + std::to_string(s.elapsed) + " s");
    EXPECT_EQ(log.update(s.done, s.elapsed), s.line);
  }
}

TEST(SweepProgress, AShortSweepHasOnlyItsStartAndEnd) {
  ProgressLog log(25);
  for (std::size_t done = 0; done < 25; ++done) EXPECT_EQ(log.update(done, 0.1 * static_cast<double>(done)), "");
  EXPECT_EQ(log.start("prime_guess_crt", 2, 97, 2), "sweep: prime_guess_crt on 25 primes from 2 to 97, 2 jobs");
  EXPECT_EQ(log.finish(25, 2.46, false), "sweep: 25/25 runs (100 %), 2.5 s");
}

TEST(SweepProgress, StartAndEndLines) {
  EXPECT_EQ(ProgressLog(78'498).start("prime_guess_crt", 2, 999'983, 15),
            "sweep: prime_guess_crt on 78,498 primes from 2 to 999,983, 15 jobs");
  EXPECT_EQ(ProgressLog(1).start("p", 5, 5, 1), "sweep: p on 1 prime from 5 to 5, 1 job");
  EXPECT_EQ(ProgressLog(78'498).finish(78'498, 41.2, false), "sweep: 78,498/78,498 runs (100 %), 41 s");
  EXPECT_EQ(ProgressLog(78'498).finish(1'234, 3.24, true), "sweep: stopped at 1,234/78,498 runs (1 %), 3.2 s");
}

}  // namespace
