// A package check's runs as the matrix's JSON (package_json.h).
#include "package/package_json.h"

#include <cmath>

#include <fmt/format.h>

#include "base/files.h"

namespace jury::package {
namespace fs = std::filesystem;

namespace {

// Keeps three decimals, so 1.23456 becomes 1.235.
double rounded(double x) { return std::round(x * 1000) / 1000; }

// The report's group of a case: sample, secret, or its group below secret/.
std::string report_group(const Case& c) {
  // The prefix "secret/" is seven characters long: secret/a/b becomes a/b, while sample and plain
  // secret lack it and pass unchanged.
  if (c.group.starts_with("secret/")) return c.group.substr(7);
  return c.group;
}

// A submission named for its place below submissions/.
std::string short_name(const Program& s) {
  return s.rel.starts_with("submissions/") ? s.rel.substr(std::string("submissions/").size()) : s.rel;
}

std::string rules_text(const Package& p, const Program& s) {
  std::string out;
  // The package is const, so the lookup goes through at(): a submission needs its entry in
  // p.rules, even one without rules, or this throws.
  for (const Rule& r : p.rules.at(s.rel)) {
    // Parts that a rule leaves unset are left out: origin X with glob G and only a use U reads "X
    // on G: use_for_time_limit U". Several rules are joined by "; ".
    std::string one = r.origin + (r.test_glob.empty() ? "" : " on " + r.test_glob) + ":";
    if (r.permitted) one += " permitted " + r.permitted->codes();
    if (r.required) one += " required " + r.required->codes();
    if (!r.use.empty()) one += " use_for_time_limit " + r.use;
    out += (out.empty() ? "" : "; ") + one;
  }
  return out;
}

// The statement's source: the English Markdown, else any Markdown, else LaTeX.
std::pair<std::string, std::string> statement(const Package& p) {
  // The folder outranks the file name: problem.tex in statement/ is taken before problem.en.md in
  // problem_statement/.
  for (const char* dir : {"statement", "problem_statement"})
    for (const char* name : {"problem.en.md", "problem.md", "problem.en.tex", "problem.tex"}) {
      const fs::path f = p.root / dir / name;
      if (fs::is_regular_file(f)) return {fs::path(name).extension() == ".md" ? "markdown" : "latex", read_file(f)};
    }
  // Without any of these files both strings are empty, and the report carries an empty kind and
  // text.
  return {};
}

// A missing end becomes JSON null. The end names its program by rel, which is looked up among the
// submissions for the short name and kept as it is when none matches.
nlohmann::ordered_json end_json(const std::optional<LimitEnd>& e, const Package& p) {
  if (!e) return nullptr;
  std::string program = e->program;
  for (const Program& s : p.submissions)
    if (s.rel == e->program) program = short_name(s);
  return {{"program", program}, {"test", e->test}, {"seconds", rounded(e->seconds)}, {"stopped", e->stopped}};
}

}  // namespace

nlohmann::ordered_json runs_json(const Package& p, const Faults& f) {
  // With nothing judged there are no runs to take bounds from, so the limit shown is run_limit.
  const double tl = p.judged.empty() ? p.run_limit : effective_limit(p);
  RunPolicy policy = p.policy();
  // Set before cut() and wall_cut() are called below, so that both are asked of a policy holding
  // the limit shown in the report.
  policy.time_limit = tl;
  nlohmann::ordered_json q;
  q["problem"] = p.name;
  q["name"] = p.title;
  q["type"] = p.interactive ? "interactive" : "batch";
  q["time_limit"] = tl;
  q["time_limit_to_tle"] = p.time_limit_to_tle;
  q["ac_to_time_limit"] = p.ac_to_time_limit;
  q["memory_mib"] = p.memory_mib;
  q["stack_mib"] = policy.stack_mib;
  q["cut_seconds"] = rounded(policy.cut());
  q["wall_cut_seconds"] = rounded(policy.wall_cut());
  q["data_dir"] = (p.root / "data").string();
  q["tests"] = nlohmann::ordered_json::array();
  for (const Case& c : p.cases)
    q["tests"].push_back({{"name", c.name}, {"group", report_group(c)}, {"in", c.in.string()}, {"ans", c.ans.string()}});
  q["results"] = nlohmann::ordered_json::array();
  // p.results is indexed by the position in p.judged, then by the position in p.cases, so neither
  // list may be reordered after judging.
  for (std::size_t k = 0; k < p.judged.size(); ++k)
    for (std::size_t i = 0; i < p.cases.size(); ++i) {
      const Run& r = p.results[k][i];
      // The run may have been made under another limit than tl, so it is asked again under tl.
      // Only a TLE replaces the stored verdict.
      const Verdict v = code(r, tl) == "TLE" ? Verdict::time_limit_exceeded : r.verdict;
      nlohmann::ordered_json res{{"program", short_name(*p.judged[k])},
                                 {"test", p.cases[i].name},
                                 {"verdict", verdict_name(v)},
                                 {"cpu_seconds", rounded(r.cpu_seconds)},
                                 {"wall_seconds", rounded(r.wall_seconds)},
                                 {"memory_kib", r.memory_kib},
                                 {"stopped", r.stopped},
                                 {"detail", r.detail}};
      if (!r.message.empty()) res["message"] = r.message;
      q["results"].push_back(std::move(res));
    }
  q["timing"] = nlohmann::ordered_json::array();
  // Either end stays null when nothing was judged or no run bounds the limit from that side.
  nlohmann::ordered_json window{{"slowest_accepted", nullptr}, {"time_limit", tl}, {"fastest_too_slow", nullptr}};
  if (!p.judged.empty()) {
    const TimeLimitBounds b = limit_bounds(p);
    window["slowest_accepted"] = end_json(b.slowest_lower, p);
    window["fastest_too_slow"] = end_json(b.fastest_upper, p);
    if (b.slowest_lower) {
      const nlohmann::ordered_json& e = window["slowest_accepted"];
      // Read back after end_json rounded it, so a run under half a millisecond is 0 here.
      const double s = e["seconds"];
      // There is one run per program and test, so median, min and max are the same number.
      // Headroom is tl / s to two decimals: a limit of 2 s over 0.8 s gives 2.5, and a time of 0
      // gives 0 instead of a division by zero.
      q["timing"].push_back({{"program", e["program"]}, {"test", e["test"]}, {"median", s}, {"min", s}, {"max", s},
                             {"runs", {s}}, {"headroom", s > 0 ? std::round(tl / s * 100) / 100 : 0.0}});
    }
  }
  q["window"] = window;
  q["unreached_bounds"] = nlohmann::ordered_json::array();
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const std::string& n : f.notes()) warnings.push_back(n);
  for (const auto& [kind, lines] : f.skipped())
    for (const std::string& l : lines) warnings.push_back("not judged (" + kind + "): " + l);
  q["warnings"] = warnings;
  q["mismatches"] = nlohmann::ordered_json::array();
  // A fault is one line of text without a separate program or group, so those fields stay empty
  // and the whole line is the message.
  for (const std::string& l : f.lines())
    q["mismatches"].push_back({{"program", ""}, {"group", ""}, {"expected", ""}, {"message", l}});
  nlohmann::ordered_json declared = nlohmann::ordered_json::object();
  for (const Program* s : p.judged) declared[short_name(*s)] = rules_text(p, *s);
  const auto [kind, text] = statement(p);
  q["package"] = {{"format", format_name(p.format)}, {"statement_kind", kind}, {"statement", text}, {"declared", declared}};
  // A list of one problem under "problems", the shape that compare_matrix looks for.
  return {{"problems", nlohmann::ordered_json::array({q})}};
}

}  // namespace jury::package
