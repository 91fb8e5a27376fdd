// passes_perftest: times the three pass counters as whole processes on generated inputs.
//
// Shapes, one test each of n = 1,000,000 (262,144 for passes_segment_bisect, its capacity):
// ascending 1..n (one pass), descending n..1 (n passes), a random permutation, random values
// with many repeats that still collect every element; and many small tests whose sizes add up to
// 1,000,000. Beside each median it prints the I/O floor of the same file (every token read with
// the same stream set-up, nothing else), the ratio to it, and the peak memory per element.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"

namespace {

using Array = std::vector<int>;

Array ascending(int n) {
  Array a(n);
  std::iota(a.begin(), a.end(), 1);
  return a;
}

Array descending(int n) {
  Array a = ascending(n);
  std::reverse(a.begin(), a.end());
  return a;
}

Array permutation(int n, std::mt19937_64& rng) {
  Array a = ascending(n);
  std::shuffle(a.begin(), a.end(), rng);
  return a;
}

// Values drawn from 1..n/10 (about ten copies of each) in random order; redrawn until every
// element can be collected, which the sorted test decides.
Array repeats(int n, std::mt19937_64& rng) {
  std::uniform_int_distribution<int> draw(1, std::max(1, n / 10));
  Array a(n);
  for (;;) {
    for (int& x : a) x = draw(rng);
    Array b = a;
    std::sort(b.begin(), b.end());
    bool ok = true;
    for (int i = 0; i < n; ++i) ok = ok && b[i] <= i + 1;
    if (ok) return a;
  }
}

// A random array that collects every element: value i drawn from 1..i, then shuffled.
Array collectable(int n, std::mt19937_64& rng) {
  Array a(n);
  for (int i = 0; i < n; ++i) a[i] = std::uniform_int_distribution<int>(1, i + 1)(rng);
  std::shuffle(a.begin(), a.end(), rng);
  return a;
}

class InputFile {
 public:
  explicit InputFile(const std::filesystem::path& path) : out_(path, std::ios::binary) {
    if (!out_) throw std::runtime_error("cannot write " + path.string());
  }
  void number(long long x, char sep) {
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf - 1, x).ptr;
    *end++ = sep;
    out_.write(buf, end - buf);
  }
  void test(const Array& a) {
    number(static_cast<long long>(a.size()), '\n');
    for (std::size_t i = 0; i < a.size(); ++i) number(a[i], i + 1 == a.size() ? '\n' : ' ');
    elements_ += static_cast<long long>(a.size());
  }
  long long elements() const { return elements_; }

 private:
  std::ofstream out_;
  long long elements_ = 0;
};

struct Input {
  std::string shape;
  std::filesystem::path path;
  long long elements = 0;
};

Input single(const ck::bench::TempDir& dir, const std::string& shape, const std::string& tag, const Array& a) {
  Input in{shape, dir / (shape + "_" + tag + ".in"), 0};
  InputFile f(in.path);
  f.number(1, '\n');
  f.test(a);
  in.elements = f.elements();
  return in;
}

// Tests of 1..16 elements, half permutations and half with repeats, totalling `total` elements.
Input many_small(const ck::bench::TempDir& dir, long long total, std::mt19937_64& rng) {
  std::vector<Array> tests;
  std::uniform_int_distribution<int> size(1, 16);
  for (long long left = total; left > 0;) {
    const int n = static_cast<int>(std::min<long long>(left, size(rng)));
    tests.push_back(tests.size() % 2 ? permutation(n, rng) : collectable(n, rng));
    left -= n;
  }
  Input in{"many small", dir / "many_small.in", 0};
  InputFile f(in.path);
  f.number(static_cast<long long>(tests.size()), '\n');
  for (const Array& a : tests) f.test(a);
  in.elements = f.elements();
  return in;
}

struct Program {
  std::string name;
  int max_n;
};

}  // namespace

