// passes_gen: the generators of the pass-counting tests, one executable.
//
//   passes_gen GENERATOR seed=S [key=value ...] > case.in
//   passes_gen --list | --help
//
// Every generator writes one canonical test file (the format the validator checks) and is
// deterministic from its arguments: the draws come from gen::Random, whose distributions are
// written out in gen_random.h. Every parameter is checked against the problem's limits before
// anything is written; a request outside them is refused with one line and exit status 2.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "gen_random.h"
#include "passes_limits.h"

namespace {

using Values = std::vector<long long>;

// The whole file, built in memory and written at the end.
struct Out {
  std::string text;
  void num(long long v) { text += std::to_string(v); }
  void test(const Values& a) {
    num(static_cast<long long>(a.size()));
    text += '\n';
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i > 0) text += ' ';
      num(a[i]);
    }
    text += '\n';
  }
};

void write_file(const std::vector<Values>& tests) {
  Out out;
  out.num(static_cast<long long>(tests.size()));
  out.text += '\n';
  for (const auto& a : tests) out.test(a);
  std::fwrite(out.text.data(), 1, out.text.size(), stdout);
}

// The number of tests, t= (default 1).
long long read_t(gen::Args& args) { return args.integer("t", 1, limits::t_min, limits::t_max, "t_min..t_max"); }

// The n of every test of a fixed-size generator, n= (default: the largest that t tests of that
// size allow), checked against n_min..n_max and against the sum of n over the file.
long long read_n(gen::Args& args, long long t, long long lo = limits::n_min) {
  const long long fallback = std::min(limits::n_max, limits::sum_n_max / t);
  const long long n = args.integer("n", fallback, lo, limits::n_max, "n_min..n_max");
  if (n * t > limits::sum_n_max)
    args.refuse("t=" + std::to_string(t) + " tests of n=" + std::to_string(n) + " exceed sum_n_max = " +
                std::to_string(limits::sum_n_max));
  return n;
}

// Values in 1..n whose sorted order b_1 <= ... <= b_n keeps b_i <= i: every element can be
// collected. Drawn uniformly, sorted, each cut down to its rank, then shuffled into place.
Values collectable(gen::Random& rng, long long n) {
  Values a(n);
  for (auto& v : a) v = rng.uniform(1, n);
  std::sort(a.begin(), a.end());
  for (long long i = 0; i < n; ++i) a[i] = std::min(a[i], i + 1);
  rng.shuffle(a);
  return a;
}

Values uniform_values(gen::Random& rng, long long n) {
  Values a(n);
  for (auto& v : a) v = rng.uniform(1, n);
  return a;
}

// ---- the generators ----------------------------------------------------------------------

// The statement's examples (which=1) and the other small cases worth showing (which=2).
std::vector<Values> example(gen::Args& args, gen::Random&) {
  const long long which = args.required("which", 1, 2, "1: the statement's examples, 2: more small cases");
  args.done();
  if (which == 1) return {{3, 2, 1}, {2, 3, 1, 1}, {1, 3, 3}};
  return {{1}, {1, 2, 3}, {2, 1}, {3, 1, 2}, {2, 1, 1}, {1, 1, 1}, {2, 2}, {5, 5, 5, 5, 5}, {1, 2, 4, 4}};
}

// t tests with n drawn in n_min..n_max (the sum of n kept within the limit); each test is
// collectable with probability feasible_pct %, otherwise its values are uniform in 1..n (which
// usually, not always, leaves some element uncollectable).
std::vector<Values> random_tests(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args);
  const long long lo = args.integer("n_min", limits::n_min, limits::n_min, limits::n_max, "n_min..n_max");
  const long long hi = args.integer("n_max", limits::n_max, lo, limits::n_max, "n_min given..n_max");
  const long long pct = args.integer("feasible_pct", 50, 0, 100, "a percentage");
  args.done();
  const auto sizes = gen::sizes(rng, t, lo, hi, limits::sum_n_max);
  if (sizes.empty()) args.refuse("t=" + std::to_string(t) + " tests of n >= " + std::to_string(lo) + " exceed sum_n_max");
  std::vector<Values> tests;
  for (long long n : sizes) tests.push_back(rng.chance(pct, 100) ? collectable(rng, n) : uniform_values(rng, n));
  return tests;
}

