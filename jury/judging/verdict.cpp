/*
 * Gives verdicts their texts and decides whether a program's verdicts meet its declared ones. One
 * table, indexed by the verdict's numeric value, serves both printing and parsing. For the check,
 * unmet has rule_of turn the expected set into permitted and required verdicts, then walks the
 * actual ones. Both sides are folded first, so a memory limit exceeded counts as a run-time error.
 * The folder table states rules of the same form by folder name.
 */
#include "judging/verdict.h"

#include <algorithm>

namespace jury {

namespace {

struct Word {
  Verdict verdict;
  std::string_view name, code;
};
// The rows must stand in the order of the enum's values, because word() uses the value as an
// index. A missing row would still compile and leave empty texts.
constexpr std::array<Word, kVerdicts.size()> kWords{{
    {Verdict::accepted, "accepted", "AC"},
    {Verdict::wrong_answer, "wrong_answer", "WA"},
    {Verdict::time_limit_exceeded, "time_limit_exceeded", "TLE"},
    {Verdict::memory_limit_exceeded, "memory_limit_exceeded", "MLE"},
    {Verdict::run_time_error, "run_time_error", "RTE"},
    {Verdict::judge_error, "judge_error", "JE"},
}};

const Word& word(Verdict v) { return kWords[static_cast<std::size_t>(v)]; }

}  // namespace

std::string_view verdict_name(Verdict v) { return word(v).name; }
std::string_view verdict_code(Verdict v) { return word(v).code; }

// The match is exact, case included: "AC" and "accepted" parse, "ac" does not.
std::optional<Verdict> parse_verdict(std::string_view text) {
  for (const Word& w : kWords)
    if (text == w.name || text == w.code) return w.verdict;
  return std::nullopt;
}

Verdict folded(Verdict v) { return v == Verdict::memory_limit_exceeded ? Verdict::run_time_error : v; }

// Follows the enum's numeric values, so reordering them changes severities as well as the table
// above.
int severity(Verdict v) { return static_cast<int>(v); }

std::size_t VerdictSet::size() const {
  std::size_t n = 0;
  each([&](Verdict) { ++n; });
  return n;
}

VerdictSet VerdictSet::folded() const {
  VerdictSet s;
  // Both failures merge: a set of MLE and RTE becomes RTE alone.
  each([&](Verdict v) { s.insert(jury::folded(v)); });
  return s;
}

std::string VerdictSet::codes() const {
  std::string s = "[";
  // The opening bracket is already one character, hence the test against 1. An empty set gives
  // "[]".
  each([&](Verdict v) { s += (s.size() > 1 ? ", " : "") + std::string(verdict_code(v)); });
  return s + "]";
}

std::string VerdictSet::names() const {
  std::string s;
  each([&](Verdict v) { s += (s.empty() ? "" : " or ") + std::string(verdict_name(v)); });
  return s;
}

// A verdict that is not permitted is reported at once with its index, before a missing required
// one. Expecting WA, the verdicts AC, TLE give index 1; AC, AC lack the required WA, and the 0
// returned then points at no particular run.
std::optional<Unmet> unmet(VerdictSet expected, std::span<const Verdict> verdicts) {
  const FolderRule rule = rule_of(expected);
  bool shown = rule.required.empty();
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    const Verdict v = folded(verdicts[i]);
    if (!rule.permitted.contains(v)) return Unmet{false, i};
    shown = shown || rule.required.contains(v);
  }
  if (!shown) return Unmet{true, 0};
  return std::nullopt;
}

std::span<const FolderRule> folder_rules() {
  using V = Verdict;
  // Static, so the returned span and the pointers from folder_rule stay valid after the call.
  static const std::array<FolderRule, 6> rules{{
      {"accepted", {V::accepted}, {}},
      {"rejected", {V::accepted, V::wrong_answer, V::time_limit_exceeded, V::run_time_error},
       {V::wrong_answer, V::time_limit_exceeded, V::run_time_error}},
      {"wrong_answer", {V::accepted, V::wrong_answer}, {V::wrong_answer}},
      {"time_limit_exceeded", {V::accepted, V::time_limit_exceeded}, {V::time_limit_exceeded}},
      {"run_time_error", {V::accepted, V::run_time_error}, {V::run_time_error}},
      {"brute_force", {V::accepted, V::run_time_error, V::time_limit_exceeded},
       {V::run_time_error, V::time_limit_exceeded}},
  }};
  return rules;
}

const FolderRule* folder_rule(std::string_view folder) {
  const auto rules = folder_rules();
  const auto it = std::find_if(rules.begin(), rules.end(), [&](const FolderRule& r) { return r.folder == folder; });
  return it == rules.end() ? nullptr : &*it;
}

FolderRule rule_of(VerdictSet expected) {
  const VerdictSet s = expected.folded();
  // An empty set is treated like accepted alone: nothing further is required.
  if (s.only_accepted() || s.empty()) return {"", {Verdict::accepted}, {}};
  // Accepted is permitted beside the expected failures, since a program may pass some tests.
  // Expecting MLE permits AC and RTE and requires RTE.
  return {"", s | VerdictSet{Verdict::accepted}, s};
}

}  // namespace jury
