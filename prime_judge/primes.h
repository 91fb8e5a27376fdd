// The primes a hidden number may be: every prime from 2 to 1,000,000, from one sieve built on
// first use (thread-safe), and a reproducible uniform draw of one of them from a seed.
// Tested by hidden_test.
#pragma once

#include <cstdint>
#include <span>

namespace prime_judge {

inline constexpr std::uint32_t kMaxHidden = 1'000'000;
inline constexpr std::uint32_t kPrimeCount = 78'498;  // primes up to kMaxHidden

// All primes up to kMaxHidden, ascending.
std::span<const std::uint32_t> primes();
bool is_prime(std::uint64_t v);  // false above kMaxHidden

// A prime drawn uniformly from primes(): the same seed gives the same prime on every platform
// (SplitMix64 and a rejection draw, no library distribution whose output may differ).
std::uint32_t prime_from_seed(std::uint64_t seed);

}  // namespace prime_judge
