/*
 * Turns the caller's numbers into gnuplot data files and a script, and has gnuplot draw them. The
 * four figure functions follow one path: they refuse input with nothing to plot, write columns of
 * numbers into a TempDir, join one plot clause per data file with commas, and pass the script to
 * draw, which runs it and reads the axes back. The script names its data files by path, so each
 * function's TempDir must live until draw returns. Titles and labels pass through quoted or
 * text_column before they reach gnuplot. Nothing is kept between calls.
 */
#include "plot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "process.h"
#include "temp_dir.h"

namespace ck::plot {
namespace fs = std::filesystem;
namespace {

// gnuplot strings are single-quoted; a quote inside is doubled.
std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// The stream is tested after the write, so a file that could not be opened and a write that failed
// at once both end in the same exception.
void write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Six significant digits, with a point as the decimal mark whatever the locale: 78497 stays
// "78497", 1234567 becomes "1.23457e+06". gnuplot reads both forms.
std::string number(double v) { return fmt::format("{:.6g}", v); }

// "#e65100" as the integer gnuplot's "lc rgb variable" reads.
long rgb(const std::string& colour) {
  // "#e65100" gives 0xe65100 = 15094016. A colour of another shape, or one where stol finds no hex
  // digit, falls back to the grey below instead of failing the figure.
  if (colour.size() == 7 && colour[0] == '#') {
    try {
      return std::stol(colour.substr(1), nullptr, 16);
    } catch (const std::exception&) {
    }
  }
  return 0x555555;
}

// A data column of text: double-quoted, without quotes inside.
std::string text_column(std::string s) {
  // Labels hold spaces, as in "2 TLE >1.5 s", and the outer quotes make gnuplot read them as one
  // column. A quote inside would end the column early, so it is dropped.
  std::erase(s, '"');
  return '"' + s + '"';
}

bool is_svg(const fs::path& file) { return file.extension() == ".svg"; }

// Runs the script, which draws into the terminal set here, moves the picture to `file`, and
// returns the axes gnuplot reports.
Frame draw(const ck::TempDir& dir, const fs::path& file, const std::string& script, int width = 960, int height = 600) {
  const bool svg = is_svg(file);
  const fs::path out = dir / (svg ? "figure.svg" : "figure.png");
  // An SVG gets a smaller canvas than a PNG: 960 by 600 becomes 864 by 480. The parameters
  // themselves are changed because the flip of the y axis further down needs the height gnuplot
  // really used.
  if (svg) {
    width = width * 9 / 10;
    height = height * 4 / 5;
  }
  // With noenhanced, characters such as _ and ^ in names and labels are printed as they are, not
  // taken as markup for subscripts and superscripts.
  const std::string terminal =
      svg ? fmt::format("set terminal svg size {},{} noenhanced font 'sans,11' background '#ffffff'\n", width, height)
          : fmt::format("set terminal pngcairo size {},{} noenhanced font ',11'\n", width, height);
  // The order matters: the terminal and output are set before the script plots, and the GPVAL
  // variables describe the axes only once a plot has been drawn, so the print follows the script.
  // "set print '-'" sends that line to standard output, where it is read back below. "unset
  // output" closes the picture file.
  write(dir / "figure.gp",
        terminal + "set output " + quoted(out.string()) + "\n" + script +
            "set print '-'\nprint sprintf('FRAME %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g', GPVAL_X_MIN, GPVAL_X_MAX, "
            "GPVAL_Y_MIN, GPVAL_Y_MAX, GPVAL_TERM_XMIN, GPVAL_TERM_XMAX, GPVAL_TERM_YMIN, GPVAL_TERM_YMAX)\n"
            "unset output\n");
  ck::RunOptions options;
  options.timeout = std::chrono::seconds(60);
  ck::RunResult r;
  try {
    r = ck::run({"gnuplot", (dir / "figure.gp").string()}, "", options);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot draw ") + file.string() + ": gnuplot: " + e.what());
  }
  // The exit status alone is not enough; the picture must exist too. The message uses gnuplot's
  // error output, or the description of the status when that output is empty.
  if (!r.status.success() || !fs::exists(out)) {
    std::string why = r.err.substr(0, r.err.find('\n', r.err.find_first_not_of('\n')));
    throw std::runtime_error("gnuplot failed on " + file.string() + ": " + (why.empty() ? r.status.describe() : why));
  }
  // If no FRAME line is found, the picture is still delivered and the Frame keeps its zeros.
  Frame f;
  const auto at = r.out.find("FRAME ");
  if (at != std::string::npos) {
    std::istringstream in(r.out.substr(at + 6));
    double tymin = 0, tymax = 0;
    in >> f.x_min >> f.x_max >> f.y_min >> f.y_max >> f.left >> f.right >> tymin >> tymax;
    // gnuplot counts from the bottom; the picture from the top.
    f.top = height - tymax;
    // The smaller y is the upper edge in the picture: with height 480, a plot area from 50 to 450
    // counted from the bottom gives top 30 and bottom 430.
    f.bottom = height - tymin;
  }
  // A bare file name has an empty parent path, which create_directories must not be given.
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  const fs::path tmp = file.string() + ".tmp";
  // The temporary folder may be on another file system, where a rename would fail, so the picture
  // is first copied next to its target. The rename then stays within one folder and replaces an
  // older picture in one step.
  fs::copy_file(out, tmp, fs::copy_options::overwrite_existing);
  fs::rename(tmp, file);
  return f;
}

// A vertical line at x from y0 to y1, with its title in the key.
std::string vertical_line(const ck::TempDir& dir, const std::string& name, double x, double y0, double y1,
                          const std::string& colour, const std::string& title, int dash) {
  // Two points, one per line, which "with lines" joins. The clause comes back without a comma, so
  // the caller puts ", " in front and must already have a plot before it.
  write(dir / name, number(x) + " " + number(y0) + "\n" + number(x) + " " + number(y1) + "\n");
  return fmt::format("{} using 1:2 with lines lw 2.5 dt {} lc rgb '{}' title {}", quoted((dir / name).string()), dash,
                     colour, quoted(title));
}

}  // namespace

// The match is exact. A name not listed here, even an unknown one, becomes a red WA and not an
// error.
Tag verdict_tag(std::string_view v) {
  if (v == "accepted") return {"AC", "#2e7d32"};
  if (v == "time_limit_exceeded" || v == "time limit exceeded") return {"TLE", "#e65100"};
  if (v == "memory_limit_exceeded" || v == "memory limit exceeded") return {"MLE", "#6a1b9a"};
  if (v == "run_time_error" || v == "runtime error") return {"RTE", "#ad1457"};
  return {"WA", "#c62828"};
}

// Runs "gnuplot --version" on each call, without caching the answer. A failure to start it counts
// as not available, so no exception derived from std::exception leaves here.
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
    // Written as a negation so that NaN is skipped along with zero and negative values, none of
    // which has a usable logarithm.
    if (!(x > 0) || !(y > 0)) continue;
    const double lx = std::log(x), ly = std::log(y);
    sx += lx, sy += ly, sxx += lx * lx, sxy += lx * ly;
    ++k;
  }
  // The usual least-squares formula over k points. den is zero when the x values are all equal,
  // and rounding can leave a tiny rest, hence the tolerance. For (10, 3) and (100, 30) den and the
  // numerator are both about 5.30, so the slope is 1.
  const double den = k * sxx - sx * sx;
  if (k < 2 || std::abs(den) < 1e-12) return std::nullopt;
  return (k * sxy - sx * sy) / den;
}

