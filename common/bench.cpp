#include "bench.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "process.h"

namespace ck::bench {

Measurement measure(std::span<const std::string> argv, const std::filesystem::path& input, int runs) {
  using clock = std::chrono::steady_clock;
  std::vector<double> times;
  Measurement m;
  for (int i = 0; i < runs; ++i) {
    SpawnOptions options;
    options.in = Stream::file(input);
    options.out = Stream::discarded();
    options.err = Stream::discarded();
    options.exact_usage = true;  // our own generated inputs must not count as the program's memory
    const auto start = clock::now();
    Child child(argv, options);
    const ExitStatus status = child.wait();
    const double outside = std::chrono::duration<double>(clock::now() - start).count();
    times.push_back(status.wall_seconds > 0 ? status.wall_seconds : outside);
    if (!status.success()) {
      throw std::runtime_error(argv[0] + " on " + input.string() + " ended with " + status.describe());
    }
    m.peak_rss_kib = std::max(m.peak_rss_kib, status.peak_rss_kib);
  }
  std::sort(times.begin(), times.end());
  m.runs = runs;
  m.min_seconds = times.front();
  m.median_seconds = times[times.size() / 2];
  return m;
}

Measurement measure_floor(const std::filesystem::path& input, std::string_view setup, int runs) {
  const std::string argv[] = {sibling("io_floor"), "--" + std::string(setup)};
  return measure(argv, input, runs);
}

std::string sibling(std::string_view program) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / program).string();
}

Args parse_args(int argc, char** argv, std::string_view what, int default_runs) {
  Args args;
  args.runs = default_runs;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << "usage: " << argv[0] << " [--runs N] [--quick]\n"
                << what << "\n"
                << "  --runs N   runs per figure; the median is reported (default " << default_runs << ")\n"
                << "  --quick    smaller inputs and one run, to check that the benchmark works\n";
      std::exit(0);
    } else if (a == "--quick") {
      args.quick = true;
      args.runs = 1;
    } else if (a == "--runs" && i + 1 < argc) {
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || v < 1 || v > 1000) {
        std::cerr << argv[0] << ": --runs takes a whole number from 1 to 1000\n";
        std::exit(2);
      }
      args.runs = static_cast<int>(v);
    } else {
      std::cerr << argv[0] << ": unknown argument '" << a << "' (try --help)\n";
      std::exit(2);
    }
  }
  return args;
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "ck-bench-XXXXXX").string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder in " + templ);
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Table::Table(std::vector<std::string> header) { rows_.push_back(std::move(header)); }

void Table::add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

void Table::print() const {
  std::vector<std::size_t> width;
  for (const auto& row : rows_) {
    if (width.size() < row.size()) width.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  auto numeric = [](const std::string& s) { return !s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-'); };
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    std::string line;
    for (std::size_t c = 0; c < rows_[r].size(); ++c) {
      const std::string& cell = rows_[r][c];
      std::string pad(width[c] - cell.size(), ' ');
      if (c) line += "  ";
      line += (r > 0 && c > 0 && numeric(cell)) ? pad + cell : cell + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::cout << line << '\n';
  }
  std::cout.flush();
}

std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string millis(double seconds) { return fixed(seconds * 1e3, seconds < 0.01 ? 2 : 1) + " ms"; }

std::string mib(long kib) { return fixed(static_cast<double>(kib) / 1024.0, 1) + " MiB"; }

}  // namespace ck::bench
