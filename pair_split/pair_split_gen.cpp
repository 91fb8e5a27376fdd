// pair_split_gen: the generators of the pair-split tests, one executable.
//
//   pair_split_gen GENERATOR seed=S key=value ...   one test file on stdout
//   pair_split_gen --list                           every generator with its parameters
//   pair_split_gen --help
//
// Each generator is named for what its tests are meant to show. The output is canonical (what
// pair_split_validator accepts) and depends only on the arguments: gen::Random draws every
// number. Parameters outside the limits header are refused with one line and exit status 2.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gen_random.h"
#include "pair_split_limits.h"

namespace {

constexpr const char* kProgram = "pair_split_gen";

struct Test {
  std::vector<long long> a, b;  // 2n first-kind and 2n second-kind costs
};
using File = std::vector<Test>;

void put(std::string& out, long long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void put_line(std::string& out, const std::vector<long long>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) out += ' ';
    put(out, v[i]);
  }
  out += '\n';
}

void write(const File& file) {
  std::string out;
  put(out, static_cast<long long>(file.size()));
  out += '\n';
  for (const auto& test : file) {
    put(out, static_cast<long long>(test.a.size() / 2));
    out += '\n';
    put_line(out, test.a);
    put_line(out, test.b);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// The parameters most generators share, each checked against the limits.
long long take_t(gen::Args& args, long long fallback) {
  return args.integer("t", fallback, limits::t_min, limits::t_max, "the problem's t_min..t_max");
}

// n_min and n_max of a call, and the sizes of its t tests: uniform in that range while the sum
// of n stays within sum_n_max. Refused when even t tests of n_min exceed it.
std::vector<long long> take_sizes(gen::Args& args, gen::Random& rng, long long t, long long n_max_fallback) {
  const long long lo = args.integer("n_min", limits::n_min, limits::n_min, limits::n_max, "the problem's n_min..n_max");
  const long long hi = args.integer("n_max", std::max(lo, n_max_fallback), lo, limits::n_max, "n_min..the problem's n_max");
  auto sizes = gen::sizes(rng, t, lo, hi, limits::sum_n_max);
  if (sizes.empty())
    args.refuse("t=" + std::to_string(t) + " tests of n >= " + std::to_string(lo) + " exceed sum_n_max = " +
                std::to_string(limits::sum_n_max));
  return sizes;
}

// A fixed n for each of t tests, refused when t x n exceeds sum_n_max.
long long take_fixed_n(gen::Args& args, long long t, long long fallback) {
  const long long n = args.integer("n", fallback, limits::n_min, limits::n_max, "the problem's n_min..n_max");
  if (n > limits::sum_n_max / t)
    args.refuse("t=" + std::to_string(t) + " tests of n=" + std::to_string(n) + " exceed sum_n_max = " +
                std::to_string(limits::sum_n_max));
  return n;
}

std::pair<long long, long long> take_costs(gen::Args& args, long long lo_fallback, long long hi_fallback) {
  const long long lo =
      args.integer("cost_min", lo_fallback, limits::cost_min, limits::cost_max, "the problem's cost_min..cost_max");
  const long long hi = args.integer("cost_max", std::max(lo, hi_fallback), lo, limits::cost_max, "cost_min..the problem's cost_max");
  return {lo, hi};
}

Test uniform_test(gen::Random& rng, long long n, long long lo, long long hi) {
  Test test;
  for (long long i = 0; i < 2 * n; ++i) test.a.push_back(rng.uniform(lo, hi));
  for (long long i = 0; i < 2 * n; ++i) test.b.push_back(rng.uniform(lo, hi));
  return test;
}

Test constant_test(long long n, long long value) {
  return {std::vector<long long>(2 * n, value), std::vector<long long>(2 * n, value)};
}

// The statement's examples: which=1 the two cases it explains, which=2 the second case with its
// two lists exchanged (the same answer).
File example(gen::Args& args, gen::Random&) {
  const long long which = args.integer("which", 1, 1, 2, "1 or 2");
  if (which == 1) return {{{1, 5}, {4, 2}}, {{3, 1, 4, 1}, {5, 9, 2, 6}}};
  return {{{5, 9, 2, 6}, {3, 1, 4, 1}}};
}

File random(gen::Args& args, gen::Random& rng) {
  const long long t = take_t(args, 1);
  const auto [lo, hi] = take_costs(args, 0, 1000);
  File file;
  for (const long long n : take_sizes(args, rng, t, 10)) file.push_back(uniform_test(rng, n, lo, hi));
  return file;
}

// Costs of both signs, at least one negative cost in every test.
File negative_costs(gen::Args& args, gen::Random& rng) {
  const long long t = take_t(args, 1);
  const long long top = std::min(-limits::cost_min, limits::cost_max);
  const long long m = args.integer("cost", 1000, 1, top, "1..the smaller of -cost_min and cost_max");
  File file;
  for (const long long n : take_sizes(args, rng, t, 6)) {
    Test test = uniform_test(rng, n, -m, m);
    bool negative = false;
    for (long long i = 0; i < 2 * n; ++i) negative = negative || test.a[i] < 0 || test.b[i] < 0;
    if (!negative) {
      auto& list = rng.chance(1, 2) ? test.a : test.b;
      list[rng.below(list.size())] = rng.uniform(-m, -1);
    }
    file.push_back(std::move(test));
  }
  return file;
}

// n = 1 with the cheap first-kind cost 0 of item 1 hiding the better split: a search that takes
// it first totals q, and the other path starts at p >= q and is cut, while the least total is
// p - m < q (item 1 pays its second-kind p, item 2 its first-kind -m). The first test is
// 0 -100 / 20 10 (least total -80, the cut search gets 10); the others draw q, p and m.
File minus_pruned(gen::Args& args, gen::Random& rng) {
  static_assert(limits::cost_min <= -2000 && limits::cost_max >= 2000, "the shape needs costs of +-2000");
  const long long t = take_t(args, 1);
  if (limits::n_min > 1 || t > limits::sum_n_max) args.refuse("t tests of n = 1 are outside the limits");
  File file{{{0, -100}, {20, 10}}};
  while (static_cast<long long>(file.size()) < t) {
    const long long q = rng.uniform(1, 1000);
    const long long p = rng.uniform(q + 1, q + 1000);
    const long long m = rng.uniform(p - q + 1, p - q + 1000);
    file.push_back({{0, -m}, {p, q}});
  }
  file.resize(t);
  return file;
}

// Non-negative costs large enough that every split totals more than 2^31 - 1: a total kept in
// 32 bits wraps on every test.
File wrap_32(gen::Args& args, gen::Random& rng) {
  const long long t = take_t(args, 1);
  const long long lo_n = args.integer("n_min", 2, 2, limits::n_max, "2..the problem's n_max");
  const long long hi_n = args.integer("n_max", std::max(lo_n, 8LL), lo_n, limits::n_max, "n_min..the problem's n_max");
  File file;
  const auto sizes = gen::sizes(rng, t, lo_n, hi_n, limits::sum_n_max);
  if (sizes.empty()) args.refuse("t=" + std::to_string(t) + " tests exceed sum_n_max");
  for (const long long n : sizes) {
    const long long lo = ((1LL << 31) + 2 * n - 1) / (2 * n);  // 2n * lo >= 2^31
    if (lo > limits::cost_max) args.refuse("cost_max is too small for a 32-bit wrap with n = " + std::to_string(n));
    file.push_back(uniform_test(rng, n, lo, limits::cost_max));
  }
  return file;
}

// Costs at the ends of the cost range. mode=max: all cost_max; min: all cost_min; mixed: each
// cost one of the two ends at random; mixed_pairs: each item (cost_max, cost_min) or
// (cost_min, cost_max), the widest key differences.
File max_costs(gen::Args& args, gen::Random& rng) {
  const long long t = take_t(args, 1);
  const long long n = take_fixed_n(args, t, 1);
  const std::string mode = args.word("mode", "max", {"max", "min", "mixed", "mixed_pairs"});
  File file;
  for (long long k = 0; k < t; ++k) {
    Test test;
    for (long long i = 0; i < 2 * n; ++i) {
      if (mode == "max" || mode == "min") {
        const long long v = mode == "max" ? limits::cost_max : limits::cost_min;
        test.a.push_back(v);
        test.b.push_back(v);
      } else if (mode == "mixed") {
        test.a.push_back(rng.chance(1, 2) ? limits::cost_max : limits::cost_min);
        test.b.push_back(rng.chance(1, 2) ? limits::cost_max : limits::cost_min);
      } else {
        const bool high = rng.chance(1, 2);
        test.a.push_back(high ? limits::cost_max : limits::cost_min);
        test.b.push_back(high ? limits::cost_min : limits::cost_max);
      }
    }
    file.push_back(std::move(test));
  }
  return file;
}

// Every cost the same: every split has the same total and no partial sum reaches it before the
// last item, so a search cut by the best total found visits all (2n choose n) splits.
File prune_killer(gen::Args& args, gen::Random&) {
  const long long t = take_t(args, 1);
  const long long n = take_fixed_n(args, t, 60);
  const long long value = args.integer("value", 1, limits::cost_min, limits::cost_max, "the problem's cost range");
  return File(t, constant_test(n, value));
}

File all_zero(gen::Args& args, gen::Random& rng) {
  const long long t = take_t(args, 1);
  File file;
  for (const long long n : take_sizes(args, rng, t, 10)) file.push_back(constant_test(n, 0));
  return file;
}

// Every item of a test has the same difference between its two costs (non-negative costs):
// any order of equal keys is as good as another.
File equal_keys(gen::Args& args, gen::Random& rng) {
  const long long t = take_t(args, 1);
  const long long top = args.integer("cost_max", 1000, 0, limits::cost_max, "0..the problem's cost_max");
  File file;
  for (const long long n : take_sizes(args, rng, t, 8)) {
    const long long k = rng.uniform(0, top / 2);
    const bool first_higher = rng.chance(1, 2);
    Test test;
    for (long long i = 0; i < 2 * n; ++i) {
      const long long low = rng.uniform(0, top - k);
      test.a.push_back(first_higher ? low + k : low);
      test.b.push_back(first_higher ? low : low + k);
    }
    file.push_back(std::move(test));
  }
  return file;
}

// Uniform costs over the whole range (or cost_min..cost_max), n = n_max by default.
File max_random(gen::Args& args, gen::Random& rng) {
  const long long t = take_t(args, 1);
  const long long n = take_fixed_n(args, t, limits::sum_n_max / t);
  const auto [lo, hi] = take_costs(args, limits::cost_min, limits::cost_max);
  File file;
  for (long long k = 0; k < t; ++k) file.push_back(uniform_test(rng, n, lo, hi));
  return file;
}

constexpr gen::Generator<File> kGenerators[] = {
    {"example", "which=1|2", "the statement's examples (2: the second with its lists exchanged)", example},
    {"random", "t n_min n_max cost_min cost_max", "uniform sizes and costs (costs 0..1000 by default)", random},
    {"negative_costs", "t n_min n_max cost", "costs in -cost..cost, a negative one in every test", negative_costs},
    {"minus_pruned", "t", "n = 1, a cheap first-kind cost that hides the better split (0 -100 / 20 10 first)",
     minus_pruned},
    {"wrap_32", "t n_min n_max", "non-negative costs whose every split totals above 2^31 - 1", wrap_32},
    {"max_costs", "t n mode=max|min|mixed|mixed_pairs", "costs at the ends of the cost range", max_costs},
    {"prune_killer", "t n value", "every cost equal: no split can be cut before its end", prune_killer},
    {"all_zero", "t n_min n_max", "every cost 0", all_zero},
    {"equal_keys", "t n_min n_max cost_max", "every item of a test with the same cost difference", equal_keys},
    {"max_random", "t n cost_min cost_max", "uniform costs over the whole range, n = sum_n_max / t", max_random},
};

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: %s GENERATOR seed=S [key=value ...]   write one pair-split test file to stdout\n"
               "       %s --list                             the generators and their parameters\n"
               "Parameters outside the problem's limits are refused with exit status 2.\n",
               kProgram, kProgram);
}

}  // namespace

int main(int argc, char** argv) { return gen::run(argc, argv, kProgram, kGenerators, usage, write); }
