// Differential runs of the three pass counters against the pass-by-pass oracle: every small
// array, seeded random arrays of shapes that stress the methods (descending runs, many repeats,
// a missing value, a -1 that shows only late, answers equal to n), and arrays at the bisecting
// program's capacity of 262,144 followed by small tests. Many tests go into one input per run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "passes_test_support.h"
#include "testing.h"

namespace passes_test {
namespace {

using Rng = std::mt19937_64;
constexpr bool kSanitized = ck::testing::kSanitized;
constexpr int kBisectCapacity = 262144;

int uniform(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

std::vector<int> ascending(int n) {
  std::vector<int> a(n);
  std::iota(a.begin(), a.end(), 1);
  return a;
}

std::vector<int> descending(int n) {
  std::vector<int> a = ascending(n);
  std::reverse(a.begin(), a.end());
  return a;
}

std::vector<int> permutation(int n, Rng& rng) {
  std::vector<int> a = ascending(n);
  std::shuffle(a.begin(), a.end(), rng);
  return a;
}

// A random permutation cut into a few segments, each sorted descending.
std::vector<int> descending_runs(int n, Rng& rng) {
  std::vector<int> a = permutation(n, rng);
  for (int start = 0; start < n;) {
    const int end = std::min(n, start + uniform(rng, 1, std::max(1, n / 3)));
    std::sort(a.begin() + start, a.begin() + end, std::greater<>());
    start = end;
  }
  return a;
}

// Value i drawn from 1..i, then shuffled: many repeats, and every element is collectable.
std::vector<int> collectable(int n, Rng& rng) {
  std::vector<int> a(n);
  for (int i = 0; i < n; ++i) a[i] = uniform(rng, 1, i + 1);
  std::shuffle(a.begin(), a.end(), rng);
  return a;
}

// Few distinct values, each repeated about eight times.
std::vector<int> few_values(int n, Rng& rng) {
  std::vector<int> a(n);
  for (int& x : a) x = uniform(rng, 1, std::max(1, n / 8));
  return a;
}

// A collectable array from which one value is taken out (its copies raised by one).
std::vector<int> missing_value(int n, Rng& rng) {
  std::vector<int> a = collectable(n, rng);
  const int v = a[uniform(rng, 0, n - 1)];
  if (v < n) std::replace(a.begin(), a.end(), v, v + 1);
  return a;
}

// A permutation whose n - 1 is replaced by n: it gets stuck only after n - 2 collections.
std::vector<int> late_stuck(int n, Rng& rng) {
  std::vector<int> a = permutation(n, rng);
  if (n >= 2) std::replace(a.begin(), a.end(), n - 1, n);
  return a;
}

std::vector<int> any_values(int n, Rng& rng) {
  std::vector<int> a(n);
  for (int& x : a) x = uniform(rng, 1, n);
  return a;
}

// 1..n split into `k` blocks of consecutive values, each block spread in ascending order over
// random positions: at most k passes.
std::vector<int> merged_runs(int n, int k, Rng& rng) {
  std::vector<int> block(n);
  for (int& b : block) b = uniform(rng, 0, k - 1);
  std::vector<std::vector<int>> values(k);
  for (int x = 1; x <= n; ++x) values[std::min(k - 1, (x - 1) * k / n)].push_back(x);
  std::vector<int> a(n);
  std::vector<std::size_t> next(k, 0);
  // Deal the blocks out in a random interleaving that keeps each block in ascending order.
  std::vector<int> order;
  for (int b = 0; b < k; ++b) order.insert(order.end(), values[b].size(), b);
  std::shuffle(order.begin(), order.end(), rng);
  for (int i = 0; i < n; ++i) a[i] = values[order[i]][next[order[i]]++];
  return a;
}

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
