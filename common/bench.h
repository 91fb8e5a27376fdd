// Whole-process timing for the benchmark commands (the *_perftest executables).
//
// measure() runs a command several times with a file on stdin and stdout discarded, and
// reports the median wall time and the largest peak resident memory (the program's own: it is
// started through ck_launch). A run that does not exit with status 0 is an error: a benchmark
// of a crashing program measures nothing. measure_in_turns() and measure_beside_floor() put a
// program and what it is compared with in turns. Table prints aligned columns that a person
// reads at a glance; fixed(), millis() and mib() format its figures.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "plot.h"
#include "temp_dir.h"

namespace ck::bench {

struct Measurement {
  double median_seconds = 0;
  double min_seconds = 0;
  long peak_rss_kib = 0;
  int runs = 0;
};

// Throws std::runtime_error (with the command and its exit status) when a run fails.
Measurement measure(std::span<const std::string> argv, const std::filesystem::path& input, int runs);

// The I/O floor: the io_floor tool reading the same file with the given stream set-up
// ("fast": unsynchronised and untied; "sync": the default coupling).
Measurement measure_floor(const std::filesystem::path& input, std::string_view setup, int runs);

// The same measurement of several commands on one input, taken in turns: each round runs
// every command once, in order, so that a change in the machine's load strikes them alike.
// Per command, the median and fastest of its rounds and its largest peak memory.
std::vector<Measurement> measure_in_turns(std::span<const std::vector<std::string>> commands,
                                          const std::filesystem::path& input, int rounds);

// A program beside its I/O floor (see measure_floor), measured in turns.
struct BesideFloor {
  Measurement program, floor;
  double ratio() const { return program.median_seconds / floor.median_seconds; }
};
BesideFloor measure_beside_floor(std::span<const std::string> argv, const std::filesystem::path& input,
                                 std::string_view setup, int runs);

double median(std::vector<double> values);  // of a non-empty list

// Path of a built executable next to the running benchmark.
std::string sibling(std::string_view program);

// The command line of every benchmark command: --runs N (default given), --quick (smaller
// inputs, one run unless --runs says otherwise), --plot DIR (also measure a series of sizes and
// write the scaling figures there), --help; `more` may add options of its own.
// A usage error prints one line and exits with status 2; --help prints the help and exits 0.
struct Args {
  int runs = 5;
  bool quick = false;
  std::filesystem::path plot_dir;  // empty without --plot
  bool plotting() const { return !plot_dir.empty(); }
};
Args parse_args(int argc, char** argv, std::string_view what, int default_runs = 5,
                const std::function<void(CLI::App&)>& more = {});

// `count` sizes from `low` to `high` (both included, count >= 2), evenly spaced on a log scale,
// rounded to whole numbers, duplicates dropped.
std::vector<long> geometric_sizes(long low, long high, int count);

// Draws the series (each a program's times against its size) on log-log axes into
// <plot dir>/<benchmark>_<figure>.png, the least-squares slope in each legend entry, then prints
// the slope of each series and the path of the picture. Throws std::runtime_error with one line
// when the figure cannot be drawn (no gnuplot, a folder that cannot be written).
void scaling_figure(const Args& args, std::string_view benchmark, std::string_view figure, const std::string& title,
                    const std::string& x_label, const std::string& y_label, const std::vector<plot::Series>& series);

// The benchmarks' folder for generated inputs.
using TempDir = ck::TempDir;

class Table {
 public:
  explicit Table(std::vector<std::string> header);
  void add(std::vector<std::string> row);
  void print() const;  // to stdout, columns aligned, numbers right-aligned

 private:
  std::vector<std::vector<std::string>> rows_;
};

std::string fixed(double value, int decimals);  // fixed(2.345, 1) == "2.3"
std::string millis(double seconds);             // "12.3 ms" ("4.56 ms" below 10 ms)
std::string micros(double seconds);             // "1.23 us"
std::string mib(long kib);                      // "7.6 MiB"

}  // namespace ck::bench
