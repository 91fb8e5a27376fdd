// prime_guess_perftest: what one run of each hidden-prime program costs, at its costliest
// hidden number, played against prime_judge (which puts both processes on one CPU):
//   dialogue  the whole judged run;
//   bare      the judge playing bare_dialogue for the same number of queries: round trips and
//             process start-up alone, the floor of any program asking that many queries;
//   alone     the program with its input at end, judge-less: its own set-up and computation
//             (tables, primality tests) plus writing its plan of queries, never waiting.
// dialogue / bare says how far the program is from the floor; alone says what the difference is.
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

std::string micros(double seconds) { return bench::fixed(seconds * 1e6, 2) + " us"; }

}  // namespace

int main(int argc, char** argv) {
  const bench::Args args = bench::parse_args(
      argc, argv, "Times each hidden-prime program through the judge beside a bare dialogue of as many queries.", 7);
  bench::TempDir dir;
  const auto empty = dir / "empty.in";
  { std::ofstream(empty.string()); }
  bench::Table t({"program", "x", "queries", "dialogue", "bare", "ratio", "per query", "bare per query", "alone", "peak RSS"});
  for (const Worst& w : kWorst) {
    std::cerr << "... " << w.program << " at x = " << w.x << std::endl;
    const auto dialogue = bench::measure(judged(w.x, {bench::sibling(w.program)}), empty, args.runs);
    const auto bare = bench::measure(
        judged(w.x, {bench::sibling("bare_dialogue"), std::to_string(w.queries), std::to_string(w.x)}), empty, args.runs);
    const std::string self[] = {bench::sibling(w.program)};
    const auto alone = bench::measure(self, empty, args.runs);
    const double q = static_cast<double>(w.queries);
    t.add({w.program, std::to_string(w.x), std::to_string(w.queries), bench::millis(dialogue.median_seconds),
           bench::millis(bare.median_seconds), bench::fixed(dialogue.median_seconds / bare.median_seconds, 2) + "x",
           micros(dialogue.median_seconds / q), micros(bare.median_seconds / q), bench::millis(alone.median_seconds),
           bench::mib(alone.peak_rss_kib)});
  }
  std::cout << "hidden-prime programs through prime_judge, median of " << args.runs << " runs\n";
  t.print();
  return 0;
}
