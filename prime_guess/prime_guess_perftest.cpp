// prime_guess_perftest: what one run of each hidden-prime program costs, at its costliest
// hidden number, played against prime_judge (which puts both processes on one CPU):
//   dialogue  the whole judged run;
//   bare      the judge playing bare_dialogue for the same number of queries: round trips and
//             process start-up alone, the floor of any program asking that many queries;
//   alone     the program with its input at end, judge-less: its own set-up and computation
//             (tables, primality tests) plus writing its plan of queries, never waiting.
// dialogue / bare says how far the program is from the floor; alone says what the difference is.
// The three runs take turns, one of each per round, so that a busy spell on the machine falls
// on all; the table gives the fastest run of each (the least disturbed) and the median ratio.
// No target: the figures say where each program's time goes.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench.h"

namespace {

namespace bench = ck::bench;

struct Worst {
  const char* program;
  long x;
  long queries;
};

// The hidden number that costs each program the most queries.
const Worst kWorst[] = {
    {"prime_guess_crt", 999983, 871},          {"prime_guess_crt_thousand", 1999, 1118},
    {"prime_guess_buckets", 997727, 694},      {"prime_guess_sieve", 997, 613},
    {"prime_guess_bits", 999983, 1000},        {"prime_guess_scan", 999983, 78497},
};

std::vector<std::string> judged(long x, std::vector<std::string> program) {
  std::vector<std::string> argv{bench::sibling("prime_judge"), "--x", std::to_string(x), "--queries", "0", "--time", "60", "--"};
  argv.insert(argv.end(), program.begin(), program.end());
  return argv;
}

// The largest prime at most n (n >= 2).
long prime_at_most(long n) {
  auto prime = [](long v) {
    if (v < 2) return false;
    for (long d = 2; d * d <= v; ++d)
      if (v % d == 0) return false;
    return true;
  };
  while (!prime(n)) --n;
  return n;
}

// With --plot: every program's judged run against the hidden prime, seven primes spread evenly
// on a log scale from about 100 to the largest below 1,000,000.
void scaling(const bench::Args& args, const std::filesystem::path& empty) {
  std::vector<long> primes;
  for (long n : bench::geometric_sizes(100, 999'983, 7)) primes.push_back(prime_at_most(n));
  std::vector<ck::plot::Series> series;
  for (const Worst& w : kWorst) {
    ck::plot::Series s{w.program, {}};
    for (long x : primes) {
      std::cerr << "... " << w.program << " at x = " << x << std::endl;
      const std::vector<std::string> argv = judged(x, {bench::sibling(w.program)});
      s.points.emplace_back(static_cast<double>(x), bench::measure(argv, empty, args.runs).median_seconds);
    }
    series.push_back(std::move(s));
  }
  bench::scaling_figure(args, "prime_guess", "scaling",
                        "judged runs against the hidden prime, median of " + std::to_string(args.runs) + " run(s)",
                        "hidden prime x", "seconds", series);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Args args = bench::parse_args(
      argc, argv, "Times each hidden-prime program through the judge beside a bare dialogue of as many queries.", 7);
  bench::TempDir dir;
  const auto empty = dir / "empty.in";
  { std::ofstream(empty.string()); }
  bench::Table t({"program", "x", "queries", "dialogue", "bare", "ratio", "per query", "bare per query",
                  "median ratio", "alone", "peak RSS"});
  for (const Worst& w : kWorst) {
    std::cerr << "... " << w.program << " at x = " << w.x << std::endl;
    const std::vector<std::string> commands[] = {
        judged(w.x, {bench::sibling(w.program)}),
        judged(w.x, {bench::sibling("bare_dialogue"), std::to_string(w.queries), std::to_string(w.x)}),
        {bench::sibling(w.program)},
    };
    const auto times = bench::measure_in_turns(commands, empty, args.runs);
    const bench::Measurement &dialogue = times[0], &bare = times[1], &alone = times[2];
    const double q = static_cast<double>(w.queries);
    t.add({w.program, std::to_string(w.x), std::to_string(w.queries), bench::millis(dialogue.min_seconds),
           bench::millis(bare.min_seconds), bench::fixed(dialogue.min_seconds / bare.min_seconds, 2) + "x",
           bench::micros(dialogue.min_seconds / q), bench::micros(bare.min_seconds / q),
           bench::fixed(dialogue.median_seconds / bare.median_seconds, 2) + "x", bench::millis(alone.min_seconds),
           bench::mib(alone.peak_rss_kib)});
  }
  std::cout << "hidden-prime programs through prime_judge at their costliest x, fastest of " << args.runs
            << " alternating runs (median ratio beside)\n";
  t.print();
  if (args.plotting()) {
    std::cout << "\nscaling (--plot)\n";
    try {
      scaling(args, empty);
    } catch (const std::exception& e) {
      std::cerr << "prime_guess_perftest: " << e.what() << '\n';
      return 1;
    }
  }
  return 0;
}