Frame scaling(const fs::path& file, const std::string& title, const std::string& x_label, const std::string& y_label,
              const std::vector<Series>& series) {
  const ck::TempDir dir("ck-plot");
  std::string plots;
  for (std::size_t i = 0; i < series.size(); ++i) {
    std::string data;
    for (const auto& [x, y] : series[i].points)
      if (x > 0 && y > 0) data += number(x) + " " + number(y) + "\n";
    // Files are named by index, so a series name may hold characters that a file name cannot.
    const std::string name = fmt::format("s{}.dat", i);
    write(dir / name, data);
    const auto slope = loglog_slope(series[i].points);
    const std::string label = series[i].name + (slope ? fmt::format(" (slope {:.2f})", *slope) : std::string());
    plots += fmt::format("{}{} using 1:2 with linespoints lw 2 pt 7 title {}", plots.empty() ? "" : ", ",
                         quoted((dir / name).string()), quoted(label));
  }
  if (plots.empty()) throw std::runtime_error("nothing to draw in " + file.string());
  return draw(dir, file,
              "set title " + quoted(title) + "\nset xlabel " + quoted(x_label) + "\nset ylabel " + quoted(y_label) +
                  "\nset logscale xy\nset grid\nset key top left\nplot " + plots + "\n");
}

Frame histogram(const fs::path& file, const std::string& title, const std::string& x_label,
                const std::vector<Values>& series, std::optional<double> limit, const std::string& limit_label) {
  double lo = 0, hi = 0;
  bool any = false;
  for (const auto& s : series)
    for (double v : s.values) {
      // Values below 1 count as 1 here, which keeps lo at 1 or more; the division hi / lo and the
      // logarithms below depend on that.
      const double x = std::max(v, 1.0);
      lo = any ? std::min(lo, x) : x;
      hi = any ? std::max(hi, x) : x;
      any = true;
    }
  if (!any) throw std::runtime_error("nothing to draw in " + file.string());
  // A log axis when the values spread wide, so that one far value does not squeeze the rest.
  const bool log_axis = hi / lo > 50;
  constexpr int kBuckets = 40;
  // Linear buckets have a whole-number width of at least 1: hi = 30 gives 1, hi = 100 gives
  // ceil(101 / 40) = 3. Log buckets grow by a constant factor instead: lo = 1 and hi = 1000 give a
  // ratio of about 1.1885, so 100 falls in bucket 26. The factor 1.0001 keeps hi itself just
  // inside the last bucket rather than on its upper edge.
  const double width = std::max(1.0, std::ceil((hi + 1) / kBuckets));
  const double ratio = log_axis ? std::pow(hi * 1.0001 / lo, 1.0 / kBuckets) : 1;
  const auto bucket = [&](double v) -> long {
    // The clamp catches rounding at both ends, so a value at lo or hi cannot land in bucket -1 or
    // 40.
    if (log_axis) return std::clamp(static_cast<long>(std::floor(std::log(std::max(v, 1.0) / lo) / std::log(ratio))), 0L,
                                    long{kBuckets - 1});
    return static_cast<long>(std::floor(std::max(v, 0.0) / width));
  };
  const auto edge = [&](long b) { return log_axis ? lo * std::pow(ratio, static_cast<double>(b)) : b * width; };
  const ck::TempDir dir("ck-plot");
  std::map<long, long> stacked;  // bucket -> count so far, the series stacked in order
  std::string plots;
  double top = 1;
  for (std::size_t i = 0; i < series.size(); ++i) {
    std::map<long, long> counts;
    for (double v : series[i].values) ++counts[bucket(v)];
    std::string data;
    for (const auto& [b, c] : counts) {
      // Each box starts where the earlier series ended in that bucket. With 3 values from the
      // first series and 2 from the second, the second box runs from 3 to 5, and top becomes at
      // least 5.
      const long below = stacked[b];
      data += fmt::format("{} {} {} {}\n", number(edge(b)), number(edge(b + 1)), below, below + c);
      stacked[b] = below + c;
      top = std::max(top, static_cast<double>(below + c));
    }
    if (data.empty()) continue;
    const std::string name = fmt::format("h{}.dat", i);
    write(dir / name, data);
    plots += fmt::format("{}{} using (($1+$2)/2):4:1:2:3:4 with boxxyerror fs solid 0.85 border lc rgb '#333333' "
                         "fc rgb '{}' title {}",
                         plots.empty() ? "" : ", ", quoted((dir / name).string()), series[i].colour,
                         quoted(fmt::format("{} ({})", series[i].name, series[i].values.size())));
  }
  // The right edge of the last bucket, not hi, so that the last box is drawn whole.
  double x_max = edge(bucket(hi) + 1);
  std::string extra;
  if (limit) {
    x_max = std::max(x_max, *limit);
    // The line ends at 1.12 times the tallest stack while the y axis goes to 1.25 times it, so it
    // stays clear of the upper frame.
    plots += ", " + vertical_line(dir, "limit.dat", *limit, 0, top * 1.12, "#c62828", limit_label, 2);
    extra += fmt::format("set label 1 {} at first {}, graph 0.96 left offset character 0.6,0 tc rgb '#c62828' front\n",
                         quoted(limit_label), number(*limit));
  }
  const std::string xrange = log_axis ? fmt::format("set logscale x\nset xrange [{}:{}]\n", number(lo / 1.5),
                                                    number(x_max * 1.6))
                                      : fmt::format("set xrange [0:{}]\n", number(x_max * 1.1 + 1));
  return draw(dir, file,
              "set title " + quoted(title) + "\nset xlabel " +
                  quoted(x_label + (log_axis ? " (log scale)" : std::string())) + "\nset ylabel 'runs'\nset grid\n" +
                  "set key top right opaque\n" + xrange + fmt::format("set yrange [0:{}]\n", number(top * 1.25)) +
                  extra + "plot " + plots + "\n");
}

