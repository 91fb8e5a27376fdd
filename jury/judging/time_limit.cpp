// The time limit's bounds from judged runs (time_limit.h has the rule).
#include "judging/time_limit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

namespace jury {

namespace {

// Slack for comparing computed seconds, so that floating-point error does not tip a time lying
// exactly on a bound.
constexpr double kEpsilon = 1e-9;

std::string secs(double s) { return fmt::format("{:.3f} s", s); }
std::string limit_text(double s) { return fmt::format("{:g} s", s); }

// What a run counts as: a stopped run needs at least its cut.
double counted(const BoundRun& r) { return r.stopped ? std::max(r.cpu_seconds, r.cut_seconds) : r.cpu_seconds; }

// `a` is the slower end of an upper-bound program: the larger time, a stopped run over a finished one at a tie.
bool slower(const LimitEnd& a, const LimitEnd& b) {
  // Times within kEpsilon are a tie. Two finished runs that tie are slower in neither direction,
  // so the one already held stays.
  if (std::abs(a.seconds - b.seconds) > kEpsilon) return a.seconds > b.seconds;
  return a.stopped && !b.stopped;
}

}  // namespace

RuleBound bound_of(const std::optional<VerdictSet>& permitted, const std::optional<VerdictSet>& required,
                   std::string_view use) {
  RuleBound b;
  // A known word replaces the verdict sets entirely; other text, the empty string included, leaves
  // the decision to them.
  if (use == "false") {
    b.excluded = true;
  } else if (use == "lower") {
    b.lower = true;
  } else if (use == "upper") {
    b.upper = true;
  } else {
    b.lower = permitted && !permitted->contains(Verdict::time_limit_exceeded);
    b.upper = required && *required == VerdictSet{Verdict::time_limit_exceeded};
  }
  return b;
}

double TimeLimitBounds::lower() const { return slowest_lower ? slowest_lower->seconds * factors.ac_to_time_limit : 0; }

std::optional<double> TimeLimitBounds::upper() const {
  if (!fastest_upper) return std::nullopt;
  return fastest_upper->seconds / factors.time_limit_to_tle;
}

double TimeLimitBounds::rounded_lower() const {
  // The resolution is a divisor and must be above zero. With 0.5, a lower bound of 1.44 is 2.88
  // steps, so 3 steps and 1.5. Taking kEpsilon off first keeps 2.0000000001 steps at 2.
  const double steps = std::max(1.0, std::ceil(lower() / factors.resolution - kEpsilon));
  return steps * factors.resolution;
}

std::optional<double> TimeLimitBounds::inferred() const {
  const double tl = rounded_lower();
  // If the fastest too-slow program took 1.2 s and the factor is 1.5, the upper bound is 0.8, and
  // a rounded lower bound of 1 does not fit.
  if (const auto u = upper(); u && tl > *u + kEpsilon) return std::nullopt;
  return tl;
}

TimeLimitBounds time_limit_bounds(std::span<const BoundRun> runs, const TimeFactors& factors) {
  TimeLimitBounds b;
  b.factors = factors;
  std::vector<std::string> order;  // upper-bound programs in the order of their first run
  // The map sorts by name, so the order list is what keeps the results in run order.
  std::map<std::string, LimitEnd> slowest_upper;
  for (const BoundRun& r : runs) {
    if (r.lower) {
      // Set before the verdict is looked at, so any_lower can be true while slowest_lower is
      // empty: such runs existed, but none gave a usable time.
      b.any_lower = true;
      if (r.verdict != Verdict::time_limit_exceeded && r.verdict != Verdict::judge_error &&
          (!b.slowest_lower || r.cpu_seconds > b.slowest_lower->seconds))
        b.slowest_lower = LimitEnd{r.program, r.test, r.cpu_seconds, false};
    }
    if (r.upper && r.verdict != Verdict::judge_error) {
      // A run stopped after 1.0 s of CPU time under a 1.5 s cut enters as 1.5.
      const LimitEnd e{r.program, r.test, counted(r), r.stopped};
      const auto [it, fresh] = slowest_upper.emplace(r.program, e);
      if (fresh) order.push_back(r.program);
      else if (slower(e, it->second)) it->second = e;
    }
  }
  for (const std::string& p : order) {
    const LimitEnd& e = slowest_upper.at(p);
    b.upper_programs.push_back(e);
    // The arguments are swapped to find the least: the held end gives way when it is slower than
    // e, or when it was stopped and e finished in the same time.
    if (!b.fastest_upper || slower(*b.fastest_upper, e)) b.fastest_upper = e;
  }
  return b;
}

std::vector<LimitFault> limit_faults(const TimeLimitBounds& b, double limit) {
  std::vector<LimitFault> out;
  const TimeFactors& f = b.factors;
  // A limit equal to the lower bound passes.
  if (b.slowest_lower && limit + kEpsilon < b.lower()) {
    const LimitEnd& e = *b.slowest_lower;
    out.push_back({LimitFault::Kind::too_tight, e.program, e.test,
                   fmt::format("the time limit {} is too tight: {} needs {} on {}, and {} x that is {}", limit_text(limit),
                               e.program, secs(e.seconds), e.test, f.ac_to_time_limit, secs(b.lower()))});
  }
  const double cut = limit * f.time_limit_to_tle;
  // Each program is checked by itself, so one limit can bring several faults. A stopped run is
  // passed over because its full time is unknown.
  for (const LimitEnd& e : b.upper_programs)
    if (!e.stopped && e.seconds + kEpsilon < cut)
      out.push_back({LimitFault::Kind::too_loose, e.program, e.test,
                     fmt::format("the time limit {} is too loose: {} is declared too slow, but its slowest run ({}) "
                                 "took {}, less than {} x the limit ({})",
                                 limit_text(limit), e.program, e.test, secs(e.seconds), f.time_limit_to_tle, secs(cut))});
  return out;
}

}  // namespace jury
