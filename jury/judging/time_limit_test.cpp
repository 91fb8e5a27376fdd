// The one time-limit rule of the matrix and the package check: which rules bound the limit
// (a table of permitted, required and use_for_time_limit), and the bounds, the inferred limit
// and the faults of a stated limit from tables of runs (the wrong program at 0.72 s
// under a 1 s limit among them).
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "judging/time_limit.h"

namespace {

using jury::BoundRun;
using jury::LimitFault;
using jury::Verdict;
using jury::VerdictSet;
constexpr Verdict AC = Verdict::accepted, WA = Verdict::wrong_answer, TLE = Verdict::time_limit_exceeded,
                  RTE = Verdict::run_time_error, JE = Verdict::judge_error;

TEST(TimeLimitRule, WhichRulesBoundTheLimit) {
  // An unset set differs from an empty one: bound_of reads it as no statement about verdicts.
  const std::optional<VerdictSet> none;
  // Each row gives permitted, required and use, then the three flags expected of bound_of.
  const struct {
    std::optional<VerdictSet> permitted, required;
    const char* use;
    bool lower, upper, excluded;
  } cases[] = {
      {VerdictSet{AC}, none, "", true, false, false},                         // accepted/
      {VerdictSet{AC, WA}, VerdictSet{WA}, "", true, false, false},           // wrong_answer/: a lower bound too
      {VerdictSet{AC, RTE}, VerdictSet{RTE}, "", true, false, false},         // run_time_error/
      {VerdictSet{AC, TLE}, VerdictSet{TLE}, "", false, true, false},         // time_limit_exceeded/
      {VerdictSet{AC, WA, TLE}, VerdictSet{WA, TLE}, "", false, false, false},  // required not exactly [TLE]
      {none, VerdictSet{RTE, TLE, WA}, "", false, false, false},              // rejected/: every verdict permitted
      {none, VerdictSet{TLE}, "", false, true, false},                        // only the requirement
      {VerdictSet{AC, WA, TLE, RTE}, none, "lower", true, false, false},      // use_for_time_limit decides
      {VerdictSet{AC}, none, "upper", false, true, false},
      {VerdictSet{AC}, none, "false", false, false, true},
      {none, none, "", false, false, false},
  };
  for (const auto& c : cases) {
    const jury::RuleBound b = jury::bound_of(c.permitted, c.required, c.use);
    // The streamed codes and word tell which row failed, as the loop runs on after a failed
    // EXPECT.
    EXPECT_EQ(b.lower, c.lower) << (c.permitted ? c.permitted->codes() : "-") << " " << c.use;
    EXPECT_EQ(b.upper, c.upper) << (c.permitted ? c.permitted->codes() : "-") << " " << c.use;
    EXPECT_EQ(b.excluded, c.excluded) << c.use;
  }
}

// The last value is the cut, 1.5 s: a limit of 1 s times the factor 1.5 used below. It has no
// effect on a run that was not stopped.
BoundRun lower(const char* program, const char* test, Verdict v, double cpu) { return {program, test, true, false, v, cpu, false, 1.5}; }
// Here the cut can matter. Stopped at 1.0 s, the run counts as 1.5 s, which puts the upper bound
// at 1.5 / 1.5 = 1 s, and an inferred limit of exactly 1 still fits.
BoundRun upper(const char* program, const char* test, Verdict v, double cpu, bool stopped = false) {
  return {program, test, false, true, v, cpu, stopped, 1.5};
}
// Sets neither bound, so time_limit_bounds skips it whatever its time.
BoundRun unbound(const char* program, const char* test, Verdict v, double cpu) { return {program, test, false, false, v, cpu, false, 1.5}; }

TEST(TimeLimitRule, BoundsInferredLimitAndFaultsOfAStatedOne) {
  // With these factors a run of 0.72 s asks for 1.44 s, which rounds up to 2. So the first case
  // infers 2 and finds the stated 1 s too tight.
  const jury::TimeFactors f{2.0, 1.5, 1.0};
  const struct {
    const char* name;
    std::vector<BoundRun> runs;
    // Goes to limit_faults alone; the bounds and the inferred limit do not depend on it.
    double limit;                          // the stated limit the faults are of
    const char* slowest_lower;             // "" for none
    // The least of the programs' slowest runs. With a at 3.0 s and b at 1.9 s it is b, and b's
    // quick run of 0.1 s does not count, because b's slower run stands for it.
    const char* fastest_upper;
    // A program declared too slow that ends in 1.2 s puts the upper bound at 0.8 s, below the
    // smallest step of 1 s, so no limit can be inferred.
    std::optional<double> inferred;        // none: nothing fits
    // In the order limit_faults gives them, too tight first. In the case with both, 0.9 s asks for
    // a limit of 1.8 s, while 1.1 s falls short of the 1.5 s that a limit of 1 s demands.
    std::vector<LimitFault::Kind> faults;  // of the stated limit
  } cases[] = {
      {"a wrong program's run bounds the limit from below as an accepted one does",
       {lower("ok", "t1", AC, 0.30), lower("wrong", "t2", WA, 0.72)}, 1.0, "wrong", "", 2.0,
       {LimitFault::Kind::too_tight}},
      {"the same run of a program that may be too slow sets no bound",
       {lower("ok", "t1", AC, 0.30), unbound("wrong_or_slow", "t2", WA, 0.72)}, 1.0, "ok", "", 1.0, {}},
      {"a run judged too slow, or a judge error, is no timing of a lower-bound program",
       {lower("ok", "t1", AC, 0.30), lower("slow", "t2", TLE, 1.6), lower("je", "t3", JE, 5)}, 1.0, "ok", "", 1.0, {}},
      {"a program declared too slow must need the cut: its slowest run counts",
       {lower("ok", "t1", AC, 0.2), upper("slow", "t1", AC, 0.1), upper("slow", "t2", TLE, 1.2)}, 1.0, "ok", "slow",
       std::nullopt, {LimitFault::Kind::too_loose}},
      {"a run stopped at the cut needs at least the cut",
       {lower("ok", "t1", AC, 0.2), upper("slow", "t2", TLE, 1.0, true)}, 1.0, "ok", "slow", 1.0, {}},
      {"the fastest of the too-slow programs bounds from above",
       {lower("ok", "t1", AC, 0.4), upper("a", "t1", TLE, 3.0), upper("b", "t1", TLE, 1.9), upper("b", "t2", AC, 0.1)},
       1.0, "ok", "b", 1.0, {}},
      {"a limit too tight and too loose at once",
       {lower("ok", "t1", AC, 0.9), upper("slow", "t1", TLE, 1.1)}, 1.0, "ok", "slow", std::nullopt,
       {LimitFault::Kind::too_tight, LimitFault::Kind::too_loose}},
      {"the lower bound rounds up to the resolution, at least one step",
       {lower("ok", "t1", AC, 0.01)}, 1.0, "ok", "", 1.0, {}},
      {"a bound on a step is that step",
       {lower("ok", "t1", AC, 1.0)}, 2.0, "ok", "", 2.0, {}},
      {"no run bounds from below",
       {upper("slow", "t1", TLE, 4.0, true)}, 1.0, "", "slow", 1.0, {}},
  };
  for (const auto& c : cases) {
    // Adds the case's name to a failure message, since the checks below are the same lines for
    // every row.
    SCOPED_TRACE(c.name);
    const jury::TimeLimitBounds b = jury::time_limit_bounds(c.runs, f);
    // The conditional yields a std::string, so this compares text and not pointers, and a bound
    // that is not set reads as "".
    EXPECT_EQ(b.slowest_lower ? b.slowest_lower->program : "", c.slowest_lower);
    EXPECT_EQ(b.fastest_upper ? b.fastest_upper->program : "", c.fastest_upper);
    // Exact comparison of doubles works here because the inferred limit is a whole number of steps
    // of 1.0.
    EXPECT_EQ(b.inferred(), c.inferred);
    // Just the kinds are compared here; the next test checks the wording.
    std::vector<LimitFault::Kind> kinds;
    for (const LimitFault& x : jury::limit_faults(b, c.limit)) kinds.push_back(x.kind);
    EXPECT_EQ(kinds, c.faults);
  }
}

TEST(TimeLimitRule, TheFaultLinesNameTheRunAndTheFigures) {
  // Against a limit of 1 s both runs are at fault: 2 x 0.72 is above 1, and 1.2 is below 1.5.
  const std::vector<BoundRun> runs{lower("wrong", "secret/g/02", WA, 0.72), upper("slow", "secret/g/01", TLE, 1.2)};
  const auto faults = jury::limit_faults(jury::time_limit_bounds(runs, {2.0, 1.5, 1.0}), 1.0);
  // ASSERT and not EXPECT, because the lines below index both elements and would read past the end
  // of a shorter vector.
  ASSERT_EQ(faults.size(), 2u);
  // Fixes the number formats too: three decimals for times, and the shortest form for the limit
  // and the factor.
  EXPECT_EQ(faults[0].message, "the time limit 1 s is too tight: wrong needs 0.720 s on secret/g/02, and 2 x that is 1.440 s");
  EXPECT_EQ(faults[1].message,
            "the time limit 1 s is too loose: slow is declared too slow, but its slowest run (secret/g/01) took 1.200 s, "
            "less than 1.5 x the limit (1.500 s)");
  // A finer resolution: 0.72 x 2 = 1.44 rounds up to 1.5.
  EXPECT_DOUBLE_EQ(*jury::time_limit_bounds(std::vector<BoundRun>{runs[0]}, {2.0, 1.5, 0.5}).inferred(), 1.5);
}

}  // namespace