Frame bars(const fs::path& file, const BarChart& chart) {
  const auto& cats = chart.categories;
  const std::size_t ns = chart.series.size();
  if (cats.empty() || ns == 0) throw std::runtime_error("nothing to draw in " + file.string());
  double least = 0, most = 0;
  bool over = false;
  for (const auto& row : chart.bars)
    for (const auto& b : row) {
      if (!b.value) continue;
      // A bar over the cut counts with the cut, not its measured value, because that is where it
      // will be drawn.
      const double v = b.over ? chart.cut : *b.value;
      over = over || b.over;
      // least is the smallest positive value, with 0 meaning none seen yet; zeros are left out
      // since a log axis cannot show them.
      if (v > 0 && (least == 0 || v < least)) least = v;
      most = std::max(most, v);
    }
  if (chart.limit) {
    if (least == 0 || *chart.limit < least) least = *chart.limit;
    most = std::max(most, *chart.limit);
  }
  if (most <= 0) most = 1;
  const bool log = chart.log_scale;
  // On a log axis bars need a positive base, a third of the smallest value: least = 0.001 gives
  // about 0.00033. The 1e-4 keeps a tiny value from stretching the axis without end.
  const double floor = log ? std::max(least > 0 ? least : 1e-3, 1e-4) / 3 : 0;
  // Room above the tallest bar and the limit for the bars' labels.
  const double ceiling = log ? most * std::pow(most / floor, 0.45) : most * 1.45;
  // A category's bars share a width of 0.8 centred on its index. With three series a slot is about
  // 0.267 and the bars of category 0 sit at -0.267, 0 and 0.267; each fills 84 % of its slot.
  const double slot = 0.8 / static_cast<double>(ns);
  std::string solid, hatched, labels;
  // Rows may be shorter than the lists of series and categories; the missing entries simply have
  // no bar.
  for (std::size_t s = 0; s < ns && s < chart.bars.size(); ++s)
    for (std::size_t c = 0; c < cats.size() && c < chart.bars[s].size(); ++c) {
      const Bar& b = chart.bars[s][c];
      if (!b.value) continue;
      const double x = static_cast<double>(c) - 0.4 + slot * (static_cast<double>(s) + 0.5);
      const double x0 = x - slot * 0.42, x1 = x + slot * 0.42;
      // On a log axis a value at or below the floor is raised just above it, so the bar keeps a
      // positive height and its label a place.
      const double end = std::max(b.over ? chart.cut : *b.value, log ? floor * 1.01 : 0.0);
      // Where the solid part ends and the hatching begins: the top 12 % of the bar's drawn height
      // on a log axis, the top 15 % on a linear one. With the cut at 1.5 on a linear axis, solid
      // goes to 1.275 and hatched from there to 1.5. A bar within the cut is solid to its end.
      const double hatch = b.over ? (log ? end / std::pow(end / floor, 0.12) : end * 0.85) : end;
      // Columns for boxxyerror: x, y, left, right, bottom, top, and the colour as an integer for
      // "lc rgb variable".
      solid += fmt::format("{} {} {} {} {} {} {}\n", number(x), number(hatch), number(x0), number(x1), number(floor),
                           number(hatch), rgb(b.tag.colour));
      if (b.over)
        hatched += fmt::format("{} {} {} {} {} {} {}\n", number(x), number(end), number(x0), number(x1), number(hatch),
                               number(end), rgb(b.tag.colour));
      labels += fmt::format("{} {} {}\n", number(x), number(end),
                            text_column(fmt::format("{} {}{}", s + 1, b.tag.letters, b.over ? " " + chart.cut_label : "")));
    }
  if (solid.empty()) throw std::runtime_error("nothing to draw in " + file.string());
  const ck::TempDir dir("ck-plot");
  write(dir / "solid.dat", solid);
  write(dir / "labels.dat", labels);
  std::string plots = quoted((dir / "solid.dat").string()) +
                      " using 1:2:3:4:5:6:7 with boxxyerror fs solid 0.85 border lc rgb '#333333' lc rgb variable "
                      "notitle";
  if (!hatched.empty()) {
    write(dir / "hatched.dat", hatched);
    plots += ", " + quoted((dir / "hatched.dat").string()) +
             " using 1:2:3:4:5:6:7 with boxxyerror fs pattern 4 border lc rgb '#333333' lc rgb variable title " +
             quoted("hatched: over the cut, " + chart.cut_label);
  }
  plots += ", " + quoted((dir / "labels.dat").string()) +
           " using 1:2:3 with labels rotate by 90 left offset 0,0.4 font ',9' notitle";
  std::string extra;
  if (chart.limit) {
    // From -0.5 to half a unit past the last category, the same span as the x range set below, so
    // the line crosses the whole plot area.
    write(dir / "limit.dat", fmt::format("-0.5 {0}\n{1} {0}\n", number(*chart.limit), cats.size() - 0.5));
    plots += ", " + quoted((dir / "limit.dat").string()) + " using 1:2 with lines lw 2.5 dt 2 lc rgb '#c62828' title " +
             quoted(chart.limit_label);
    extra += fmt::format("set label 1 {} at graph 0.01, first {} left offset 0,-0.8 tc rgb '#c62828' front\n",
                         quoted(chart.limit_label), number(*chart.limit));
  }
  std::string xtics = "set xtics (";
  for (std::size_t c = 0; c < cats.size(); ++c) xtics += fmt::format("{}{} {}", c ? ", " : "", quoted(cats[c]), c);
  xtics += ") rotate by -25 nomirror\n";
  // The programs' numbers, in the right margin.
  std::string key;
  // Label tags start at 10 because the limit's label has tag 1, and gnuplot replaces a label whose
  // tag is used again. The number shown, s + 1, matches the one over each bar; each line sits 1.3
  // characters below the last.
  for (std::size_t s = 0; s < ns; ++s)
    key += fmt::format("set label {} {} at screen 0.80, graph 1 left offset 0,{} front\n", s + 10,
                       quoted(fmt::format("{}  {}", s + 1, chart.series[s])), -1.3 * static_cast<double>(s));
  return draw(dir, file,
              "set title " + quoted(chart.title) + "\nset ylabel " +
                  quoted(chart.y_label + (log ? " (log scale)" : std::string())) +
                  "\nset rmargin at screen 0.78\nset grid ytics\nset key top left opaque\n" + xtics + key + extra +
                  fmt::format("set xrange [-0.5:{}]\n", number(static_cast<double>(cats.size()) - 0.5)) +
                  (log ? "set logscale y\n" : "") +
                  fmt::format("set yrange [{}:{}]\n", number(floor), number(ceiling)) + "plot " + plots + "\n");
}

