// The package check's last step: the time limit against the bounds the submissions set (lower:
// ac_to_time_limit x the slowest accepted-type run; upper: the fastest too-slow submission's
// slowest run / time_limit_to_tle), and, with a matrix, every verdict against the matrix's.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "judging/time_limit.h"
#include "package/package.h"

namespace jury::package {
namespace fs = std::filesystem;

namespace {

std::string secs(double s) { return fmt::format("{:.3f} s", s); }

}  // namespace

// Merges the rules that apply to one submission on one case into a single bound: first it settles
// which rules count, then it joins their bounds, and last an exclusion overrides both sides.
RuleBound case_bound(const Package& p, const Program& s, const Case& c) {
  const std::vector<const Rule*> rules = rules_for(p, s, c);
  // A folder's rule is told from a stated one only by how its origin text begins, so changing that
  // wording changes which rules bound the limit.
  const auto from_folder = [](const Rule* r) { return r->origin.starts_with("its folder"); };
  // A use_for_time_limit that submissions.yaml states decides over the folder's own bound; in the
  // legacy format and the draft only the folders (and a stated use) bound the limit.
  const bool stated = std::any_of(rules.begin(), rules.end(), [&](const Rule* r) { return !r->use.empty() && !from_folder(r); });
  // Applies only when no use is stated: outside 2025-09 the other rules are then skipped, while in
  // 2025-09 every rule counts.
  const bool folders_only = p.format != Format::v2025_09;
  RuleBound b;
  for (const Rule* r : rules) {
    // Once a use is stated, a rule that merely permits or requires verdicts no longer bounds
    // anything, nor does the folder.
    if (stated && (r->use.empty() || from_folder(r))) continue;
    if (!stated && folders_only && !from_folder(r)) continue;
    const RuleBound x = bound_of(r->permitted, r->required, r->use);
    b.lower = b.lower || x.lower;
    b.upper = b.upper || x.upper;
    b.excluded = b.excluded || x.excluded;
  }
  // One excluding rule among those counted is enough to drop both bounds, whatever the others say.
  if (b.excluded) b.lower = b.upper = false;
  return b;
}

// Flattens the table of runs into one list, each run with the bound its rules give it on that
// case, and leaves the arithmetic to time_limit_bounds. The cut comes from the package's own
// policy.
TimeLimitBounds limit_bounds(const Package& p) {
  std::vector<BoundRun> runs;
  const double cut = p.policy().cut();
  for (std::size_t k = 0; k < p.judged.size(); ++k) {
    const Program& s = *p.judged[k];
    for (std::size_t i = 0; i < p.cases.size(); ++i) {
      const RuleBound b = case_bound(p, s, p.cases[i]);
      const Run& r = p.results[k][i];
      // The stored verdict goes in, not one worked out under the effective limit: effective_limit
      // itself calls this function when no limit is stated, so depending on it here would go round
      // in a circle.
      runs.push_back({s.rel, p.cases[i].name, b.lower, b.upper, r.verdict, r.cpu_seconds, r.stopped, cut});
    }
  }
  return time_limit_bounds(runs, {p.ac_to_time_limit, p.time_limit_to_tle, p.resolution});
}

// A stated limit is returned as it is. An inferred one is capped at run_limit: a rounded lower
// bound of 5 s with runs made under 4 s gives 4 s. Without a stated limit each call goes through
// all runs again.
double effective_limit(const Package& p) {
  if (p.time_limit) return *p.time_limit;
  return std::min(p.run_limit, limit_bounds(p).rounded_lower());
}

void check_time_limit(const Package& p, Faults& f, std::ostream& out) {
  if (p.judged.empty()) return;
  const TimeLimitBounds b = limit_bounds(p);
  // Without a lower bound the step ends here, with a fault but no summary line, and a stated limit
  // is not checked either.
  if (!b.any_lower) {
    f.add("submissions", "no submission bounds the time limit from below (an accepted one is needed)");
    return;
  }
  const double lower = b.lower();
  const double inferred = b.rounded_lower();
  std::string line = "time limit: lower bound " + secs(lower);
  if (b.slowest_lower)
    line += fmt::format(" ({} x {}, {} on {})", secs(b.slowest_lower->seconds), p.ac_to_time_limit,
                        b.slowest_lower->program, b.slowest_lower->test);
  if (b.fastest_upper)
    line += fmt::format(", upper bound {} ({} / {}, {})", secs(*b.upper()), secs(b.fastest_upper->seconds),
                        p.time_limit_to_tle, b.fastest_upper->program);
  line += fmt::format("; inferred {}", secs(inferred));
  if (p.time_limit) line += fmt::format(", package {}", secs(*p.time_limit));
  out << line << "\n";
  // The message reads b.upper(), so it relies on inferred() being empty only when an upper bound
  // is there. A missing lower bound has already returned above.
  if (!p.time_limit && !b.inferred())
    f.add("problem.yaml", fmt::format("no time limit fits: {} from below, {} from above", secs(lower), secs(*b.upper())));
  // What follows concerns only a limit that the package states.
  if (!p.time_limit) return;
  // 2025-09 wants a multiple of the resolution; the draft did not.
  const double steps = *p.time_limit / p.resolution;
  // The quotient is compared with a tolerance because decimal fractions are inexact in binary: 0.3
  // / 0.1 comes out just below 3 and passes, while 0.25 / 0.1 is 2.5 and is a fault.
  if (p.format == Format::v2025_09 && std::abs(steps - std::round(steps)) > 1e-6)
    f.add("problem.yaml", fmt::format("time_limit {} is not a multiple of time_resolution {}", *p.time_limit, p.resolution));
  for (const LimitFault& x : limit_faults(b, *p.time_limit)) {
    // A legacy .timelimit is a judging tool's record of its own inference on its own machine, not
    // the format's: against the bounds measured here it is a note.
    if (p.time_limit_from == ".timelimit") {
      f.note(x.message + " (the limit of .timelimit, against the runs here)");
    } else {
      f.add("problem.yaml", x.message);
    }
  }
}


// True when one side accepted and the other was too slow, in either order, and the times explain
// it. With a limit of 2 s and ac_to_time_limit 2, the accepted run must lie in 1 to 2 s and the
// other above 2 s: 1.2 and 2.1 are near, 0.9 and 2.1 are not.
bool near_the_limit(Verdict ours, double our_cpu, Verdict theirs, double their_cpu, const Package& p) {
  if (!(VerdictSet{ours, theirs} == VerdictSet{Verdict::accepted, Verdict::time_limit_exceeded})) return false;
  const double tl = effective_limit(p);
  // Sorts the two times by verdict, so that the range test below need not know which side was
  // ours.
  const double accepted = ours == Verdict::accepted ? our_cpu : their_cpu;
  const double too_slow = ours == Verdict::accepted ? their_cpu : our_cpu;
  return accepted >= tl / p.ac_to_time_limit && accepted <= tl && too_slow > tl;
}

void compare_matrix(const Package& p, const fs::path& matrix_file, const std::string& matrix_problem, Faults& f,
                    std::ostream& out) {
  nlohmann::json m;
  const std::string file = matrix_file.string();
  try {
    std::ifstream in(matrix_file);
    // Thrown into the handler just below, so that an unreadable file and malformed JSON are
    // reported in the same way.
    if (!in) throw std::runtime_error("cannot read it");
    m = nlohmann::json::parse(in);
  } catch (const std::exception& e) {
    f.add_outside(file, "not the JSON of jury matrix: " + std::string(e.what()).substr(0, 200));
    return;
  }
  if (!m.is_object() || !m.contains("problems") || !m["problems"].is_array()) {
    f.add_outside(file, "no \"problems\" list: not the JSON of jury matrix");
    return;
  }
  // Points into m, which therefore has to stay alive and unchanged until the results are read.
  const nlohmann::json* problem = nullptr;
  std::string names;
  const nlohmann::json& problems = m["problems"];
  for (const auto& q : problems) {
    if (!q.is_object()) continue;
    const std::string id = q.value("problem", "");
    names += (names.empty() ? "" : ", ") + id;
    std::string bare = id;
    std::erase(bare, '_');
    // A problem named by the caller must match exactly. Otherwise the package's name is also tried
    // against the id without underscores, so sum_two matches the package sumtwo. The loop does not
    // stop at a match, so the last one wins.
    if (matrix_problem.empty() ? (id == p.name || bare == p.name) : id == matrix_problem) problem = &q;
  }
  // A matrix with a single problem is taken whatever its name, but not when the caller asked for a
  // particular one.
  if (!problem && matrix_problem.empty() && problems.size() == 1 && problems[0].is_object()) problem = &problems[0];
  if (!problem) {
    f.add_outside(file, "no problem matches the package " + p.name + " (it has: " + names + ")");
    return;
  }
  const double tl = effective_limit(p);
  // Both maps are keyed by program and test. If the matrix repeats a pair, the later verdict
  // replaces the earlier.
  std::map<std::pair<std::string, std::string>, std::string> theirs;
  std::map<std::pair<std::string, std::string>, double> their_cpu;
  std::set<std::string> programs, tests;
  const auto results = problem->value("results", nlohmann::json::array());
  for (const auto& r : results) {
    if (!r.is_object()) continue;
    const auto v = parse_verdict(r.value("verdict", ""));
    const std::string program = r.value("program", ""), test = r.value("test", "");
    // A known verdict is folded and spelled by verdict_name, to be compared as text with ours. An
    // unknown one keeps its own text, and both_failing and near_limit then answer false for it.
    theirs[{program, test}] = v ? std::string(verdict_name(folded(*v))) : r.value("verdict", "");
    const auto cpu = r.find("cpu_seconds");
    // A result without a numeric time is still compared by verdict, but it can't count as near the
    // limit.
    if (cpu != r.end() && cpu->is_number()) their_cpu[{program, test}] = cpu->get<double>();
    programs.insert(program);
    tests.insert(test);
  }
  std::set<std::string> ours_tests;
  for (const Case& c : p.cases) ours_tests.insert(c.name);
  std::size_t equal = 0, differ = 0, within = 0, near = 0, compared_tests = 0;
  // Whether every rule of the submission on that test permits both verdicts.
  const auto rules_permit = [&](const Program& s, const Case& c, Verdict a, Verdict b) {
    // A rule that has no permitted set forbids nothing here, and a case without rules permits any
    // pair.
    for (const Rule* r : rules_for(p, s, c))
      if (r->permitted && (!r->permitted->contains(folded(a)) || !r->permitted->contains(folded(b)))) return false;
    return true;
  };
  // Two failing verdicts that the rules both permit: a program whose runs differ (its coins come
  // from the system) may fail either way; that is no disagreement of the judging.
  const auto both_failing = [&](const Program& s, const Case& c, const std::string& ours, const std::string& theirs) {
    const auto a = parse_verdict(ours), b = parse_verdict(theirs);
    // An accepted verdict on either side fails this test, so accepted against wrong is not excused
    // even where the rules permit both.
    return a && b && *a != Verdict::accepted && *b != Verdict::accepted && rules_permit(s, c, *a, *b);
  };
  const auto near_limit = [&](const Program& s, const Case& c, const Run& run, const std::string& ours,
                              const std::string& theirs_name) {
    const auto a = parse_verdict(ours), b = parse_verdict(theirs_name);
    const auto cpu = their_cpu.find({s.name, c.name});
    return a && b && cpu != their_cpu.end() && near_the_limit(*a, run.cpu_seconds, *b, cpu->second, p) &&
           rules_permit(s, c, *a, *b);
  };
  std::vector<std::string> near_runs;
  for (const Case& c : p.cases) compared_tests += tests.contains(c.name);
  for (std::size_t k = 0; k < p.judged.size(); ++k) {
    const Program& s = *p.judged[k];
    // A program absent from the matrix gives one fault instead of one for each test. Programs are
    // matched by name, not by rel.
    if (!programs.contains(s.name)) {
      f.add_outside(file, s.name + " (" + s.rel + ") is not in the matrix");
      continue;
    }
    for (std::size_t i = 0; i < p.cases.size(); ++i) {
      const auto it = theirs.find({s.name, p.cases[i].name});
      // A judge error is the output validator's, said once for it: no verdict to compare.
      if (it == theirs.end() || p.results[k][i].verdict == Verdict::judge_error) continue;
      // Our run is judged under the effective limit and passed through parse_verdict and
      // verdict_name, so that both sides use the same spelling. This needs every code that code()
      // returns to be one parse_verdict knows.
      const std::string ours(verdict_name(*parse_verdict(code(p.results[k][i], tl))));
      if (ours == it->second) {
        // Each pair lands in the first count that fits: equal, both failing, near the limit,
        // differing. Only the last adds a fault; the two before it are just mentioned in the
        // summary.
        ++equal;
      } else if (both_failing(s, p.cases[i], ours, it->second)) {
        ++within;
      } else if (near_limit(s, p.cases[i], p.results[k][i], ours, it->second)) {
        ++near;
        near_runs.push_back(fmt::format("{} on {} ({} here, {} in the matrix)", s.name, p.cases[i].name,
                                        secs(p.results[k][i].cpu_seconds), secs(their_cpu[{s.name, p.cases[i].name}])));
      } else {
        ++differ;
        const std::string& detail = p.results[k][i].detail;
        f.add_outside(file, fmt::format("{} on {}: the package gives {}{}, the matrix {}", s.name, p.cases[i].name, ours,
                                        detail.empty() ? "" : " (" + detail + ")", it->second));
      }
    }
  }
  // The opposite direction looks through all submissions, not just the judged ones, so a program
  // that the package has but that was not judged is not called missing.
  for (const std::string& q : programs)
    if (std::none_of(p.submissions.begin(), p.submissions.end(), [&](const Program& s) { return s.name == q; }))
      f.add_outside(file, q + " is in the matrix but not in the package");
  std::size_t only_matrix = 0;
  for (const std::string& t : tests) only_matrix += !ours_tests.contains(t);
  std::string line = fmt::format("matrix {}: {} verdicts equal, {} differ ({} programs x {} tests in both)", file, equal,
                                 differ, p.judged.size(), compared_tests);
  if (within > 0) line += fmt::format("; {} other failing verdicts that the submission's rules permit as well", within);
  if (near > 0) line += fmt::format("; {} runs near the limit, accepted by one and too slow by the other", near);
  if (only_matrix > 0) line += fmt::format("; {} matrix tests are not in the package", only_matrix);
  // compared_tests counts the package's own cases, so it can't exceed their number and the
  // unsigned subtraction does not wrap.
  if (compared_tests < p.cases.size()) line += fmt::format("; {} package tests are not in the matrix", p.cases.size() - compared_tests);
  out << line << "\n";
  for (const std::string& r : near_runs) out << "  near the limit: " << r << "\n";
  // With no test in common nothing was compared, and zero differences would otherwise read as
  // agreement.
  if (compared_tests == 0) f.add_outside(file, "no test of the package is in the matrix");
}

}  // namespace jury::package
