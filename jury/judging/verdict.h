// The one verdict vocabulary of the jury tools: the verdicts a run gets, their names and short
// codes, sets of them (what a definition expects of a program on a group), and the rules of a
// problem package's submission folders, which the export writes and the package check reads.
//
// A set of expected verdicts is either {accepted} ("every test accepted") or a set of failing
// verdicts S ("every test accepted or in S, at least one test in S"), the meaning of the package
// format's permitted and required lists. A memory limit exceeded counts as a run-time error
// wherever verdicts are compared with such rules (the package format knows no MLE).
// Tested by judging_test.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace jury {

enum class Verdict : std::uint8_t {
  accepted,
  wrong_answer,
  time_limit_exceeded,
  memory_limit_exceeded,
  run_time_error,
  judge_error,  // the output validator failed: the run says nothing about the program
};
inline constexpr std::array kVerdicts{Verdict::accepted,       Verdict::wrong_answer,     Verdict::time_limit_exceeded,
                                      Verdict::memory_limit_exceeded, Verdict::run_time_error, Verdict::judge_error};

std::string_view verdict_name(Verdict v);  // "accepted", "wrong_answer", ..., "judge_error"
std::string_view verdict_code(Verdict v);  // "AC", "WA", "TLE", "MLE", "RTE", "JE"
// By name or by code; nothing for anything else.
std::optional<Verdict> parse_verdict(std::string_view text);
// What the package's folders and rules see: a memory limit exceeded is a run-time error.
Verdict folded(Verdict v);
// For the worst verdict of a group: AC < WA < TLE < MLE < RTE < JE.
int severity(Verdict v);

class VerdictSet {
 public:
  constexpr VerdictSet() = default;
  constexpr VerdictSet(std::initializer_list<Verdict> vs) {
    for (Verdict v : vs) insert(v);
  }
  constexpr void insert(Verdict v) { bits_ |= bit(v); }
  constexpr bool contains(Verdict v) const { return (bits_ & bit(v)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr bool operator==(const VerdictSet&) const = default;
  constexpr VerdictSet operator|(VerdictSet o) const { return from_bits(bits_ | o.bits_); }
  std::size_t size() const;
  // Exactly {accepted}.
  bool only_accepted() const { return *this == VerdictSet{Verdict::accepted}; }
  // The set with memory limit exceeded folded into run-time error.
  VerdictSet folded() const;
  // "[WA, TLE]" (codes, in the vocabulary's order); names(): "wrong_answer or time_limit_exceeded".
  std::string codes() const;
  std::string names() const;
  template <class F>
  void each(F f) const {
    for (Verdict v : kVerdicts)
      if (contains(v)) f(v);
  }

 private:
  static constexpr std::uint8_t bit(Verdict v) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(v)); }
  static constexpr VerdictSet from_bits(std::uint8_t b) {
    VerdictSet s;
    s.bits_ = b;
    return s;
  }
  std::uint8_t bits_ = 0;
};

// Whether the verdicts of one group's runs fit what is expected (compared folded): nothing when
// they do; otherwise the first run whose verdict is not permitted, or, when every one is but
// none shows a required verdict, `none_required`.
struct Unmet {
  bool none_required = false;
  std::size_t index = 0;  // the run that is not permitted
};
std::optional<Unmet> unmet(VerdictSet expected, std::span<const Verdict> verdicts);

// A submission folder's own rule (package format 2025-09): every test's verdict is permitted,
// at least one is required (an empty set: no requirement).
struct FolderRule {
  std::string_view folder;
  VerdictSet permitted, required;
};
std::span<const FolderRule> folder_rules();  // accepted, rejected, wrong_answer, time_limit_exceeded, ...
const FolderRule* folder_rule(std::string_view folder);

// The package rule of an expected set: {accepted} permits AC only; a failing set S permits AC and
// S and requires S.
FolderRule rule_of(VerdictSet expected);

}  // namespace jury
