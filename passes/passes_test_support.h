// Shared by the pass counters' tests: the three programs, a reference that walks the array
// pass by pass exactly as the problem describes it, and a runner that feeds many tests to a
// program in one input and checks every answer line against the reference.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace passes_test {

inline constexpr std::array<std::string_view, 3> kPrograms = {"passes_ordered_sets", "passes_segment_bisect",
                                                              "passes_segment_tree"};

// The answer by the literal process: walk positions 1..n again and again, collecting every
// element whose value is at most (collected so far) + 1 as soon as the walk reaches it; -1 when
// a pass collects nothing while something is left. O(n * passes). `a` is not empty.
int oracle(std::span<const int> a);

struct Case {
  std::string name;  // what the case shows, for failure messages
  std::vector<int> values;
};

// The input of a file holding these tests: "t", then "n" and the values of each on a line.
std::string input_of(std::span<const Case> cases);

// Runs `program` on one input holding all `cases` and checks that it exits with status 0, writes
// nothing on stderr, and answers each case with `expected[i]`, one line each, nothing more.
void expect_answers(std::string_view program, std::span<const Case> cases, std::span<const int> expected);

// The oracle's answer for each case.
std::vector<int> oracle_answers(std::span<const Case> cases);

}  // namespace passes_test
