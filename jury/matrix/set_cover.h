// The smallest set of tests on which every caught program fails at least once: a set cover.
// Tests are the sets, programs the elements. With few elements (2^elements x tests at most
// about 5e7 steps) the cover is exact, by a shortest-path search over the subsets of the
// elements covered so far; beyond that it is greedy (each step takes the test that covers the
// most elements still uncovered), which is within a factor ln(elements) + 1 of the least.
// Ties go to the test that comes first, so the same matrix always gives the same cover.
// Tested by set_cover_test against brute force on small random instances.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace jury {

struct Cover {
  std::vector<std::size_t> chosen;  // indices of the chosen sets, ascending
  bool exact = false;               // whether chosen is a least cover
};

// sets[i] lists the elements (0..elements-1) that set i covers. Elements that no set covers
// are left out of the cover; the cover covers every other element.
Cover min_cover(std::span<const std::vector<std::size_t>> sets, std::size_t elements);

}  // namespace jury
