/*
 * Times whole programs as child processes and turns the figures into aligned tables and log-log
 * plots. parse_args comes first: it settles the number of runs and makes the plot folder, or ends
 * the process, before anything is timed. measure does the timing; measure_in_turns calls it for
 * one run at a time and works out the figures itself, and measure_beside_floor builds on that to
 * set a program against io_floor. Results travel as plain Measurement values, with no state shared
 * between calls.
 */
#include "bench.h"


#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <fmt/format.h>

#include "process.h"

namespace ck::bench {

// Sorting the times puts the fastest first and the median at index runs / 2, the upper of the two
// middle values when runs is even: 4 runs give the third smallest. runs must be at least 1, since
// both figures are read from a list with one time per run.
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
    // The time in the status is preferred, as the outside clock also counts starting the child and
    // collecting its status; it stands in when the status holds no positive time.
    times.push_back(status.wall_seconds > 0 ? status.wall_seconds : outside);
    // One failed run discards the whole measurement, so a median never includes a run that stopped
    // early.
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

// Sorts a copy, so the caller's list keeps its order. {4, 1, 3, 2} gives 3, at index 2 after
// sorting; an empty list makes at() throw std::out_of_range.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.at(values.size() / 2);
}

std::vector<Measurement> measure_in_turns(std::span<const std::vector<std::string>> commands,
                                          const std::filesystem::path& input, int rounds) {
  std::vector<std::vector<double>> times(commands.size());
  std::vector<Measurement> out(commands.size());
  for (int k = 0; k < rounds; ++k) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      // With a single run, median_seconds is simply that run's time.
      const Measurement one = measure(commands[c], input, 1);
      times[c].push_back(one.median_seconds);
      out[c].peak_rss_kib = std::max(out[c].peak_rss_kib, one.peak_rss_kib);
    }
  }
  for (std::size_t c = 0; c < commands.size(); ++c) {
    out[c].runs = rounds;
    out[c].median_seconds = median(times[c]);
    out[c].min_seconds = *std::min_element(times[c].begin(), times[c].end());
  }
  return out;
}

BesideFloor measure_beside_floor(std::span<const std::string> argv, const std::filesystem::path& input,
                                 std::string_view setup, int runs) {
  const std::vector<std::string> commands[] = {{sibling("io_floor"), "--" + std::string(setup)},
                                               {argv.begin(), argv.end()}};
  const std::vector<Measurement> m = measure_in_turns(commands, input, runs);
  // The floor ran as command 0 but BesideFloor holds the program first, hence the swapped indices.
  return {m[1], m[0]};
}

std::string sibling(std::string_view program) {
  // The link names the running executable itself, so the result does not depend on how argv[0] was
  // spelled. If it cannot be read, self is empty and the bare program name comes back.
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / program).string();
}

