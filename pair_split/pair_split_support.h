// Test helpers for the pair-split programs: test cases and their input text, an oracle, a
// brute force that checks the oracle, a model of the table program's plain loop, and running
// a program on a file of cases.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pair_split {

using i64 = std::int64_t;

// The four programs, for tables of expectations.
inline constexpr std::string_view kTable = "pair_split_table";
inline constexpr std::string_view kSorted = "pair_split_sorted";
inline constexpr std::string_view kSearch = "pair_split_search";
inline constexpr std::string_view kCoin = "pair_split_coin_search";
inline constexpr std::string_view kPrograms[] = {kTable, kSorted, kSearch, kCoin};

// One test case: 2n items, item k paying first[k] or second[k].
struct Case {
  std::vector<i64> first, second;
  i64 n() const { return static_cast<i64>(first.size() / 2); }
};

// The input text of a file holding these cases, one list per line.
std::string input_of(std::span<const Case> cases);
// Each case's answer from the program's output; fails the calling test when the run did
// not exit with status 0 or printed another number of lines.
std::vector<std::string> answers(std::string_view program, std::span<const Case> cases);

// The least total by the sorted-difference identity, exact for any 64-bit costs.
__int128 oracle(const Case& c);
// The least total over every choice of n items (small n only).
__int128 brute_force(const Case& c);
// The table program's plain loop, with two rows, the fill value and wrapping additions.
i64 plain_loop(const Case& c);

std::string to_string(__int128 v);
// v reduced modulo 2^32 into the signed 32-bit range.
std::int32_t wrap32(__int128 v);

// Random costs: uniform in lo..hi.
Case random_case(std::mt19937_64& gen, i64 n, i64 lo, i64 hi);
// Random costs of any sign and size: small, large, near the fill value and near the ends
// of the 64-bit range, mixed.
Case wild_case(std::mt19937_64& gen, i64 n);

}  // namespace pair_split
