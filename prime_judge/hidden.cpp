/*
 * Answers residue queries without fixing a prime, by tracking which primes still fit the replies
 * given. ask counts the class through visit, picks the reply that leaves the larger part, then
 * calls visit again to remove the other. live_ decides which primes remain; list_ supplies
 * ascending order but may still hold dropped entries, so searches through it also test alive. The
 * parsers turn a test line into the tie-break and seed that the constructor takes.
 */
#include "hidden.h"

#include <algorithm>
#include <string>

#include "primes.h"

namespace prime_judge {

std::string_view tie_break_name(TieBreak t) {
  switch (t) {
    case TieBreak::zero: return "zero";
    case TieBreak::one: return "one";
    case TieBreak::high: return "high";
    case TieBreak::random: return "random";
  }
  return "?";
}

std::optional<TieBreak> parse_tie_break(std::string_view word) {
  for (TieBreak t : {TieBreak::zero, TieBreak::one, TieBreak::high, TieBreak::random})
    if (word == tie_break_name(t)) return t;
  return std::nullopt;
}

std::optional<AdversaryRule> parse_adaptive_line(std::string_view line) {
  constexpr std::string_view head = "adaptive";
  if (!line.starts_with(head)) return std::nullopt;
  line.remove_prefix(head.size());
  if (line.empty()) return AdversaryRule{};
  if (line == " one") return AdversaryRule{TieBreak::one, 0};
  if (line == " high") return AdversaryRule{TieBreak::high, 0};
  constexpr std::string_view random = " random ";
  if (!line.starts_with(random)) return std::nullopt;
  line.remove_prefix(random.size());
  if (line.empty() || line.size() > 20 || (line[0] == '0' && line.size() > 1)) return std::nullopt;
  std::uint64_t seed = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Dividing instead of multiplying keeps the test itself from wrapping: after
    // 1844674407370955161, a next digit 5 passes and 6 is refused.
    if (seed > (UINT64_MAX - digit) / 10) return std::nullopt;  // above 2^64 - 1
    seed = seed * 10 + digit;
  }
  return AdversaryRule{TieBreak::random, seed};
}

// The extra word is needed for the top of the range: 1,000,000 >> 6 is 15625, one past the last
// index of 15625 words.
Adversary::Adversary(TieBreak tie, std::uint64_t seed) : live_(kMaxHidden / 64 + 1, 0), tie_(tie), coin_state_(seed) {
  const auto all = primes();
  list_.assign(all.begin(), all.end());
  for (std::uint32_t p : list_) live_[p >> 6] |= std::uint64_t{1} << (p & 63);
  alive_ = list_.size();
  kept_.reserve(list_.size());
}

bool Adversary::alive(std::uint64_t p) const { return p <= kMaxHidden && (live_[p >> 6] >> (p & 63) & 1) != 0; }

std::size_t Adversary::visit(std::uint64_t m, std::uint64_t r, Action action) {
  if (r > kMaxHidden) return 0;
  std::size_t n = 0;
  // The early return above keeps this subtraction from wrapping. For m = 300 and r = 7 the walk
  // takes 3334 steps, so it is chosen only while list_ has at least that many entries.
  const std::uint64_t walk = (kMaxHidden - r) / m + 1;
  if (walk <= list_.size()) {
    if (action == Action::keep) kept_.clear();
    for (std::uint64_t v = r; v <= kMaxHidden; v += m) {
      if (!alive(v)) continue;
      ++n;
      if (action == Action::drop) clear(static_cast<std::uint32_t>(v));
      if (action == Action::keep) kept_.push_back(static_cast<std::uint32_t>(v));
    }
    if (action == Action::keep) {
      // Wipe the old set before restoring the survivors; kept_ was filled in ascending order, so
      // list_ stays sorted after the swap.
      for (std::uint32_t p : list_) clear(p);
      for (std::uint32_t p : kept_) live_[p >> 6] |= std::uint64_t{1} << (p & 63);
      list_.swap(kept_);
    }
    return n;
  }
  std::size_t out = 0;
  for (std::uint32_t p : list_) {
    if (!alive(p)) continue;
    const bool in = p % m == r;
    n += in;
    if (action == Action::drop && in) clear(p);
    if (action == Action::keep) {
      if (in) {
        // out never passes the read position, so this overwrites only entries already read.
        list_[out++] = p;
      } else {
        clear(p);
      }
    }
  }
  if (action == Action::keep) list_.resize(out);
  return n;
}

void Adversary::compact_if_sparse() {
  // With 4 live primes, 8 entries are left alone and 9 are compacted.
  if (list_.size() <= 2 * alive_) return;
  std::erase_if(list_, [this](std::uint32_t p) { return !alive(p); });
}

std::uint32_t Adversary::smallest_live() const {
  for (std::uint32_t p : list_)
    if (alive(p)) return p;
  return 0;  // unreachable: the set never empties
}

bool Adversary::settle_tie(std::uint64_t m, std::uint64_t r) {
  switch (tie_) {
    case TieBreak::zero: return false;
    case TieBreak::one: return true;
    case TieBreak::high: return smallest_live() % m != r;  // keep the part without the smallest prime
    case TieBreak::random: {
      // The state advances only on a tie, so a coin depends on the seed and the number of earlier
      // ties.
      std::uint64_t z = (coin_state_ += 0x9E3779B97F4A7C15ULL);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      return ((z ^ (z >> 31)) >> 63) != 0;
    }
  }
  return false;
}

bool Adversary::ask(std::uint64_t m, std::uint64_t r) {
  std::size_t yes;
  if (cached_version_ == version_ && cached_m_ == m && cached_r_ == r) {
    yes = cached_count_;
  } else {
    yes = visit(m, r, Action::count);
  }
  // With 5 live and 2 in the class the reply is false and 2 go; the part kept is never empty.
  const bool reply = yes == alive_ - yes ? settle_tie(m, r) : yes > alive_ - yes;
  const std::size_t removed = reply ? alive_ - yes : yes;
  if (removed > 0) {
    visit(m, r, reply ? Action::keep : Action::drop);
    alive_ -= removed;
    compact_if_sparse();
    ++version_;
  }
  cached_version_ = version_;
  cached_m_ = m;
  cached_r_ = r;
  // The class now holds the whole set or none of it, so an immediate repeat gets the same reply
  // without a visit.
  cached_count_ = reply ? alive_ : 0;
  return reply;
}

std::optional<std::uint32_t> Adversary::name(std::optional<std::uint64_t> answer) const {
  if (!answer) {
    if (alive_ != 1) return std::nullopt;
  } else if (alive_ == 1 && alive(*answer)) {
    return static_cast<std::uint32_t>(*answer);
  }
  for (std::uint32_t p : list_)
    if (alive(p) && (!answer || p != *answer)) return p;
  return std::nullopt;  // unreachable: the set never empties
}

}  // namespace prime_judge
