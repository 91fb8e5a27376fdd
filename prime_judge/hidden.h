// How the judge holds the hidden number: a strategy asked for every reply and, at the end,
// for the number it names.
//
//   FixedPrime  one prime x, chosen before the dialogue: the reply to (m, r) is x mod m == r.
//   Adversary   no number is chosen: it keeps the set of primes up to 1,000,000 that agree with
//               every reply so far and answers each query so that the larger part survives.
//               A tie (both parts equally large, as when two primes are left and a query
//               tells them apart) is settled by the adversary's tie-break: zero answers 0 (the
//               first and default one), one answers 1, high keeps the part whose smallest
//               prime is the larger (the part without the smallest live prime), random flips a
//               coin drawn from its seed (SplitMix64, the same on every platform). An answer is
//               right only when it is the one prime left; otherwise the adversary names another
//               prime that fits every reply, which shows that the replies did not force the
//               answer.
//
// Adversary cost per query: counting the primes of the class r mod m either walks r, r + m,
// r + 2m, ... over a bitset of the live primes (1,000,000 / m steps) or scans the list of live
// primes (|set| steps), whichever is shorter; the same walk or scan removes the losing part.
// The list keeps removed primes until they outnumber the live ones, then it is compacted.
// Tested by hidden_test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace prime_judge {

class Hidden {
 public:
  virtual ~Hidden() = default;
  // The reply to "x mod m == r?" (m >= 2, r < m), committing to it.
  virtual bool ask(std::uint64_t m, std::uint64_t r) = 0;
  // The hidden number as the judge names it at the end, given the program's answer (none when
  // the program gave no answer). The answer is right exactly when this equals it.
  virtual std::optional<std::uint32_t> name(std::optional<std::uint64_t> answer) const = 0;
  // Whether p agrees with every reply so far.
  virtual bool fits(std::uint64_t p) const = 0;
  // How many primes still fit every reply; nullopt for a number fixed in advance.
  virtual std::optional<std::size_t> candidates() const { return std::nullopt; }
};

class FixedPrime final : public Hidden {
 public:
  explicit FixedPrime(std::uint32_t x) : x_(x) {}
  bool ask(std::uint64_t m, std::uint64_t r) override { return x_ % m == r; }
  std::optional<std::uint32_t> name(std::optional<std::uint64_t>) const override { return x_; }
  bool fits(std::uint64_t p) const override { return p == x_; }

 private:
  std::uint32_t x_;
};

enum class TieBreak { zero, one, high, random };
std::string_view tie_break_name(TieBreak t);  // "zero", "one", "high", "random"
std::optional<TieBreak> parse_tie_break(std::string_view word);

// The adversary a test file asks for: its line (without the line feed) is "adaptive",
// "adaptive one", "adaptive high" or "adaptive random S", single spaces, S a decimal 64-bit
// seed without leading zeros. Anything else, a fixed prime included, gives nullopt.
struct AdversaryRule {
  TieBreak tie = TieBreak::zero;
  std::uint64_t seed = 0;  // random only
};
std::optional<AdversaryRule> parse_adaptive_line(std::string_view line);

class Adversary final : public Hidden {
 public:
  explicit Adversary(TieBreak tie = TieBreak::zero, std::uint64_t seed = 0);
  explicit Adversary(const AdversaryRule& rule) : Adversary(rule.tie, rule.seed) {}
  bool ask(std::uint64_t m, std::uint64_t r) override;
  // The one prime left when the answer is it; otherwise the smallest live prime other than the
  // answer; with no answer, the prime left if only one is, else none.
  std::optional<std::uint32_t> name(std::optional<std::uint64_t> answer) const override;
  std::optional<std::size_t> candidates() const override { return alive_; }
  bool fits(std::uint64_t p) const override { return alive(p); }

 private:
  enum class Action { count, drop, keep };
  // Counts, removes (drop) or keeps only (keep) the live primes p with p mod m == r.
  std::size_t visit(std::uint64_t m, std::uint64_t r, Action action);
  void clear(std::uint32_t p) { live_[p >> 6] &= ~(std::uint64_t{1} << (p & 63)); }
  void compact_if_sparse();
  bool alive(std::uint64_t p) const;
  std::uint32_t smallest_live() const;
  bool settle_tie(std::uint64_t m, std::uint64_t r);  // the reply to a query whose parts are equal

  std::vector<std::uint64_t> live_;  // bit p set while p fits every reply
  std::vector<std::uint32_t> list_;  // the live primes, ascending, plus removed ones not yet compacted
  std::vector<std::uint32_t> kept_;  // scratch for Action::keep
  std::size_t alive_ = 0;
  TieBreak tie_;
  std::uint64_t coin_state_;  // SplitMix64 state of the random tie-break
  // The count of the last class asked while the set did not change since (repeated queries).
  std::uint64_t version_ = 0, cached_version_ = UINT64_MAX, cached_m_ = 0, cached_r_ = 0;
  std::size_t cached_count_ = 0;
};

}  // namespace prime_judge
