// Whole-process timing for the benchmark commands (the *_perftest executables).
//
// measure() runs a command several times with a file on stdin and stdout discarded, and
// reports the median wall time and the largest peak resident memory. A run that does not
// exit with status 0 is an error: a benchmark of a crashing program measures nothing.
// Table prints aligned columns that a person reads at a glance.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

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

// Path of a built executable next to the running benchmark.
std::string sibling(std::string_view program);

// Runs from the command line: --runs N (default given), --quick (fewer and smaller cases),
// --help. Unknown arguments are a usage error (one line, exit 2).
struct Args {
  int runs = 5;
  bool quick = false;
};
Args parse_args(int argc, char** argv, std::string_view what, int default_runs = 5);

// A fresh folder under the system's temporary folder for generated inputs, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

class Table {
 public:
  explicit Table(std::vector<std::string> header);
  void add(std::vector<std::string> row);
  void print() const;  // to stdout, columns aligned, numbers right-aligned

 private:
  std::vector<std::vector<std::string>> rows_;
};

std::string fixed(double value, int decimals);
std::string millis(double seconds);  // "12.3 ms"
std::string mib(long kib);           // "7.6 MiB"

}  // namespace ck::bench