// Every array of n values in 1..n for n = 1..n_max, in lexicographic order, in one file.
std::vector<Values> exhaustive_small(gen::Args& args, gen::Random&) {
  const long long top = args.integer("n_max", 4, 1, limits::n_max, "n_min..n_max");
  args.done();
  long long count = 0, sum = 0;
  for (long long n = 1; n <= top; ++n) {
    long long arrays = 1;
    for (long long i = 0; i < n && arrays <= limits::t_max; ++i) arrays *= n;
    count += arrays;
    sum += arrays * n;
    if (count > limits::t_max || sum > limits::sum_n_max)
      args.refuse("every array up to n_max=" + std::to_string(top) + " does not fit t_max = " +
                  std::to_string(limits::t_max) + " and sum_n_max = " + std::to_string(limits::sum_n_max));
  }
  std::vector<Values> tests;
  for (long long n = 1; n <= top; ++n) {
    Values a(n, 1);
    for (;;) {
      tests.push_back(a);
      long long i = n - 1;
      while (i >= 0 && a[i] == n) a[i--] = 1;
      if (i < 0) break;
      ++a[i];
    }
  }
  return tests;
}

// One test of n values (default n_max), collectable unless feasible=0.
std::vector<Values> max_random(gen::Args& args, gen::Random& rng) {
  const long long n = args.integer("n", limits::n_max, limits::n_min, limits::n_max, "n_min..n_max");
  const long long feasible = args.integer("feasible", 1, 0, 1, "0 or 1");
  args.done();
  return {feasible ? collectable(rng, n) : uniform_values(rng, n)};
}

// n, n - 1, ..., 1: each pass collects one element, n passes.
std::vector<Values> descending(gen::Args& args, gen::Random&) {
  const long long t = read_t(args), n = read_n(args, t);
  args.done();
  Values a(n);
  for (long long i = 0; i < n; ++i) a[i] = n - i;
  return std::vector<Values>(t, a);
}

// 1, 2, ..., n: one pass.
std::vector<Values> ascending(gen::Args& args, gen::Random&) {
  const long long t = read_t(args), n = read_n(args, t);
  args.done();
  Values a(n);
  for (long long i = 0; i < n; ++i) a[i] = i + 1;
  return std::vector<Values>(t, a);
}

// Every value 1: one pass.
std::vector<Values> all_ones(gen::Args& args, gen::Random&) {
  const long long t = read_t(args), n = read_n(args, t);
  args.done();
  return std::vector<Values>(t, Values(n, 1));
}

// Uncollectable, but only through a shortage at a large rank: sorted, b_i <= i holds for every
// i below at (default: within the last twentieth of the array) and b_at > at. The first at - 1
// elements can all be collected, in many passes, before the process stalls; a program that
// decides -1 only after replaying spends its whole replay first.
std::vector<Values> minus_one_late(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t, 2);
  const long long fallback = std::max(1LL, n - 1 - static_cast<long long>(rng.below(std::max(1LL, (n - 1) / 20))));
  const long long at = args.integer("at", fallback, 1, n - 1, "1..n-1");
  args.done();
  std::vector<Values> tests;
  for (long long k = 0; k < t; ++k) {
    // at - 1 collectable values in 1..at-1, no value at, the rest above at.
    Values a = at > 1 ? collectable(rng, at - 1) : Values();
    for (long long i = at - 1; i < n; ++i) a.push_back(rng.uniform(at + 1, n));
    rng.shuffle(a);
    tests.push_back(std::move(a));
  }
  return tests;
}

// A random permutation of 1..n per test: the answer is one more than the number of values v
// whose successor v + 1 stands to the left of v.
std::vector<Values> permutation(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t);
  args.done();
  std::vector<Values> tests;
  for (long long k = 0; k < t; ++k) {
    Values a(n);
    for (long long i = 0; i < n; ++i) a[i] = i + 1;
    rng.shuffle(a);
    tests.push_back(std::move(a));
  }
  return tests;
}

