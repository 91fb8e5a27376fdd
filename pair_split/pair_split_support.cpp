/*
 * Turns cases into program input and program output back into one string per case, and computes
 * the expected answers in-process. Three routes lead to a total: sorting differences, enumerating
 * subsets, and a two-row table. The first two work in 128 bits and give the true minimum, while
 * the table reproduces 64-bit wrapping and so can differ from them. The random builders draw from
 * the caller's engine, so the order of calls decides which cases a seed yields.
 */
#include "pair_split_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <sstream>

#include "testing.h"

namespace pair_split {

std::string input_of(std::span<const Case> cases) {
  std::ostringstream s;
  s << cases.size() << '\n';
  auto list = [&s](const std::vector<i64>& v) {
    for (std::size_t k = 0; k < v.size(); ++k) s << (k ? " " : "") << v[k];
    s << '\n';
  };
  for (const Case& c : cases) {
    s << c.n() << '\n';
    list(c.first);
    list(c.second);
  }
  return s.str();
}

std::vector<std::string> answers(std::string_view program, std::span<const Case> cases) {
  const ck::RunResult r = ck::testing::run_program(program, input_of(cases));
  EXPECT_TRUE(r.status.success()) << program << ": " << r.status.describe() << " " << r.err;
  std::vector<std::string> lines;
  std::istringstream s(r.out);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  EXPECT_EQ(lines.size(), cases.size()) << program;
  // A wrong line count is only recorded as a failure; resizing lets callers index the result by
  // case regardless, with missing answers left empty.
  lines.resize(cases.size());
  return lines;
}

__int128 oracle(const Case& c) {
  std::vector<__int128> diff;
  __int128 total = 0;
  for (std::size_t k = 0; k < c.first.size(); ++k) {
    // Start with every item paying its second cost, then add the n smallest differences to switch
    // those items over. For first {1, 5} and second {4, 2}: 6 + (-3) = 3.
    total += c.second[k];
    diff.push_back(static_cast<__int128>(c.first[k]) - c.second[k]);
  }
  std::sort(diff.begin(), diff.end());
  for (i64 k = 0; k < c.n(); ++k) total += diff[k];
  return total;
}

__int128 brute_force(const Case& c) {
  const i64 items = 2 * c.n();
  __int128 best = std::numeric_limits<__int128>::max();
  // Bit k set means item k pays its first cost. The 32-bit shift limits this to n <= 15.
  for (std::uint32_t set = 0; set < (1u << items); ++set) {
    if (std::popcount(set) != c.n()) continue;
    __int128 total = 0;
    for (i64 k = 0; k < items; ++k) total += (set >> k & 1) ? c.first[k] : c.second[k];
    best = std::min(best, total);
  }
  return best;
}

i64 plain_loop(const Case& c) {
  constexpr i64 fill = 0x3F3F3F3F3F3F3F3F;
  const i64 n = c.n();
  auto add = [](i64 x, i64 y) { return static_cast<i64>(static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y)); };
  // The pass for j = n writes next[n + 1], hence n + 2 entries; that last one is never copied into
  // cur.
  std::vector<i64> cur(n + 2, fill), next(n + 2, fill);
  cur[0] = 0;
  for (i64 i = 0; i < 2 * n; ++i) {
    for (i64 j = 0; j <= n; ++j) {
      // The fill competes as an ordinary value: with all costs 3e18 and n = 1, the sum 6e18
      // exceeds it and the fill is returned.
      next[j] = std::min(next[j], add(cur[j], c.second[i]));
      next[j + 1] = std::min(next[j + 1], add(cur[j], c.first[i]));
    }
    std::copy(next.begin(), next.begin() + n + 1, cur.begin());
    std::fill(next.begin(), next.begin() + n + 1, fill);
  }
  return cur[n];
}

std::string to_string(__int128 v) {
  if (v == 0) return "0";
  const bool negative = v < 0;
  std::string s;
  while (v != 0) {
    const int digit = static_cast<int>(v % 10);
    // Digits are negated one by one because negating v itself would overflow for the lowest
    // 128-bit value.
    s.push_back(static_cast<char>('0' + (negative ? -digit : digit)));
    v /= 10;
  }
  if (negative) s.push_back('-');
  return {s.rbegin(), s.rend()};
}

// For example, 4000000000 becomes 4000000000 - 2^32 = -294967296.
std::int32_t wrap32(__int128 v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned __int128>(v))); }

Case random_case(std::mt19937_64& gen, i64 n, i64 lo, i64 hi) {
  std::uniform_int_distribution<i64> cost(lo, hi);
  Case c;
  for (i64 k = 0; k < 2 * n; ++k) c.first.push_back(cost(gen));
  for (i64 k = 0; k < 2 * n; ++k) c.second.push_back(cost(gen));
  return c;
}

Case wild_case(std::mt19937_64& gen, i64 n) {
  constexpr i64 fill = 0x3F3F3F3F3F3F3F3F;
  constexpr i64 top = std::numeric_limits<i64>::max(), bottom = std::numeric_limits<i64>::min();
  auto near = [&gen](i64 centre, i64 spread) {
    // Unsigned addition lets an offset past either end of the range wrap to the opposite end
    // instead of overflowing.
    return static_cast<i64>(static_cast<std::uint64_t>(centre) +
                            static_cast<std::uint64_t>(std::uniform_int_distribution<i64>(-spread, spread)(gen)));
  };
  auto value = [&]() -> i64 {
    switch (gen() % 6) {
      case 0: return near(0, 10);
      case 1: return near(0, 2'000'000'000);
      case 2: return static_cast<i64>(gen());
      case 3: return near(fill, 1000);
      case 4: return near(gen() % 2 ? top : bottom, 1000);
      default: return near(3'000'000'000'000'000'000, 1'000'000'000'000'000'000);
    }
  };
  Case c;
  for (i64 k = 0; k < 2 * n; ++k) c.first.push_back(value());
  for (i64 k = 0; k < 2 * n; ++k) c.second.push_back(value());
  return c;
}

}  // namespace pair_split
