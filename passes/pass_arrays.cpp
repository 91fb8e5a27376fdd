/*
 * Builds integer arrays of chosen shapes and turns them into test text. Several shapes start from
 * a simpler one and then reorder it or replace values in it. Random draws advance the caller's
 * engine, so the order of calls affects the arrays produced. For output, format writes the count
 * and passes each array to append_test, which sends its numbers through append_number.
 */
#include "pass_arrays.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <numeric>

namespace pass_arrays {

int uniform(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

Array ascending(int n) {
  Array a(static_cast<std::size_t>(n));
  std::iota(a.begin(), a.end(), 1);
  return a;
}

Array descending(int n) {
  Array a = ascending(n);
  std::reverse(a.begin(), a.end());
  return a;
}

Array permutation(int n, Rng& rng) {
  Array a = ascending(n);
  std::shuffle(a.begin(), a.end(), rng);
  return a;
}

Array descending_runs(int n, Rng& rng) {
  Array a = permutation(n, rng);
  for (int start = 0; start < n;) {
    // Each segment has at least one element, so the loop advances; for n = 10 lengths are 1..3,
    // the last cut at n.
    const int end = std::min(n, start + uniform(rng, 1, std::max(1, n / 3)));
    std::sort(a.begin() + start, a.begin() + end, std::greater<>());
    start = end;
  }
  return a;
}

Array collectable(int n, Rng& rng) {
  Array a(static_cast<std::size_t>(n));
  // Since a[i] <= i + 1, at least k values are <= k for every k up to n, which shuffling cannot
  // change.
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i)] = uniform(rng, 1, i + 1);
  std::shuffle(a.begin(), a.end(), rng);
  return a;
}

Array repeats(int n, Rng& rng) {
  Array a(static_cast<std::size_t>(n));
  for (;;) {
    // Below n = 20 the upper bound is 1, so the first draw is accepted.
    for (int& x : a) x = uniform(rng, 1, std::max(1, n / 10));
    Array sorted = a;
    std::sort(sorted.begin(), sorted.end());
    bool ok = true;
    for (int i = 0; i < n; ++i) ok = ok && sorted[static_cast<std::size_t>(i)] <= i + 1;
    if (ok) return a;
  }
}

Array few_values(int n, Rng& rng) {
  Array a(static_cast<std::size_t>(n));
  for (int& x : a) x = uniform(rng, 1, std::max(1, n / 8));
  return a;
}

Array missing_value(int n, Rng& rng) {
  Array a = collectable(n, rng);
  // Needs n >= 1, or the index range is empty.
  const int v = a[static_cast<std::size_t>(uniform(rng, 0, n - 1))];
  if (v < n) std::replace(a.begin(), a.end(), v, v + 1);
  return a;
}

Array late_stuck(int n, Rng& rng) {
  Array a = permutation(n, rng);
  // For n = 5 the values become 1, 2, 3, 5, 5, leaving no 4.
  if (n >= 2) std::replace(a.begin(), a.end(), n - 1, n);
  return a;
}

Array any_values(int n, Rng& rng) {
  Array a(static_cast<std::size_t>(n));
  for (int& x : a) x = uniform(rng, 1, n);
  return a;
}

Array merged_runs(int n, int k, Rng& rng) {
  std::vector<std::vector<int>> values(static_cast<std::size_t>(k));
  // With n = 10 and k = 3 the blocks are 1..4, 5..7 and 8..10. The product is an int, so (n - 1) *
  // k must fit one.
  for (int x = 1; x <= n; ++x) values[static_cast<std::size_t>(std::min(k - 1, (x - 1) * k / n))].push_back(x);
  // Deal the blocks out in a random interleaving that keeps each block in ascending order.
  std::vector<int> order;
  for (int b = 0; b < k; ++b) order.insert(order.end(), values[static_cast<std::size_t>(b)].size(), b);
  std::shuffle(order.begin(), order.end(), rng);
  Array a(static_cast<std::size_t>(n));
  // next[b] is the position of block b's next unused value.
  std::vector<std::size_t> next(static_cast<std::size_t>(k), 0);
  for (int i = 0; i < n; ++i) {
    const auto b = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
    a[static_cast<std::size_t>(i)] = values[b][next[b]++];
  }
  return a;
}

namespace {

void append_number(std::string& out, long long x, char sep) {
  // A long long takes at most 20 characters, leaving room for the separator.
  char buf[24];
  char* end = std::to_chars(buf, buf + sizeof buf - 1, x).ptr;
  *end++ = sep;
  out.append(buf, end);
}

}  // namespace

void append_test(std::string& input, std::span<const int> values) {
  append_number(input, static_cast<long long>(values.size()), '\n');
  // The loop writes nothing for an empty array, so its blank values line comes from here.
  if (values.empty()) input += '\n';
  for (std::size_t i = 0; i < values.size(); ++i) append_number(input, values[i], i + 1 == values.size() ? '\n' : ' ');
}

std::string format(std::span<const Array> tests) {
  std::string input;
  append_number(input, static_cast<long long>(tests.size()), '\n');
  for (const Array& a : tests) append_test(input, a);
  return input;
}

}  // namespace pass_arrays
