// The package check's rules step: each submission's rules (its folder's own, replaced or added to
// by submissions/submissions.yaml, per test glob), and every judged submission's verdicts against
// them: each case's verdict permitted, some case's verdict required.
#include <algorithm>
#include <ostream>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "package/package.h"
#include "package/package_format.h"

namespace jury {
namespace fs = std::filesystem;

namespace {

// Turns a glob with braces into plain ones, first brace group first, the rest by recursion:
// "{a,b}{1,2}" gives a1, a2, b1, b2. Each call takes one pair of braces away, so the recursion
// ends.
std::vector<std::string> expand_braces(const std::string& g) {
  const auto open = g.find('{');
  if (open == std::string::npos) return {g};
  int depth = 0;
  std::size_t close = std::string::npos;
  std::vector<std::string> parts;
  std::size_t from = open + 1;
  for (std::size_t i = open; i < g.size(); ++i) {
    if (g[i] == '{') {
      ++depth;
    } else if (g[i] == '}') {
      // Only the brace that brings the depth back to 0 closes the group; in "{a,b{c,d}}" the inner
      // one is kept in the part "b{c,d}" and expanded by the next call.
      if (--depth == 0) {
        close = i;
        parts.push_back(g.substr(from, i - from));
        break;
      }
    } else if (g[i] == ',' && depth == 1) {
      // A comma deeper down belongs to an inner group and must not split this one.
      parts.push_back(g.substr(from, i - from));
      from = i + 1;
    }
  }
  // A brace that is never closed is taken as plain text, and the glob is returned unchanged.
  if (close == std::string::npos) return {g};
  std::vector<std::string> out;
  for (const std::string& p : parts)
    for (std::string& e : expand_braces(g.substr(0, open) + p + g.substr(close + 1))) out.push_back(std::move(e));
  return out;
}

// Matches the whole of `s`, with `*` and `?` kept within one path segment.
bool match_simple(std::string_view g, std::string_view s) {
  if (g.empty()) return s.empty();
  if (g[0] == '*') {
    // Runs up to and including s.size(), so that `*` can stand for nothing or for all that is
    // left.
    for (std::size_t i = 0; i <= s.size(); ++i) {
      if (match_simple(g.substr(1), s.substr(i))) return true;
      if (i < s.size() && s[i] == '/') break;
    }
    return false;
  }
  // Comes after the star, which can match an empty rest, and before the lines that read s[0].
  if (s.empty()) return false;
  if (g[0] == '?') return s[0] != '/' && match_simple(g.substr(1), s.substr(1));
  return g[0] == s[0] && match_simple(g.substr(1), s.substr(1));
}

}  // namespace

// True when the glob matches the path itself or a folder above it, so "accepted" covers
// accepted/sol.py, and "secret/g1" covers all cases under it.
bool glob_matches(const std::string& glob, const std::string& path) {
  for (const std::string& g : expand_braces(glob)) {
    // The path and each of its parents.
    std::size_t end = path.size();
    for (;;) {
      if (match_simple(g, std::string_view(path).substr(0, end))) return true;
      // For "secret/g1/01" the prefixes tried are 12, 9 and 6 characters long: the path,
      // "secret/g1" and "secret". Without the test for 0, end - 1 would wrap round and rfind would
      // search the whole path again.
      const std::size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
      if (slash == std::string::npos) break;
      end = slash;
    }
  }
  return false;
}

namespace package {
namespace {

const char* const kRulesFile = "submissions/submissions.yaml";

// yaml-cpp counts lines from 0, so one is added for the reader.
std::string at(const YAML::Node& n) { return std::string(kRulesFile) + ":" + std::to_string(n.Mark().line + 1); }

// A list of verdict codes (AC, WA, TLE, RTE).
std::optional<VerdictSet> verdict_set(const YAML::Node& n, const std::string& where, Faults& f) {
  // No set at all means that the rule is left out. An empty list is different: it gives an empty
  // set, which as `permitted` allows no verdict and as `required` asks for none.
  if (!n.IsSequence()) {
    f.add(where, "a list of verdicts is expected");
    return std::nullopt;
  }
  VerdictSet s;
  for (const auto& x : n) {
    const std::string v = x.as<std::string>();
    const auto parsed = parse_verdict(v);
    // Only short codes are taken, whatever longer spelling parse_verdict() may know, and the
    // memory limit and judge error verdicts are refused even when parsed. An unknown entry is a
    // fault, but the rest of the list still counts.
    if (!parsed || v.size() > 3 || *parsed == Verdict::memory_limit_exceeded || *parsed == Verdict::judge_error) {
      f.add(where, "unknown verdict '" + v + "'");
      continue;
    }
    s.insert(*parsed);
  }
  return s;
}

bool one_of(const std::string& s, std::initializer_list<const char*> set) {
  return std::any_of(set.begin(), set.end(), [&](const char* x) { return s == x; });
}

// The rule keys of one map: true when it sets a verdict, time-limit, score or message rule. A
// top-level map's `language` and `entrypoint` go to the submission.
bool rule_keys(const YAML::Node& map, Rule& r, bool top, Program* s, Faults& f) {
  // Tells read_rules() whether the map holds a rule worth keeping; a map with `language` alone
  // does not.
  bool any = false;
  for (const auto& kv : map) {
    const std::string k = kv.first.as<std::string>();
    const std::string where = at(kv.first);
    if (k == "permitted") {
      r.permitted = verdict_set(kv.second, where, f);
      any = true;
    } else if (k == "required") {
      r.required = verdict_set(kv.second, where, f);
      any = true;
    } else if (k == "use_for_time_limit") {
      r.use = kv.second.as<std::string>();
      if (!one_of(r.use, {"false", "lower", "upper"})) f.add(where, "use_for_time_limit is false, lower or upper");
      any = true;
    } else if (k == "score") {
      try {
        if (kv.second.IsSequence() && kv.second.size() == 2) {
          r.score = std::pair{kv.second[0].as<double>(), kv.second[1].as<double>()};
        } else {
          const double v = kv.second.as<double>();
          // A single number is a range with equal ends: 42 becomes {42, 42}.
          r.score = std::pair{v, v};
        }
        // Set only after the conversions, so a score that is not a number leaves no rule behind.
        any = true;
      } catch (const YAML::Exception&) {
        f.add(where, "score is a number or [lo, hi]");
      }
    } else if (k == "message") {
      // A message that is no scalar becomes empty, and check_rules() skips an empty message.
      r.message = kv.second.IsScalar() ? kv.second.as<std::string>() : "";
      any = true;
    } else if (top && one_of(k, {"language", "entrypoint", "authors", "model_solution"})) {
      // `s` is null for the map of a test glob. `authors` and `model_solution` are known keys, so
      // they are no fault, but nothing is kept of them.
      if (s && k == "language") s->language = kv.second.as<std::string>();
      if (s && k == "entrypoint") s->entrypoint = kv.second.as<std::string>();
    } else if (!top || !(k.starts_with("sample") || k.starts_with("secret"))) {
      f.add(where, "unknown key '" + k + "'");
    }
  }
  return any;
}

}  // namespace

// The pointers point into p.rules and hold only while that submission's list is unchanged.
// read_rules() must have run before: it makes an entry for each submission, even an empty one, and
// at() throws without it.
std::vector<const Rule*> rules_for(const Package& p, const Program& s, const Case& c) {
  std::vector<const Rule*> out;
  for (const Rule& r : p.rules.at(s.rel))
    if (r.test_glob.empty() || glob_matches(r.test_glob, c.name)) out.push_back(&r);
  return out;
}

std::optional<Rule> format_folder_rule(Format format, const std::string& folder) {
  using V = Verdict;
  Rule r;
  r.origin = "its folder " + folder + "/";
  // For 2025-09 all folders come from the folder_rule() table. For the draft only rejected/ and
  // brute_force/ do, and for the legacy formats these two have no rule. An empty result means that
  // the format says nothing about the folder.
  if (format == Format::v2025_09 || folder == "rejected" || folder == "brute_force") {
    const FolderRule* d = folder_rule(folder);
    if (!d || format == Format::legacy || format == Format::legacy_icpc) return std::nullopt;
    r.permitted = d->permitted;
    if (!d->required.empty()) r.required = d->required;
    if (format == Format::draft) r.use = "false";  // the draft bounds the limit by accepted/ and time_limit_exceeded/ alone
    return r;
  }
  // Legacy and the draft: accepted, wrong_answer (accepted elsewhere), time_limit_exceeded (may
  // also be wrong), run_time_error (anything else too), partially_accepted (scoring: every case
  // accepted, the score below the most); the limit is bounded by accepted/ from below and by
  // time_limit_exceeded/ from above, by nothing else.
  if (folder == "accepted") {
    r.permitted = VerdictSet{V::accepted};
    r.use = "lower";
  } else if (folder == "wrong_answer") {
    // The two sets work together: such a submission may pass any number of cases, but at least one
    // case must come out as WA.
    r.permitted = VerdictSet{V::accepted, V::wrong_answer};
    r.required = VerdictSet{V::wrong_answer};
    r.use = "false";
  } else if (folder == "time_limit_exceeded") {
    r.permitted = VerdictSet{V::accepted, V::wrong_answer, V::time_limit_exceeded};
    r.required = VerdictSet{V::time_limit_exceeded};
    r.use = "upper";
  } else if (folder == "run_time_error") {
    r.permitted = VerdictSet{V::accepted, V::wrong_answer, V::time_limit_exceeded, V::run_time_error};
    r.required = VerdictSet{V::run_time_error};
    r.use = "false";
  } else if (folder == "partially_accepted" && format != Format::legacy_icpc) {
    r.permitted = VerdictSet{V::accepted};
    r.use = "false";
  } else {
    return std::nullopt;
  }
  return r;
}

// Builds each submission's list: the folder's rule first, then those of submissions.yaml in file
// order. It needs the submissions and the test cases read already, and it may set a submission's
// language and entrypoint, so it must come before these are used.
void read_rules(Package& p, Faults& f) {
  const fs::path file = p.root / kRulesFile;
  const bool legacy = p.format == Format::legacy || p.format == Format::legacy_icpc;
  // Stays null for legacy, for a file that is missing and for one that does not parse; the folder
  // rules then stand alone.
  YAML::Node y;
  if (fs::exists(file) && legacy) {
    f.add(kRulesFile, "a 2023-07-draft and 2025-09 file: the legacy format judges by the folders alone (not read)");
  } else if (fs::exists(file)) {
    try {
      y = YAML::LoadFile(file.string());
    } catch (const YAML::Exception& e) {
      f.add(std::string(kRulesFile) + ":" + std::to_string(e.mark.line + 1), "not YAML: " + e.msg);
    }
    if (!y.IsNull() && !y.IsMap()) {
      f.add(kRulesFile, "not a map of globs");
      y = YAML::Node();
    }
  }
  std::set<std::string> folders;
  for (Program& s : p.submissions) {
    folders.insert(s.folder);
    // The globs are matched against the path below submissions/, extension included, as in
    // "accepted/sol.py".
    const std::string path = s.folder + "/" + s.entry.filename().string();
    std::vector<Rule> rules;
    bool replaced = false, matched = false;
    if (y.IsMap())
      for (const auto& kv : y) {
        const std::string glob = kv.first.as<std::string>();
        if (glob == s.folder) replaced = true;
        if (!glob_matches(glob, path)) continue;
        matched = true;
        if (!kv.second.IsMap()) {
          f.add(at(kv.first), "the rules of '" + glob + "' are not a map");
          continue;
        }
        // The map gives one rule for all cases, with an empty test_glob, and below it one more for
        // each sample or secret key.
        Rule top;
        top.origin = at(kv.first);
        if (rule_keys(kv.second, top, true, &s, f)) rules.push_back(top);
        for (const auto& t : kv.second) {
          const std::string k = t.first.as<std::string>();
          if (!(k.starts_with("sample") || k.starts_with("secret"))) continue;
          Rule r;
          r.test_glob = k;
          r.origin = at(t.first);
          if (!t.second.IsMap()) {
            f.add(r.origin, "the rules of '" + k + "' are not a map");
            continue;
          }
          if (rule_keys(t.second, r, false, nullptr, f)) rules.push_back(r);
          // A glob without cases is a note, not a fault.
          if (std::none_of(p.cases.begin(), p.cases.end(), [&](const Case& c) { return glob_matches(k, c.name); }))
            f.note(r.origin + ": " + k + " matches no test case");
        }
      }
    const std::optional<Rule> d = format_folder_rule(p.format, s.folder);
    if (d && !replaced) rules.insert(rules.begin(), *d);
    // A folder that the format does not know is fine as long as some glob of the file matches the
    // submission.
    if (!d && !matched)
      f.add(s.rel, fmt::format("the folder {}/ has no rules of its own in {}{}", s.folder, format_name(p.format),
                               legacy ? "" : " and submissions.yaml gives none"));
    p.rules[s.rel] = std::move(rules);
  }
  if (folders.contains("partially_accepted") && !p.scoring && (legacy || p.format == Format::draft))
    f.add("submissions/partially_accepted", "partially accepted submissions belong to a scoring problem");
}

void check_rules(const Package& p, Faults& f, std::ostream& out) {
  // With nothing judged, not even the heading is printed.
  if (p.judged.empty()) return;
  // The verdicts are worked out from the runs with this one limit, so the same `tl` must go to
  // each code() call below.
  const double tl = effective_limit(p);
  out << fmt::format("judged: {} submissions on {} tests, time limit {} (CPU, {}), memory {} MiB, stack {} MiB\n",
                     p.judged.size(), p.cases.size(), seconds_text(tl), p.time_limit ? "from " + p.time_limit_from : "inferred",
                     p.memory_mib, p.policy().stack_mib);
  std::size_t width = 0;
  for (const Program* s : p.judged) width = std::max(width, s->rel.size());
  // Takes the parsed value without a test, so both uses below first rule out "JE".
  const auto set_of = [](const std::string& c) { return *parse_verdict(c); };
  for (std::size_t k = 0; k < p.judged.size(); ++k) {
    const Program& s = *p.judged[k];
    std::map<std::string, int> counts;
    double slowest = 0;
    // The submission's line ends in "ok" or "FAILED" by whether this count has grown, so nothing
    // else may add faults in the meantime.
    const std::size_t before = f.count();
    for (std::size_t i = 0; i < p.cases.size(); ++i) {
      // results is indexed by the position in p.judged, then by the position in p.cases; both
      // orders must be those of the runs.
      const Run& r = p.results[k][i];
      counts[code(r, tl)]++;
      slowest = std::max(slowest, r.cpu_seconds);
      // A judge error is the output validator's failure, said once for it (package_check.cpp),
      // and no verdict of the submission's.
    }
    for (const Rule& rule : p.rules.at(s.rel)) {
      // The cases the rule covers, by the same test as in rules_for().
      std::vector<std::size_t> in;
      for (std::size_t i = 0; i < p.cases.size(); ++i)
        if (rule.test_glob.empty() || glob_matches(rule.test_glob, p.cases[i].name)) in.push_back(i);
      const std::string scope = rule.test_glob.empty() ? "" : " on " + rule.test_glob;
      if (rule.permitted) {
        std::size_t bad = 0, first = 0;
        for (std::size_t i : in) {
          const std::string c = code(p.results[k][i], tl);
          // `bad` is raised only for a verdict not permitted, and `first` is set when it was still
          // 0. Three TLE cases under accepted/ thus give one fault, naming the first case and "(3
          // tests in all)".
          if (c != "JE" && !rule.permitted->contains(set_of(c)) && bad++ == 0) first = i;
        }
        if (bad > 0) {
          const Run& r = p.results[k][first];
          f.add(s.rel, fmt::format("{} on {}{}: {} permits only {}{}", code(r, tl), p.cases[first].name,
                                   r.detail.empty() ? "" : " (" + r.detail + ")", rule.origin + scope,
                                   rule.permitted->codes(), bad > 1 ? fmt::format(" ({} tests in all)", bad) : ""));
        }
      }
      // A rule that covers no case cannot fail here, and neither can one with an empty set.
      if (rule.required && !rule.required->empty() && !in.empty() &&
          std::none_of(in.begin(), in.end(), [&](std::size_t i) {
            const std::string c = code(p.results[k][i], tl);
            return c != "JE" && rule.required->contains(set_of(c));
          })) {
        std::map<std::string, int> got;
        // Sorted by code, so the fault reads like "got AC 10, WA 2".
        for (std::size_t i : in) got[code(p.results[k][i], tl)]++;
        std::string seen;
        for (const auto& [v, n] : got) seen += (seen.empty() ? "" : ", ") + fmt::format("{} {}", v, n);
        f.add(s.rel, fmt::format("no test{} is {} as {} requires (got {})", scope, rule.required->codes(), rule.origin, seen));
      }
      // One covered case whose judge message contains the text is enough; it is a plain substring
      // search, upper and lower case told apart.
      if (!rule.message.empty() && std::none_of(in.begin(), in.end(), [&](std::size_t i) {
            return p.results[k][i].judge_message.find(rule.message) != std::string::npos;
          }))
        f.add(s.rel, fmt::format("no judge message{} holds \"{}\" as {} requires", scope, rule.message, rule.origin));
    }
    std::string tally;
    // Printed in this fixed order, not the map's, and only for the codes that came up.
    for (const char* v : {"AC", "WA", "TLE", "RTE", "JE"})
      if (counts.contains(v)) tally += fmt::format("{} {:<4}", v, counts[v]);
    out << fmt::format("  {:<{}}  {:<28} slowest {:.3f} s  {}\n", s.rel, width, tally, slowest,
                       f.count() == before ? "ok" : "FAILED");
  }
}

}  // namespace package
}  // namespace jury
