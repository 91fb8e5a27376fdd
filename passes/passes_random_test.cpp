// Differential runs of the three pass counters against the pass-by-pass oracle: every small
// array, seeded random arrays of shapes that stress the methods (descending runs, many repeats,
// a missing value, a -1 that shows only late, answers equal to n), and arrays at the bisecting
// program's capacity of 262,144 followed by small tests. Many tests go into one input per run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pass_arrays.h"
#include "passes_test_support.h"
#include "testing.h"

namespace passes_test {
namespace {

using namespace pass_arrays;
constexpr bool kSanitized = ck::testing::kSanitized;
constexpr int kBisectCapacity = 262144;

struct Shape {
  const char* name;
  std::function<std::vector<int>(int, Rng&)> make;
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> list = {
      {"permutation", permutation},
      {"descending", [](int n, Rng&) { return descending(n); }},
      {"descending runs", descending_runs},
      {"collectable with repeats", collectable},
      {"few values", few_values},
      {"missing value", missing_value},
      {"stuck late", late_stuck},
      {"any values", any_values},
      {"merged ascending runs", [](int n, Rng& rng) { return merged_runs(n, uniform(rng, 1, 6), rng); }},
  };
  return list;
}

std::vector<Case> random_cases(Rng& rng, int count, int min_n, int max_n) {
  std::vector<Case> cases;
  for (int i = 0; i < count; ++i) {
    const Shape& s = shapes()[i % shapes().size()];
    cases.push_back({s.name, s.make(uniform(rng, min_n, max_n), rng)});
  }
  return cases;
}

// Every array of length 1..max_n with values in 1..n, in one file.
std::vector<Case> every_small_array(int max_n) {
  std::vector<Case> cases;
  for (int n = 1; n <= max_n; ++n) {
    std::vector<int> a(n, 1);
    while (true) {
      cases.push_back({"every small array", a});
      int i = n - 1;
      while (i >= 0 && a[i] == n) a[i--] = 1;
      if (i < 0) break;
      ++a[i];
    }
  }
  return cases;
}

class PassCounterAgainstOracle : public ::testing::TestWithParam<std::string_view> {};

TEST_P(PassCounterAgainstOracle, MatchesOnEverySmallArray) {
  const std::vector<Case> cases = every_small_array(kSanitized ? 5 : 6);
  expect_answers(GetParam(), cases, oracle_answers(cases));
}

TEST_P(PassCounterAgainstOracle, MatchesOnRandomArrays) {
  Rng rng(7001);
  std::vector<Case> cases = random_cases(rng, kSanitized ? 5000 : 20000, 1, 14);
  const std::vector<Case> medium = random_cases(rng, kSanitized ? 200 : 800, 20, 2000);
  cases.insert(cases.end(), medium.begin(), medium.end());
  // A long test ahead of short ones, again after the medium ones.
  cases.push_back({"long descending", descending(3000)});
  const std::vector<Case> tail = random_cases(rng, 200, 1, 10);
  cases.insert(cases.end(), tail.begin(), tail.end());
  expect_answers(GetParam(), cases, oracle_answers(cases));
}

// The largest arrays the bisecting program supports, each followed by small tests that must
// not see anything of it (that program's table is never cleared between tests).
TEST_P(PassCounterAgainstOracle, AnswersArraysAtTheBisectCapacityAndSmallOnesAfter) {
  Rng rng(7002);
  const int n = kBisectCapacity;
  std::vector<Case> cases;
  std::vector<int> answers;
  auto add = [&](Case c, int answer) {
    cases.push_back(std::move(c));
    answers.push_back(answer);
  };
  auto add_small = [&] {
    for (Case& c : random_cases(rng, 9, 1, 12)) {
      const int answer = oracle(c.values);
      add(std::move(c), answer);
    }
  };
  auto add_oracle = [&](Case c) {
    const int answer = oracle(c.values);
    add(std::move(c), answer);
  };
  add({"descending at capacity", descending(n)}, n);
  add_small();
  add({"ascending at capacity", ascending(n)}, 1);
  add_small();
  add({"all ones at capacity", std::vector<int>(n, 1)}, 1);
  add_oracle({"merged ascending runs at capacity", merged_runs(n, 40, rng)});
  add_small();
  add_oracle({"collectable with repeats at capacity", collectable(n, rng)});
  std::vector<int> stuck = merged_runs(n, 40, rng);
  std::replace(stuck.begin(), stuck.end(), n - 1, n);
  add_oracle({"stuck late at capacity", stuck});
  add_small();
  expect_answers(GetParam(), cases, answers);
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, PassCounterAgainstOracle, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace passes_test