Frame window(const fs::path& file, const WindowChart& chart) {
  // The limit must be positive because the time axis is logarithmic and the range starts from it.
  if (chart.points.empty() || !(chart.limit > 0)) throw std::runtime_error("nothing to draw in " + file.string());
  double lo = chart.limit, hi = chart.limit;
  if (chart.slow_line) hi = std::max(hi, *chart.slow_line);
  for (const auto& p : chart.points)
    if (p.value > 0) {
      lo = std::min(lo, p.value);
      hi = std::max(hi, p.value);
    }
  const double n = static_cast<double>(chart.points.size());
  const ck::TempDir dir("ck-plot");
  std::string points, labels, ytics = "set ytics (";
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    const Point& p = chart.points[i];
    // gnuplot's y grows upwards, so the rows are numbered backwards: of three points, the first
    // gets y = 2 and the last 0.
    const double y = n - 1 - static_cast<double>(i);
    // A time of zero or less has no place on a log axis, so its mark goes to the left-most value
    // in use; the label still prints the real number.
    const double v = std::max(p.value, lo);
    points += fmt::format("{} {} {} {}\n", number(v), number(y), rgb(p.tag.colour), p.over ? 9 : 7);
    labels += fmt::format("{} {} {}\n", number(v), number(y),
                          text_column(fmt::format("{} {}{}", p.tag.letters, p.over ? ">" : "",
                                                  fmt::format("{:.3g} s", p.value))));
    ytics += fmt::format("{}{} {}", i ? ", " : "", quoted(p.name), number(y));
  }
  ytics += ")\n";
  write(dir / "points.dat", points);
  write(dir / "labels.dat", labels);
  // Column 4 comes before column 3 because gnuplot expects the variable point type ahead of the
  // variable colour.
  std::string plots = quoted((dir / "points.dat").string()) +
                      " using 1:2:4:3 with points pt variable ps 2 lc rgb variable notitle, " +
                      quoted((dir / "labels.dat").string()) + " using 1:2:3 with labels offset 0,1.1 notitle";
  plots += ", " + vertical_line(dir, "limit.dat", chart.limit, -0.5, n - 0.5, "#c62828", chart.limit_label, 1);
  // The limit's label hangs from the top and the too-slow label stands at the bottom, so they do
  // not overlap when the two lines are close.
  std::string extra = fmt::format("set label 1 {} at first {}, graph 1 left offset 0.4,-0.9 tc rgb '#c62828' front\n",
                                  quoted(chart.limit_label), number(chart.limit));
  if (chart.slow_line) {
    plots += ", " + vertical_line(dir, "slow.dat", *chart.slow_line, -0.5, n - 0.5, "#e65100", chart.slow_label, 2);
    extra += fmt::format("set label 2 {} at first {}, graph 0 left offset 0.4,0.8 tc rgb '#e65100' front\n",
                         quoted(chart.slow_label), number(*chart.slow_line));
  }
  // Ranges reach a factor of 3 beyond the outermost value or line: 0.2 to 1.5 s gives about 0.067
  // to 4.5. Height grows by 60 per row with a minimum of 300, so three rows ask for 340, which
  // draw reduces to 272 for an SVG.
  return draw(dir, file,
              "set title " + quoted(chart.title) +
                  "\nset xlabel 'CPU seconds (log scale)'\nset logscale x\nset grid xtics\nset key below\n" + ytics +
                  fmt::format("set xrange [{}:{}]\nset yrange [-0.6:{}]\n", number(lo / 3), number(hi * 3),
                              number(n - 0.4)) +
                  extra + "plot " + plots + "\n",
              960, std::max(300, 160 + 60 * static_cast<int>(chart.points.size())));
}

}  // namespace ck::plot