Args parse_args(int argc, char** argv, std::string_view what, int default_runs,
                const std::function<void(CLI::App&)>& more) {
  const std::string name = std::filesystem::path(argv[0]).filename().string();
  Args args;
  args.runs = default_runs;
  CLI::App app(std::string(what), name);
  app.add_option("--runs", args.runs, fmt::format("runs per figure; the median is reported (default {})", default_runs))
      ->type_name("N")
      ->check(CLI::Range(1, 1000).description(""));
  app.add_flag("--quick", args.quick, "smaller inputs and one run (unless --runs is given), to check that it works");
  app.add_option("--plot", args.plot_dir,
                 "also time each program at a series of sizes and write the scaling figures (PNG, through\n"
                 "gnuplot) to DIR, which is created if needed")
      ->type_name("DIR");
  if (more) more(app);
  // CallForHelp is itself a CLI::Error, so its handler must stay first, or --help would exit with
  // 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    std::exit(0);
  } catch (const CLI::Error& e) {
    fmt::print(stderr, "{}: {} (try --help)\n", name, e.what());
    std::exit(2);
  }
  // Counting the option rather than comparing its value lets an explicit --runs win even when it
  // equals the default.
  if (args.quick && app.count("--runs") == 0) args.runs = 1;
  // plotting() takes an empty folder to mean no --plot, so without this check an explicit empty
  // name would be ignored silently.
  if (app.count("--plot") && args.plot_dir.empty()) {
    fmt::print(stderr, "{}: --plot: the folder name is empty (try --help)\n", name);
    std::exit(2);
  }
  if (args.plotting()) {
    // Before any measuring: a plot run that cannot draw should not find out at the end.
    std::error_code ec;
    std::filesystem::create_directories(args.plot_dir, ec);
    if (ec || !std::filesystem::is_directory(args.plot_dir)) {
      fmt::print(stderr, "{}: cannot create the folder {}: {}\n", name, args.plot_dir.string(),
                 ec ? ec.message() : "not a folder");
      std::exit(1);
    }
    if (!plot::available()) {
      fmt::print(stderr, "{}: --plot needs gnuplot, which cannot be started (Debian: gnuplot-nox)\n", name);
      std::exit(1);
    }
  }
  return args;
}

std::vector<long> geometric_sizes(long low, long high, int count) {
  if (low < 1 || high < low || count < 2) throw std::invalid_argument("geometric_sizes: no such series");
  std::vector<long> sizes;
  // The logarithm of the factor between neighbours: 10,000 to 1,000,000 in 7 sizes gives ln(100) /
  // 6, about 0.768, a factor of about 2.154. low >= 1 keeps the logarithm finite and count >= 2
  // the divisor above zero.
  const double ratio = std::log(static_cast<double>(high) / static_cast<double>(low)) / (count - 1);
  for (int i = 0; i < count; ++i) {
    // The last size is high itself, so rounding in exp() cannot miss it.
    const long n = i == count - 1 ? high : std::lround(static_cast<double>(low) * std::exp(ratio * i));
    if (sizes.empty() || n > sizes.back()) sizes.push_back(n);
  }
  return sizes;
}

void scaling_figure(const Args& args, std::string_view benchmark, std::string_view figure, const std::string& title,
                    const std::string& x_label, const std::string& y_label, const std::vector<plot::Series>& series) {
  const std::filesystem::path png = args.plot_dir / fmt::format("{}_{}.png", benchmark, figure);
  plot::scaling(png, title, x_label, y_label, series);
  Table t({"series", "points", "slope"});
  for (const plot::Series& s : series) {
    // Linear time gives a slope near 1, quadratic near 2; a series without a slope shows "-".
    const auto slope = plot::loglog_slope(s.points);
    t.add({s.name, std::to_string(s.points.size()), slope ? fixed(*slope, 2) : "-"});
  }
  std::cout << title << ": slope of log(time) against log(" << x_label << ")\n";
  t.print();
  std::cout << "wrote " << png.string() << "\n\n";
  std::cout.flush();
}

// The header is stored as row 0, which print() relies on to keep it left-aligned.
Table::Table(std::vector<std::string> header) { rows_.push_back(std::move(header)); }

void Table::add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

void Table::print() const {
  std::vector<std::size_t> width;
  for (const auto& row : rows_) {
    if (width.size() < row.size()) width.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  // Only the first character counts, so "12.3 ms" and a lone "-" are aligned as numbers too.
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

std::string fixed(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals); }

// The unit of precision is chosen before rounding: 0.009999 s prints as "10.00 ms", 0.01 s as
// "10.0 ms".
std::string millis(double seconds) { return fixed(seconds * 1e3, seconds < 0.01 ? 2 : 1) + " ms"; }

std::string micros(double seconds) { return fixed(seconds * 1e6, 2) + " us"; }

std::string mib(long kib) { return fixed(static_cast<double>(kib) / 1024.0, 1) + " MiB"; }

}  // namespace ck::bench