int main(int argc, char** argv) {
  const ck::bench::Args args = ck::bench::parse_args(
      argc, argv, "Times passes_ordered_sets, passes_segment_bisect and passes_segment_tree against the I/O floor.");
  const int big = args.quick ? 100'000 : 1'000'000;
  const int bisect_cap = args.quick ? 26'214 : 262'144;
  const std::vector<Program> programs = {
      {"passes_ordered_sets", big}, {"passes_segment_bisect", bisect_cap}, {"passes_segment_tree", big}};

  ck::bench::TempDir dir;
  std::mt19937_64 rng(20240601);
  std::cout << "generating inputs (n = " << big << ", " << bisect_cap << " for passes_segment_bisect)..." << std::endl;
  const Input small = many_small(dir, big, rng);
  std::vector<std::vector<Input>> inputs_of_size;  // [0]: n = big, [1]: n = bisect_cap
  for (int n : {big, bisect_cap}) {
    const std::string tag = std::to_string(n);
    inputs_of_size.push_back({single(dir, "ascending", tag, ascending(n)), single(dir, "descending", tag, descending(n)),
                              single(dir, "permutation", tag, permutation(n, rng)),
                              single(dir, "repeats", tag, repeats(n, rng)), small});
  }

  ck::bench::Table table({"program", "shape", "elements", "median", "floor", "ratio", "peak", "bytes/elem"});
  // The figures with targets: ratio to the floor at or below `target` (the high end of the
  // range where one is given), with a stretch goal of 0.7 of the low end. The targets are what
  // a straightforward implementation of the same method gave on this machine.
  struct Headline {
    std::string program, shape;
    double low, high;
    double ratio = 0;
  };
  long long ordered_sets_bytes = 0;  // the most peak memory per element of passes_ordered_sets
  std::vector<Headline> headlines = {{"passes_ordered_sets", "repeats", 32, 47},
                                     {"passes_segment_tree", "permutation", 20, 20},
                                     {"passes_segment_bisect", "permutation", 70, 70}};
  for (const Program& p : programs) {
    const auto& inputs = inputs_of_size[p.max_n == big ? 0 : 1];
    for (const Input& in : inputs) {
      std::cout << "  " << p.name << " on " << in.shape << "..." << std::endl;
      const std::string argv_[] = {ck::bench::sibling(p.name)};
      const auto [m, floor] = ck::bench::measure_beside_floor(argv_, in.path, "fast", args.runs);
      const double ratio = m.median_seconds / floor.median_seconds;
      const double per_elem = static_cast<double>(m.peak_rss_kib) * 1024.0 / static_cast<double>(in.elements);
      table.add({p.name, in.shape, std::to_string(in.elements), ck::bench::millis(m.median_seconds),
                 ck::bench::millis(floor.median_seconds), ck::bench::fixed(ratio, 1) + "x", ck::bench::mib(m.peak_rss_kib),
                 ck::bench::fixed(per_elem, 1)});
      if (p.name == "passes_ordered_sets") ordered_sets_bytes = std::max(ordered_sets_bytes, std::llround(per_elem));
      for (Headline& h : headlines) {
        if (h.program == p.name && h.shape == in.shape) h.ratio = ratio;
      }
    }
  }
  std::cout << '\n';
  table.print();
  std::cout << "\nmedian of " << args.runs << " run(s); ratio = median / floor of the same file\n"
            << "targets: the ratio of a straightforward implementation of the same method, measured on this machine\n";
  for (const Headline& h : headlines) {
    const std::string target = h.low == h.high ? ck::bench::fixed(h.low, 0) : ck::bench::fixed(h.low, 0) + "-" + ck::bench::fixed(h.high, 0);
    std::cout << h.program << " on " << h.shape << ": " << ck::bench::fixed(h.ratio, 1) << "x (target <= " << target
              << "x, stretch <= " << ck::bench::fixed(0.7 * h.low, 1) << "x)\n";
  }
  std::cout << "passes_ordered_sets peak memory: at most " << ordered_sets_bytes << " bytes per element (target <= 100, a straightforward ordered-set implementation)\n";
  return 0;
}
