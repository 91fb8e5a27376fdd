#include "matrix/set_cover.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace jury {
namespace {

constexpr double kExactSteps = 5e7;

Cover greedy(std::span<const std::vector<std::size_t>> sets, std::vector<bool> need) {
  Cover c;
  for (;;) {
    std::size_t best = sets.size(), best_gain = 0;
    for (std::size_t i = 0; i < sets.size(); ++i) {
      std::size_t gain = 0;
      for (std::size_t e : sets[i]) gain += need[e] ? 1 : 0;
      if (gain > best_gain) best = i, best_gain = gain;
    }
    if (best == sets.size()) break;
    c.chosen.push_back(best);
    for (std::size_t e : sets[best]) need[e] = false;
  }
  std::sort(c.chosen.begin(), c.chosen.end());
  return c;
}

}  // namespace

Cover min_cover(std::span<const std::vector<std::size_t>> sets, std::size_t elements) {
  std::vector<bool> need(elements, false);
  for (const auto& s : sets)
    for (std::size_t e : s) need[e] = true;  // only elements some set covers are needed
  std::vector<std::size_t> index(elements, 0);  // element -> bit among the needed ones
  std::size_t bits = 0;
  for (std::size_t e = 0; e < elements; ++e)
    if (need[e]) index[e] = bits++;
  if (bits >= 63 || static_cast<double>(std::uint64_t{1} << bits) * static_cast<double>(sets.size()) > kExactSteps)
    return greedy(sets, need);

  std::vector<std::uint64_t> masks;
  for (const auto& s : sets) {
    std::uint64_t m = 0;
    for (std::size_t e : s) m |= std::uint64_t{1} << index[e];
    masks.push_back(m);
  }
  // Breadth-first over covered subsets: the first time the full subset is reached, the path
  // to it is a least cover. Sets are tried in order, so ties go to the earlier set.
  const std::uint64_t full = (std::uint64_t{1} << bits) - 1;
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> via(full + 1, kNone);  // the set that first reached the subset
  std::vector<std::uint64_t> from(full + 1, 0);
  std::vector<std::uint64_t> frontier{0}, next;
  std::vector<bool> seen(full + 1, false);
  seen[0] = true;
  while (!seen[full] && !frontier.empty()) {
    next.clear();
    for (std::uint64_t m : frontier) {
      for (std::size_t i = 0; i < masks.size(); ++i) {
        const std::uint64_t nm = m | masks[i];
        if (seen[nm]) continue;
        seen[nm] = true;
        via[nm] = static_cast<std::uint32_t>(i);
        from[nm] = m;
        next.push_back(nm);
      }
    }
    frontier.swap(next);
  }
  Cover c;
  c.exact = true;
  for (std::uint64_t m = full; m != 0; m = from[m]) c.chosen.push_back(via[m]);
  std::sort(c.chosen.begin(), c.chosen.end());
  return c;
}

}  // namespace jury
