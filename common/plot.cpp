#include "plot.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

#include "process.h"

namespace ck::plot {
namespace fs = std::filesystem;
namespace {

// A folder for one figure's files, removed afterwards.
class Scratch {
 public:
  Scratch() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / fmt::format("ck_plot_{:x}", (std::uint64_t{rd()} << 32) | rd());
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// gnuplot strings are single-quoted; a quote inside is doubled.
std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

void write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Runs the script, which draws into OUTPUT, and moves the picture to `png`.
void draw(const Scratch& dir, const fs::path& png, const std::string& script) {
  const fs::path out = dir / "figure.png";
  write(dir / "figure.gp",
        "set terminal pngcairo size 960,600 noenhanced font ',11'\nset output " + quoted(out.string()) + "\n" + script);
  ck::RunOptions options;
  options.timeout = std::chrono::seconds(60);
  ck::RunResult r;
  try {
    r = ck::run({"gnuplot", (dir / "figure.gp").string()}, "", options);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot draw ") + png.string() + ": gnuplot: " + e.what());
  }
  if (!r.status.success() || !fs::exists(out)) {
    std::string why = r.err.substr(0, r.err.find('\n', r.err.find_first_not_of('\n')));
    throw std::runtime_error("gnuplot failed on " + png.string() + ": " + (why.empty() ? r.status.describe() : why));
  }
  if (png.has_parent_path()) fs::create_directories(png.parent_path());
  const fs::path tmp = png.string() + ".tmp";
  fs::copy_file(out, tmp, fs::copy_options::overwrite_existing);
  fs::rename(tmp, png);
}

std::string number(double v) { return fmt::format("{:.6g}", v); }

}  // namespace

bool available() {
  try {
    ck::RunOptions options;
    options.timeout = std::chrono::seconds(10);
    return ck::run({"gnuplot", "--version"}, "", options).status.success();
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<double> loglog_slope(const std::vector<std::pair<double, double>>& points) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  int k = 0;
  for (const auto& [x, y] : points) {
    if (!(x > 0) || !(y > 0)) continue;
    const double lx = std::log(x), ly = std::log(y);
    sx += lx, sy += ly, sxx += lx * lx, sxy += lx * ly;
    ++k;
  }
  const double den = k * sxx - sx * sx;
  if (k < 2 || std::abs(den) < 1e-12) return std::nullopt;
  return (k * sxy - sx * sy) / den;
}

void scaling(const fs::path& png, const std::string& title, const std::string& x_label, const std::string& y_label,
             const std::vector<Series>& series) {
  Scratch dir;
  std::string plots;
  for (std::size_t i = 0; i < series.size(); ++i) {
    std::string data;
    for (const auto& [x, y] : series[i].points)
      if (x > 0 && y > 0) data += number(x) + " " + number(y) + "\n";
    const std::string file = fmt::format("s{}.dat", i);
    write(dir / file, data);
    const auto slope = loglog_slope(series[i].points);
    const std::string name = series[i].name + (slope ? fmt::format(" (slope {:.2f})", *slope) : std::string());
    plots += fmt::format("{}{} using 1:2 with linespoints lw 2 pt 7 title {}", plots.empty() ? "" : ", ",
                         quoted((dir / file).string()), quoted(name));
  }
  if (plots.empty()) throw std::runtime_error("nothing to draw in " + png.string());
  draw(dir, png,
       "set title " + quoted(title) + "\nset xlabel " + quoted(x_label) + "\nset ylabel " + quoted(y_label) +
           "\nset logscale xy\nset grid\nset key top left\nplot " + plots + "\n");
}

void histogram(const fs::path& png, const std::string& title, const std::string& x_label,
               const std::vector<Values>& series, double bucket, std::optional<double> limit,
               const std::string& limit_label) {
  if (!(bucket > 0)) throw std::runtime_error("a histogram needs a bucket width above 0");
  Scratch dir;
  std::string plots;
  double top = 0;
  for (std::size_t i = 0; i < series.size(); ++i) {
    std::map<long long, long long> counts;
    for (double v : series[i].values) ++counts[static_cast<long long>(std::floor(v / bucket))];
    std::string data;
    for (const auto& [b, c] : counts) {
      data += number((static_cast<double>(b) + 0.5) * bucket) + " " + std::to_string(c) + "\n";
      top = std::max(top, static_cast<double>(c));
    }
    const std::string file = fmt::format("h{}.dat", i);
    write(dir / file, data);
    plots += fmt::format("{}{} using 1:2 with boxes title {}", plots.empty() ? "" : ", ", quoted((dir / file).string()),
                         quoted(series[i].name));
  }
  if (plots.empty()) throw std::runtime_error("nothing to draw in " + png.string());
  if (limit) {
    write(dir / "limit.dat", number(*limit) + " 0\n" + number(*limit) + " " + number(top * 1.05) + "\n");
    plots += ", " + quoted((dir / "limit.dat").string()) + " using 1:2 with lines lw 3 dt 2 lc rgb 'red' title " +
             quoted(limit_label);
  }
  draw(dir, png,
       "set title " + quoted(title) + "\nset xlabel " + quoted(x_label) + "\nset ylabel 'count'\nset style fill " +
           "transparent solid 0.5 noborder\nset boxwidth " + number(bucket) +
           " absolute\nset grid\nset key top right\nset xrange [0:*]\nset yrange [0:*]\nplot " + plots + "\n");
}

void bars(const fs::path& png, const std::string& title, const std::string& y_label,
          const std::vector<std::string>& categories, const std::vector<std::string>& series,
          const std::vector<std::vector<std::optional<double>>>& values, std::optional<double> limit,
          const std::string& limit_label, bool log_scale) {
  if (categories.empty() || series.empty()) throw std::runtime_error("nothing to draw in " + png.string());
  Scratch dir;
  // One row per category: its name, then one column per series ("-" where there is no bar).
  std::string data;
  double least = 0;
  for (const auto& row : values)
    for (const auto& v : row)
      if (v && *v > 0 && (least == 0 || *v < least)) least = *v;
  for (std::size_t c = 0; c < categories.size(); ++c) {
    std::string name = categories[c];
    std::erase(name, '"');
    data += '"';
    data += name;
    data += '"';
    for (std::size_t s = 0; s < series.size(); ++s) {
      const auto& v = c < values[s].size() ? values[s][c] : std::nullopt;
      data += ' ';
      data += v ? number(log_scale ? std::max(*v, 1e-4) : *v) : std::string("-");
    }
    data += "\n";
  }
  write(dir / "bars.dat", data);
  std::string plots;
  for (std::size_t s = 0; s < series.size(); ++s)
    plots += fmt::format("{}{} using {}{} title {}", s ? ", " : "", quoted((dir / "bars.dat").string()), s + 2,
                         s == 0 ? ":xtic(1)" : "", quoted(series[s]));
  if (limit)
    plots += fmt::format(", {} with lines lw 3 dt 2 lc rgb 'red' title {}", number(*limit), quoted(limit_label));
  draw(dir, png,
       "set title " + quoted(title) + "\nset ylabel " + quoted(y_label) +
           "\nset style data histograms\nset style histogram clustered gap 1\nset style fill solid 0.8 border -1\n"
           "set boxwidth 0.9\nset xtics rotate by -30\nset grid ytics\nset key outside right\nset datafile missing '-'\n" +
           (log_scale ? "set logscale y\nset yrange [" + number(std::max(least, 1e-4) / 2) + ":*]\n" : "set yrange [0:*]\n") + "plot " + plots + "\n");
}

}  // namespace ck::plot