// Exactly `passes` passes (default n / 2): 1..n cut into that many runs of random lengths,
// the runs written from the last to the first, each ascending; pass j collects run j.
std::vector<Values> many_passes(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t);
  const long long passes = args.integer("passes", std::max(1LL, n / 2), 1, n, "1..n");
  args.done();
  std::vector<Values> tests;
  for (long long k = 0; k < t; ++k) {
    // passes - 1 distinct cut points among 1..n-1.
    std::vector<long long> cut(n - 1);
    for (long long i = 0; i < n - 1; ++i) cut[i] = i + 1;
    for (long long i = 0; i < passes - 1; ++i) std::swap(cut[i], cut[i + rng.below(n - 1 - i)]);
    cut.resize(passes - 1);
    std::sort(cut.begin(), cut.end());
    cut.insert(cut.begin(), 0);
    cut.push_back(n);
    Values a;
    a.reserve(n);
    for (long long r = passes - 1; r >= 0; --r)
      for (long long v = cut[r] + 1; v <= cut[r + 1]; ++v) a.push_back(v);
    tests.push_back(std::move(a));
  }
  return tests;
}

// Few distinct values, each repeated many times: values uniform in 1..distinct (default drawn
// in 1..5), cut down to their sorted rank where needed so that the test stays collectable.
std::vector<Values> repeats(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t);
  const long long fallback = 1 + static_cast<long long>(rng.below(static_cast<std::uint64_t>(std::min(n, 5LL))));
  const long long distinct = args.integer("distinct", fallback, 1, n, "1..n");
  args.done();
  std::vector<Values> tests;
  for (long long k = 0; k < t; ++k) {
    Values a(n);
    for (auto& v : a) v = rng.uniform(1, distinct);
    Values sorted = a;
    std::sort(sorted.begin(), sorted.end());
    bool ok = true;
    for (long long i = 0; i < n; ++i) ok = ok && sorted[i] <= i + 1;
    if (!ok) {
      for (long long i = 0; i < n; ++i) sorted[i] = std::min(sorted[i], i + 1);
      rng.shuffle(sorted);
      a = std::move(sorted);
    }
    tests.push_back(std::move(a));
  }
  return tests;
}

// One large test among small ones, all collectable.
std::vector<Values> big_among_small(gen::Args& args, gen::Random& rng) {
  return gen::big_among_small(args, rng, {limits::t_max, limits::n_min, limits::n_max, limits::sum_n_max}, "tests",
                              [](gen::Random& r, long long n) { return collectable(r, n); });
}

constexpr gen::Generator<std::vector<Values>> kGenerators[] = {
    {"example", "which=1|2", "the statement's examples (1) and more small cases (2)", example},
    {"random", "[t=1] [n_min=1] [n_max=n_max] [feasible_pct=50]",
     "t tests of random size; collectable with the given chance, else uniform values", random_tests},
    {"exhaustive_small", "[n_max=4]", "every array of every n up to n_max (at most 5 fits the limits)",
     exhaustive_small},
    {"max_random", "[n=n_max] [feasible=1]", "one large random test, collectable unless feasible=0", max_random},
    {"descending", "[t=1] [n]", "n, n-1, ..., 1: n passes", descending},
    {"ascending", "[t=1] [n]", "1, 2, ..., n: one pass", ascending},
    {"all_ones", "[t=1] [n]", "every value 1: one pass", all_ones},
    {"minus_one_late", "[t=1] [n] [at]", "-1 only through a shortage at sorted rank `at` (near the end)",
     minus_one_late},
    {"permutation", "[t=1] [n]", "random permutations of 1..n", permutation},
    {"many_passes", "[t=1] [n] [passes=n/2]", "ascending runs in reverse order: exactly `passes` passes",
     many_passes},
    {"repeats", "[t=1] [n] [distinct]", "few distinct values repeated many times, collectable", repeats},
    {"big_among_small", "[t=21] [small_max=10] [n]", "one large test in the middle of small ones, all collectable",
     big_among_small},
};

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: passes_gen GENERATOR seed=S [key=value ...] > case.in\n"
               "       passes_gen --list    every generator with its parameters\n"
               "Writes one pass-counting test file, the same bytes for the same arguments. [t] and [n]\n"
               "default to 1 test and to the largest n the limits allow for t tests; every value is\n"
               "checked against the limits (t <= %lld, n <= %lld, sum of n <= %lld). Exit 2 on a bad request.\n",
               limits::t_max, limits::n_max, limits::sum_n_max);
}

}  // namespace

int main(int argc, char** argv) { return gen::run(argc, argv, "passes_gen", kGenerators, usage, write_file); }
