/*
 * Sieves once into a shared Table that answers in two ways: a flag per number, which is_prime()
 * looks up, and an ascending list, which primes() exposes and prime_from_seed() indexes with a
 * random draw.
 */
#include "primes.h"

#include <vector>

namespace prime_judge {
namespace {

struct Table {
  std::vector<bool> composite;
  std::vector<std::uint32_t> list;
  Table() : composite(kMaxHidden + 1, false) {
    composite[0] = composite[1] = true;
    // Multiples below i * i have a smaller prime factor and are already marked, so i can stop at
    // 1,000.
    for (std::uint32_t i = 2; i * i <= kMaxHidden; ++i)
      if (!composite[i])
        for (std::uint32_t j = i * i; j <= kMaxHidden; j += i) composite[j] = true;
    list.reserve(kPrimeCount);
    for (std::uint32_t i = 2; i <= kMaxHidden; ++i)
      if (!composite[i]) list.push_back(i);
  }
};

const Table& table() {
  static const Table t;
  return t;
}

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

std::span<const std::uint32_t> primes() { return table().list; }

// The range check must come first, as it keeps v inside the table.
bool is_prime(std::uint64_t v) { return v <= kMaxHidden && !table().composite[v]; }

std::uint32_t prime_from_seed(std::uint64_t seed) {
  const auto list = primes();
  const std::uint64_t n = list.size();
  // Largest multiple of n that fits: draws at or above it would favour the low indices.
  const std::uint64_t bound = UINT64_MAX - UINT64_MAX % n;
  std::uint64_t state = seed;
  for (;;) {
    // Advances state, so a rejected draw is followed by a new one.
    const std::uint64_t v = splitmix64(state);
    if (v < bound) return list[v % n];
  }
}

}  // namespace prime_judge
