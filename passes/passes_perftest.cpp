// passes_perftest: times the three pass counters as whole processes on generated inputs.
//
// Shapes, one test each of n = 1,000,000 (262,144 for passes_segment_bisect, its capacity):
// ascending 1..n (one pass), descending n..1 (n passes), a random permutation, random values
// with many repeats that still collect every element; and many small tests whose sizes add up to
// 1,000,000. Beside each median it prints the I/O floor of the same file (every token read with
// the same stream set-up, nothing else), the ratio to it, and the peak memory per element.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"
#include "pass_arrays.h"

namespace {

using namespace pass_arrays;

struct Input {
  std::string shape;
  std::filesystem::path path;
  long long elements = 0;
};

void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  if (!(out << text)) throw std::runtime_error("cannot write " + path.string());
}

Input single(const ck::bench::TempDir& dir, const std::string& shape, const std::string& tag, const Array& a) {
  Input in{shape, dir / (shape + "_" + tag + ".in"), static_cast<long long>(a.size())};
  write(in.path, format(std::span(&a, 1)));
  return in;
}

// Tests of 1..16 elements, half permutations and half with repeats, totalling `total` elements.
Input many_small(const ck::bench::TempDir& dir, long long total, Rng& rng) {
  std::vector<Array> tests;
  for (long long left = total; left > 0;) {
    const int n = static_cast<int>(std::min<long long>(left, uniform(rng, 1, 16)));
    tests.push_back(tests.size() % 2 ? permutation(n, rng) : collectable(n, rng));
    left -= n;
  }
  Input in{"many small", dir / "many_small.in", total};
  write(in.path, format(tests));
  return in;
}

struct Program {
  std::string name;
  int max_n;
};

// With --plot: each program on random permutations of seven sizes over two decades up to its
// largest n, and the I/O floor of the largest range, drawn as time against n.
void scaling(const ck::bench::Args& args, const ck::bench::TempDir& dir, const std::vector<Program>& programs, Rng& rng) {
  std::map<long, std::filesystem::path> files;  // one permutation per size
  auto file_of = [&](long n) -> const std::filesystem::path& {
    auto it = files.find(n);
    if (it == files.end()) {
      const Input in = single(dir, "scaling", std::to_string(n), permutation(static_cast<int>(n), rng));
      it = files.emplace(n, in.path).first;
    }
    return it->second;
  };
  std::vector<ck::plot::Series> series;
  int widest = 0;
  for (const Program& p : programs) {
    ck::plot::Series s{p.name, {}};
    for (long n : ck::bench::geometric_sizes(p.max_n / 100, p.max_n, 7)) {
      std::cout << "  " << p.name << " on a permutation of " << n << "..." << std::endl;
      const std::string argv_[] = {ck::bench::sibling(p.name)};
      s.points.emplace_back(static_cast<double>(n), ck::bench::measure(argv_, file_of(n), args.runs).median_seconds);
    }
    series.push_back(std::move(s));
    widest = std::max(widest, p.max_n);
  }
  ck::plot::Series floor{"I/O floor (fast streams)", {}};
  for (long n : ck::bench::geometric_sizes(widest / 100, widest, 7)) {
    floor.points.emplace_back(static_cast<double>(n), ck::bench::measure_floor(file_of(n), "fast", args.runs).median_seconds);
  }
  series.push_back(std::move(floor));
  std::cout << '\n';
  ck::bench::scaling_figure(args, "passes", "scaling", "pass counters on random permutations, median of " +
                            std::to_string(args.runs) + " run(s)", "n", "seconds", series);
}

}  // namespace

int main(int argc, char** argv) {
  const ck::bench::Args args = ck::bench::parse_args(
      argc, argv, "Times passes_ordered_sets, passes_segment_bisect and passes_segment_tree against the I/O floor.");
  const int big = args.quick ? 100'000 : 1'000'000;
  const int bisect_cap = args.quick ? 26'214 : 262'144;
  const std::vector<Program> programs = {
      {"passes_ordered_sets", big}, {"passes_segment_bisect", bisect_cap}, {"passes_segment_tree", big}};

  ck::bench::TempDir dir;
  Rng rng(20240601);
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
  if (args.plotting()) {
    std::cout << "\nscaling (--plot)\n";
    try {
      scaling(args, dir, programs, rng);
    } catch (const std::exception& e) {
      std::cerr << "passes_perftest: " << e.what() << '\n';
      return 1;
    }
  }
  return 0;
}
