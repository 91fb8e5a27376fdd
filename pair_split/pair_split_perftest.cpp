// pair_split_perftest: what the pair-split programs cost.
//   1. pair_split_table at its largest n: time per count update, beside the plain loop built
//      without vectorisation (pair_split_table_plain), the two in turns. Target: 4x faster.
//   2. pair_split_sorted at its largest n, beside the time to read the same tokens with the
//      same synchronised streams, in turns. Target: at most 2x that floor.
//   3. The two searches on costs that leave nothing to prune, n growing until one run passes
//      10 s, and on all-zero costs at their largest n.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench.h"

namespace {

namespace bench = ck::bench;

// One test case of 2n items with every cost from `cost`.
template <class Cost>
void write_case_file(const std::filesystem::path& file, long n, Cost cost) {
  std::ofstream out(file);
  out << "1\n" << n << '\n';
  for (int list = 0; list < 2; ++list) {
    for (long k = 0; k < 2 * n; ++k) out << (k ? " " : "") << cost();
    out << '\n';
  }
}

void write_random_case(const std::filesystem::path& file, long n) {
  std::mt19937_64 gen(5);
  std::uniform_int_distribution<long> cost(0, 1'000'000'000);
  write_case_file(file, n, [&] { return cost(gen); });
}

// Progress on stderr before each long measurement, so a quiet terminal does not look hung.
void note(std::string_view text) { std::cerr << "... " << text << std::endl; }

bench::Measurement run(std::string_view program, const std::filesystem::path& input, int runs) {
  const std::string argv[] = {bench::sibling(program)};
  return bench::measure(argv, input, runs);
}

std::string ratio(double x) { return bench::fixed(x, 2) + "x"; }

void table(const bench::Args& args, const bench::TempDir& dir) {
  const long n = args.quick ? 20000 : 100098;
  const auto file = dir / "table.in";
  write_random_case(file, n);
  const double updates = 2.0 * static_cast<double>(n) * static_cast<double>(n + 1);
  // The plain loop takes about 25 s a run at full size: at most three rounds of the two.
  note("pair_split_table and its plain loop at n = " + std::to_string(n) + ", in turns");
  const std::vector<std::string> commands[] = {{bench::sibling("pair_split_table")},
                                               {bench::sibling("pair_split_table_plain")}};
  const auto both = bench::measure_in_turns(commands, file, std::min(args.runs, 3));
  const bench::Measurement &fast = both[0], &plain = both[1];
  std::cout << "pair_split_table, n = " << n << " (" << bench::fixed(updates / 1e9, 2) << " G count updates)\n";
  bench::Table t({"build", "median", "per update", "peak RSS", "speed-up"});
  t.add({"AVX2 (deliverable)", bench::millis(fast.median_seconds), bench::fixed(fast.median_seconds / updates * 1e9, 3) + " ns",
         bench::mib(fast.peak_rss_kib), ratio(plain.median_seconds / fast.median_seconds)});
  t.add({"plain loop, scalar", bench::millis(plain.median_seconds), bench::fixed(plain.median_seconds / updates * 1e9, 3) + " ns",
         bench::mib(plain.peak_rss_kib), "1.00x"});
  t.print();
  std::cout << "target: at least 4x faster than the scalar plain loop (a fused row that the compiler vectorises\n"
               "gives 3.6x on this machine)\n\n";
}

void sorted(const bench::Args& args, const bench::TempDir& dir) {
  const long n = args.quick ? 10000 : 100100;
  const auto file = dir / "sorted.in";
  write_random_case(file, n);
  const std::string argv[] = {bench::sibling("pair_split_sorted")};
  const auto [prog, floor] = bench::measure_beside_floor(argv, file, "sync", args.runs);
  std::cout << "pair_split_sorted, n = " << n << " (" << 4 * n << " costs)\n";
  bench::Table t({"what", "median", "min", "peak RSS", "of floor"});
  t.add({"pair_split_sorted", bench::millis(prog.median_seconds), bench::millis(prog.min_seconds), bench::mib(prog.peak_rss_kib),
         ratio(prog.median_seconds / floor.median_seconds)});
  t.add({"read floor (synchronised)", bench::millis(floor.median_seconds), bench::millis(floor.min_seconds),
         bench::mib(floor.peak_rss_kib), "1.00x"});
  t.print();
  std::cout << "target: at most 2x the floor (a straightforward implementation gives 3x on this machine)\n\n";
}

// All costs 1: every split totals 2n and no partial sum reaches it, so each search completes
// all (2n choose n) splits. Returns each search's times against the splits, for the scaling
// figure, from where the search outweighs the process's start-up.
std::vector<ck::plot::Series> searches(const bench::Args& args, const bench::TempDir& dir) {
  const double limit = args.quick ? 0.5 : 10.0;
  std::vector<ck::plot::Series> series;
  for (std::string_view program : {"pair_split_search", "pair_split_coin_search"}) {
    ck::plot::Series& s = series.emplace_back();
    note(std::string(program) + ": n = 1, 2, ... until a run passes " + bench::fixed(limit, 1) + " s");
    std::cout << program << ", all costs 1 (nothing pruned): time against n\n";
    bench::Table t({"n", "splits", "median", "per split", "growth"});
    double splits = 1, previous = 0, seconds = 0;
    // The sizes plotted: from 1 ms and ten times the start-up (the fastest run at n <= 3).
    long first_n = 0, last_n = 0;
    double start_up = 0;
    for (long n = 1; seconds <= limit; ++n) {
      splits = splits * static_cast<double>(2 * n) * static_cast<double>(2 * n - 1) / static_cast<double>(n * n);
      const auto file = dir / "search.in";
      write_case_file(file, n, [] { return 1; });
      const bench::Measurement m = run(program, file, seconds < 1.0 ? args.runs : 1);
      seconds = m.median_seconds;
      t.add({std::to_string(n), bench::fixed(splits, 0), bench::millis(seconds), bench::fixed(seconds / splits * 1e9, 1) + " ns",
             previous > 0 ? ratio(seconds / previous) : "-"});
      previous = seconds;
      if (n <= 3) start_up = n == 1 ? seconds : std::min(start_up, seconds);
      if (n > 3 && seconds >= std::max(1e-3, 10 * start_up)) {
        s.points.emplace_back(splits, seconds);
        if (first_n == 0) first_n = n;
        last_n = n;
      }
    }
    s.name = std::string(program) + " (n = " + std::to_string(first_n) + ".." + std::to_string(last_n) + ")";
    t.print();
    std::cout << '\n';
  }
  const long n = args.quick ? 5000 : 50050;
  const auto file = dir / "zeros.in";
  write_case_file(file, n, [] { return 0; });
  std::cout << "all costs 0, n = " << n << "\n";
  bench::Table t({"program", "median", "peak RSS"});
  for (std::string_view program : {"pair_split_search", "pair_split_coin_search"}) {
    const bench::Measurement m = run(program, file, args.runs);
    t.add({std::string(program), bench::millis(m.median_seconds), bench::mib(m.peak_rss_kib)});
  }
  t.print();
  return series;
}

// With --plot: the table and the sorted program on random costs at six sizes over two decades
// up to the largest n each is timed at above (the table in at most three runs: about 6 s a run
// at full size).
std::vector<ck::plot::Series> polynomial(const bench::Args& args, const bench::TempDir& dir) {
  struct Program {
    std::string name;
    long top;
    int runs;
  };
  const Program programs[] = {{"pair_split_table", args.quick ? 20000 : 100098, std::min(args.runs, 3)},
                              {"pair_split_sorted", args.quick ? 10000 : 100100, args.runs}};
  std::vector<ck::plot::Series> series;
  for (const Program& p : programs) {
    ck::plot::Series& s = series.emplace_back(ck::plot::Series{p.name, {}});
    for (long n : bench::geometric_sizes(p.top / 100, p.top, 6)) {
      const auto file = dir / "scaling.in";
      write_random_case(file, n);
      note(p.name + " at n = " + std::to_string(n));
      s.points.emplace_back(static_cast<double>(n), run(p.name, file, p.runs).median_seconds);
    }
  }
  return series;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Args args = bench::parse_args(
      argc, argv,
      "Times the pair-split programs: the table against its scalar plain loop, the sorted program against\n"
      "the synchronised read floor, and the searches against n where nothing can be pruned.");
  try {
    bench::TempDir dir;
    table(args, dir);
    sorted(args, dir);
    const auto search_series = searches(args, dir);
    if (args.plotting()) {
      std::cout << "\nscaling (--plot)\n";
      bench::scaling_figure(args, "pair_split", "scaling", "table and sorted program on random costs", "n",
                            "seconds", polynomial(args, dir));
      bench::scaling_figure(args, "pair_split", "searches", "searches on all costs 1, nothing pruned",
                            "splits searched, (2n choose n)", "seconds", search_series);
    }
  } catch (const std::exception& e) {
    std::cerr << "pair_split_perftest: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
