// The scores of a scoring problem's submissions (package_score.h). Linear in the cases per group.
#include "package/package_score.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <fmt/format.h>

namespace jury::package {

namespace {

// An absolute slack, applied in the comparisons of check_scores so that rounding in sums and
// scalings fails nobody: 0.1 + 0.2 meets an expected 0.3.
constexpr double kEpsilon = 1e-6;

bool legacy(Format f) { return f == Format::legacy || f == Format::legacy_icpc; }

// The result for a case or a group alike, which lets group() fold both in one loop. The defaults
// are neutral for that fold: a group with no children scores 0 and counts as passed.
struct Node {
  double score = 0;
  std::optional<double> most;
  bool passed = true;
};

// Holds a reference and a span, so the package and the runs must outlive it. runs_[i] is the run
// on p_.cases[i]: the two share one order and the span covers every case.
class Scorer {
 public:
  Scorer(const Package& p, std::span<const Run> runs, double tl) : p_(p), runs_(runs), tl_(tl) {}

  Node group(const std::string& name) const {
    const Group* g = p_.group(name);
    const Scoring s = g ? g->scoring : Scoring{};
    // Its cases and groups, in the order of their names.
    std::vector<std::pair<std::string, std::size_t>> children;  // name, case index (npos: a group)
    for (std::size_t i = 0; i < p_.cases.size(); ++i)
      if (p_.cases[i].group == name) children.emplace_back(p_.cases[i].name, i);
    // A group that names itself as its parent is skipped, or group() would call itself without
    // end.
    for (const Group& x : p_.groups)
      if (x.parent == name && x.name != name) children.emplace_back(x.name, std::string::npos);
    // The order decides which children come after the first rejected one. It compares characters,
    // not numbers: "10" sorts before "2".
    std::sort(children.begin(), children.end());
    std::vector<Node> kids;
    bool rejected = false;
    for (const auto& [child, index] : children) {
      // Scored in full even after a rejection: the override below replaces score and passed but
      // keeps most. With three cases worth 1 and the second rejected at 0, the group gets 1 of 3.
      Node k = index == std::string::npos ? group(child) : one_case(index);
      // Legacy on_reject: break: what follows a rejected case is not judged, so it is rejected.
      if (legacy(p_.format) && s.on_reject_break && rejected) {
        k.score = index == std::string::npos ? 0 : s.reject_score;
        k.passed = false;
      }
      rejected = rejected || !k.passed;
      kids.push_back(k);
    }
    Node n;
    bool known = true;
    double most = 0;
    for (const Node& k : kids) {
      n.passed = n.passed && k.passed;
      known = known && k.most.has_value();
      // For min the first child seeds the value, since starting from 0 would pin it there: mosts
      // of 5 and 3 give 3.
      if (k.most) most = s.aggregation == "min" ? (&k == &kids.front() ? *k.most : std::min(most, *k.most)) : most + *k.most;
    }
    if (s.aggregation == "min") {
      n.score = kids.empty() ? 0 : std::min_element(kids.begin(), kids.end(), [](const Node& a, const Node& b) {
                                       return a.score < b.score;
                                     })->score;
    } else if (s.aggregation == "pass-fail") {
      n.score = n.passed ? most : 0;
    } else {
      for (const Node& k : kids) n.score += k.score;
    }
    if (known) n.most = most;
    if (legacy(p_.format) && s.range) n.most = s.range->second;
    // Scaling needs the old most, so it is replaced only afterwards: 3 of 4 with a max_score of 20
    // becomes 15 of 20. A most of 0 is not divided by.
    if (!legacy(p_.format) && s.max_score) {
      // max_score: the group's most; a group whose most is known is scaled to it.
      if (n.most && *n.most > 0) n.score = n.score * *s.max_score / *n.most;
      n.most = *s.max_score;
    }
    // Comes after the scaling and leaves most alone, so an unmet requirement shows as 0 of the
    // full most.
    for (const std::string& required : s.require_pass)
      if (!passed(required)) n.score = 0;
    return n;
  }

  // The whole: the secret group's (samples never count), legacy's root of sample and secret.
  Node whole() const {
    if (!legacy(p_.format)) return group("secret");
    const Group* secret = p_.group("secret");
    const Scoring s = secret ? secret->scoring : Scoring{};
    Node n = group("secret");
    if (!s.ignore_sample && p_.group("sample")) {
      const Node sample = group("sample");
      n.passed = n.passed && sample.passed;
      if (s.aggregation == "min") {
        n.score = std::min(n.score, sample.score);
      } else {
        n.score += sample.score;
        // One unknown part makes the sum unknown.
        if (n.most && sample.most) *n.most += *sample.most;
        else n.most.reset();
      }
    }
    return n;
  }

