// Arrays for the pass counters' tests and benchmark: shapes that stress the methods (one pass,
// one element per pass, repeats, a value missing, a -1 that shows only late, answers near n)
// and the input format, so that the tests and the benchmark draw from the same generators.
#pragma once

#include <random>
#include <span>
#include <string>
#include <vector>

namespace pass_arrays {

using Array = std::vector<int>;
using Rng = std::mt19937_64;

int uniform(Rng& rng, int lo, int hi);  // uniform in lo..hi

Array ascending(int n);               // 1..n: one pass
Array descending(int n);              // n..1: n passes
Array permutation(int n, Rng& rng);   // 1..n in random order
// A random permutation cut into a few segments, each sorted descending.
Array descending_runs(int n, Rng& rng);
// Value i drawn from 1..i, then shuffled: many repeats, and every element is collectable.
Array collectable(int n, Rng& rng);
// Values from 1..n/10 (about ten copies of each) in random order, redrawn until every element
// is collectable.
Array repeats(int n, Rng& rng);
// Few distinct values, each repeated about eight times; often not collectable.
Array few_values(int n, Rng& rng);
// A collectable array from which one value is taken out (its copies raised by one).
Array missing_value(int n, Rng& rng);
// A permutation whose n - 1 is replaced by n: it gets stuck only after n - 2 collections.
Array late_stuck(int n, Rng& rng);
// Values drawn from 1..n.
Array any_values(int n, Rng& rng);
// 1..n split into `k` blocks of consecutive values, each block spread in ascending order over
// random positions: at most k passes.
Array merged_runs(int n, int k, Rng& rng);

// Appends one test, "n" and its values on a line each, to `input`.
void append_test(std::string& input, std::span<const int> values);
// A whole input: the test count, then each test.
std::string format(std::span<const Array> tests);

}  // namespace pass_arrays
