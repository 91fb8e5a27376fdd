// Figures drawn by gnuplot (the gnuplot command must be installed): the data and the script go
// to a temporary folder, gnuplot draws the picture, and it is written to a temporary name and
// renamed into place. A file name ending in .svg gives an SVG picture (gnuplot's svg
// terminal), any other a PNG (pngcairo).
//
//   scaling    time against n on log-log axes, one line per series, the slope of a
//              least-squares fit of log(time) on log(n) in each legend entry
//   histogram  how many values fall in each bucket, stacked by series in each series' colour
//              (one series per verdict), a labelled vertical line at a limit (the query
//              limit); a log x axis when the values spread over more than a factor of 50
//   bars       one group of bars per category (test group), one numbered bar per series
//              (program), each coloured and lettered by its verdict; a bar over the cut
//              ends hatched at the cut with the label ">X s"; a labelled limit line
//   window     one row per program on a log time axis: its time (the slowest accepted, the
//              fastest too slow), coloured and lettered by verdict, the limit and the
//              too-slow line labelled, the window between them shaded
// Every axis reaches past its limit line, so the line lies inside the plot area, never on the
// frame. The figures return their Frame (gnuplot's own account of the axes it drew), which the
// tests check the limit against. Each throws std::runtime_error with one line when gnuplot is
// missing or fails. Tested by plot_test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ck::plot {

// A verdict's mark: its letters ("TLE") and colour ("#e65100").
struct Tag {
  std::string letters;
  std::string colour;
};

// The mark of a verdict, by its name in the matrix ("time_limit_exceeded") or the judge's
// ("time limit exceeded"): AC green, TLE orange, MLE purple, RTE magenta, WA red (the judge's
// other verdicts, such as a query limit exceeded, are wrong answers).
Tag verdict_tag(std::string_view verdict);

// The axes as gnuplot drew them: the ranges in data units, and the plot area in the picture's
// units (pixels for SVG, y downwards as in the file).
struct Frame {
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  double left = 0, right = 0, top = 0, bottom = 0;
};

struct Series {
  std::string name;
  std::vector<std::pair<double, double>> points;  // (x, y)
};

// The slope of the least-squares line through (log x, log y); nullopt with fewer than two
// points of positive x and y, or all at one x.
std::optional<double> loglog_slope(const std::vector<std::pair<double, double>>& points);

Frame scaling(const std::filesystem::path& file, const std::string& title, const std::string& x_label,
              const std::string& y_label, const std::vector<Series>& series);

struct Values {
  std::string name;  // in the legend, with the count
  std::vector<double> values;
  std::string colour;
};
Frame histogram(const std::filesystem::path& file, const std::string& title, const std::string& x_label,
                const std::vector<Values>& series, std::optional<double> limit, const std::string& limit_label);

struct Bar {
  std::optional<double> value;  // nothing: no bar
  Tag tag;
  bool over = false;  // stopped at the cut: drawn up to the cut, its end hatched
};
struct BarChart {
  std::string title, y_label;
  std::vector<std::string> categories, series;
  std::vector<std::vector<Bar>> bars;  // bars[s][c]: series s in category c
  std::optional<double> limit;
  std::string limit_label;
  double cut = 0;         // where a bar over the cut ends (needed when one is over)
  std::string cut_label;  // ">3.0 s"
  bool log_scale = true;
};
Frame bars(const std::filesystem::path& file, const BarChart& chart);

struct Point {
  std::string name;
  double value = 0;
  Tag tag;
  bool over = false;  // only known to be above the value (stopped at the cut)
};
struct WindowChart {
  std::string title;
  std::vector<Point> points;  // one row each, top to bottom
  double limit = 0;
  std::string limit_label;
  std::optional<double> slow_line;  // the time a too-slow run must need
  std::string slow_label;
};
Frame window(const std::filesystem::path& file, const WindowChart& chart);

// Whether gnuplot can be started.
bool available();

}  // namespace ck::plot