 private:
  Node one_case(std::size_t i) const {
    const Case& c = p_.cases[i];
    const Run& r = runs_[i];
    const Group* g = p_.group(c.group);
    const Scoring s = g ? g->scoring : Scoring{};
    const double base = legacy(p_.format) ? s.accept_score : 1;
    Node n;
    n.passed = code(r, tl_) == "AC";
    // Depends on the score's presence, not on the verdict: a rejected run with its own score
    // leaves the most unknown too.
    if (!r.score) n.most = base;
    if (!n.passed) {
      n.score = legacy(p_.format) ? s.reject_score : 0;
    } else if (r.score) {
      // An explicit score wins over a multiplier. A multiplier of 0.5 on a base of 10 gives 5 of
      // 10.
      n.score = *r.score;
    } else if (r.score_multiplier) {
      n.score = *r.score_multiplier * base;
    } else {
      n.score = base;
    }
    return n;
  }

  // A group or case (its name below data/) all of whose cases are accepted.
  bool passed(const std::string& name) const {
    for (std::size_t i = 0; i < p_.cases.size(); ++i) {
      const Case& c = p_.cases[i];
      // The added slash keeps "secret/g1" from covering "secret/g10/01". A name that covers no
      // case yields true.
      if ((c.name == name || c.name.starts_with(name + "/")) && code(runs_[i], tl_) != "AC") return false;
    }
    return true;
  }

  const Package& p_;
  std::span<const Run> runs_;
  double tl_;
};

// Rounding first turns a residue such as 1e-9 into 0, which {:g} alone would print as 1e-09.
std::string number(double x) { return fmt::format("{:g}", std::round(x * 1e6) / 1e6); }

}  // namespace

Score group_score(const Package& p, std::span<const Run> runs, double tl, const std::string& group) {
  const Scorer s(p, runs, tl);
  const Node n = group.empty() ? s.whole() : s.group(group);
  return {n.score, n.most};
}

void check_scores(const Package& p, Faults& f, std::ostream& out) {
  if (!p.scoring || p.judged.empty()) return;
  const double tl = effective_limit(p);
  out << "scores:\n";
  std::size_t width = 0;
  for (const Program* s : p.judged) width = std::max(width, s->rel.size());
  // By index, because results[k] holds the runs of judged[k].
  for (std::size_t k = 0; k < p.judged.size(); ++k) {
    const Program& s = *p.judged[k];
    // Compared with the count at the end of the round to print ok or FAILED for this submission
    // alone.
    const std::size_t before = f.count();
    const Score total = group_score(p, p.results[k], tl, "");
    for (const Rule& r : p.rules.at(s.rel)) {
      if (!r.score) continue;
      const std::string scope = r.test_glob.empty() ? "" : r.test_glob;
      // The glob is looked up as a literal group name, not expanded, so a pattern over several
      // groups gets the note instead of a check.
      if (!scope.empty() && !p.group(scope)) {
        f.note(r.origin + ": score under " + scope + ", which names no group: not checked");
        continue;
      }
      const Score got = scope.empty() ? total : group_score(p, p.results[k], tl, scope);
      const auto [lo, hi] = *r.score;
      // Both bounds are inclusive and widened by the slack.
      if (got.score + kEpsilon < lo || got.score > hi + kEpsilon)
        f.add(s.rel, fmt::format("score {}{} where {} expects {}", number(got.score), scope.empty() ? "" : " on " + scope,
                                 r.origin, lo == hi ? number(lo) : fmt::format("[{}, {}]", number(lo), number(hi))));
    }
    if (s.folder == "accepted" && total.most && total.score + kEpsilon < *total.most)
      f.add(s.rel, fmt::format("score {} of {}: an accepted submission gets the most", number(total.score), number(*total.most)));
    // Here the slack narrows the range: a score within it of 0 or of the most counts as equal and
    // fails. Of 100, 40 passes and 100 does not.
    if (s.folder == "partially_accepted" &&
        (total.score <= kEpsilon || (total.most && total.score + kEpsilon >= *total.most)))
      f.add(s.rel, fmt::format("score {}{}: a partially accepted submission scores more than 0 and less than the most",
                               number(total.score), total.most ? " of " + number(*total.most) : ""));
    out << fmt::format("  {:<{}}  {}{}  {}\n", s.rel, width, number(total.score),
                       total.most ? " of " + number(*total.most) : " (the most unknown: score.txt)",
                       f.count() == before ? "ok" : "FAILED");
  }
}

}  // namespace jury::package
