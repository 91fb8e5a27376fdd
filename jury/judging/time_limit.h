// The time limit's bounds, one rule for every judging of a problem: the verdict matrix (from a
// definition's declared verdicts) and the package check (from a package's folders and
// submissions.yaml) hand their judged runs to the same function, so that a limit the main job
// accepts cannot fail the package check, and the reverse.
//
// The rule (the package format's, stated once in jury/README.md, "The time limit's bounds"):
//   - a run bounds the limit from below when its program's rule on that test permits no
//     too-slow verdict, or says `use_for_time_limit: lower`; the slowest such run T_ac (runs
//     judged too slow or judge errors left out: they are verdict failures, not timings) needs
//     limit >= ac_to_time_limit x T_ac;
//   - a run bounds it from above when its program's rule requires exactly [TLE], or says
//     `use_for_time_limit: upper`; each such program's slowest such run (a run stopped at the
//     cut counts as at least the cut) must need time_limit_to_tle x the limit; the least of
//     these over the programs is T_tle, and limit <= T_tle / time_limit_to_tle;
//   - `use_for_time_limit: false` takes the run out of both;
//   - without a stated limit, the inferred one is the smallest multiple of the resolution at or
//     above the lower bound (at least one resolution step), and it must fit below the upper one.
//
// Cost: linear in the runs. Tested by judging_test (TimeLimitBounds).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "judging/verdict.h"

namespace jury {

enum class TimeBound : std::uint8_t { none, lower, upper, excluded };

// The bound one rule sets: `use` is use_for_time_limit ("", "false", "lower", "upper"); without
// it, a permitted set without TLE bounds from below and a required set of exactly TLE from above
// (an unset permitted set is every verdict). A rule can set both (permitted [AC], required [TLE]
// is no sound rule, but it bounds both ways).
struct RuleBound {
  bool lower = false, upper = false, excluded = false;
};
RuleBound bound_of(const std::optional<VerdictSet>& permitted, const std::optional<VerdictSet>& required,
                   std::string_view use);

struct BoundRun {
  std::string program, test;
  bool lower = false, upper = false;  // which bounds it sets (both false: none, or excluded)
  Verdict verdict = Verdict::accepted;
  double cpu_seconds = 0;  // the run's CPU time (the caller's median where it timed the run again)
  bool stopped = false;    // stopped at the cut: its time is at least `cut_seconds`
  double cut_seconds = 0;  // the cut the run was made under
};

struct TimeFactors {
  double ac_to_time_limit = 2.0, time_limit_to_tle = 1.5, resolution = 1.0;
};

struct LimitEnd {
  std::string program, test;
  double seconds = 0;    // what counts: a stopped run's time is at least its cut
  bool stopped = false;  // a stopped run: `seconds` is a lower bound of what it needs
};

struct TimeLimitBounds {
  TimeFactors factors;
  bool any_lower = false;                // some run bounds the limit from below (one is needed)
  std::optional<LimitEnd> slowest_lower;  // T_ac
  std::vector<LimitEnd> upper_programs;   // each upper-bound program's slowest upper-bound run
  std::optional<LimitEnd> fastest_upper;  // T_tle: the least of those

  double lower() const;                 // ac_to_time_limit x T_ac (0 without one)
  std::optional<double> upper() const;  // T_tle / time_limit_to_tle (none without one)
  // The smallest multiple of the resolution at or above lower(), at least one step; nothing when
  // it is above upper().
  std::optional<double> inferred() const;
  // The rounded-up multiple of the resolution at or above lower() whether or not it fits.
  double rounded_lower() const;
};

TimeLimitBounds time_limit_bounds(std::span<const BoundRun> runs, const TimeFactors& factors);

// A limit against the bounds: too tight (below the lower bound), too loose (an upper-bound
// program's slowest run needs less than time_limit_to_tle x the limit, and it was not stopped).
struct LimitFault {
  enum class Kind : std::uint8_t { too_tight, too_loose } kind;
  std::string program, test;
  std::string message;  // one line: "the time limit 1 s is too tight: X needs 0.72 s on T, and 2 x that is 1.44 s"
};
std::vector<LimitFault> limit_faults(const TimeLimitBounds& bounds, double limit);

}  // namespace jury
