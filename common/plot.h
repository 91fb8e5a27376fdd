// Figures as PNG files, drawn by gnuplot (the gnuplot command must be installed): the data
// and the script are written to a temporary folder, gnuplot draws the picture, and the PNG is
// written to a temporary name and renamed into place.
//
//   scaling    time against n on log-log axes, one line per series, the slope of a
//              least-squares fit of log(time) on log(n) in each legend entry
//   histogram  how many values fall in each bucket, one colour per series, a vertical line
//              at a limit (the query limit)
//   bars       one group of bars per category (test group), one bar per series (program), a
//              horizontal line at a limit (the time limit)
// Each throws std::runtime_error with one line when gnuplot is missing or fails.
// Tested by plot_test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ck::plot {

struct Series {
  std::string name;
  std::vector<std::pair<double, double>> points;  // (x, y)
};

// The slope of the least-squares line through (log x, log y); nullopt with fewer than two
// points of positive x and y, or all at one x.
std::optional<double> loglog_slope(const std::vector<std::pair<double, double>>& points);

void scaling(const std::filesystem::path& png, const std::string& title, const std::string& x_label,
             const std::string& y_label, const std::vector<Series>& series);

struct Values {
  std::string name;
  std::vector<double> values;
};
void histogram(const std::filesystem::path& png, const std::string& title, const std::string& x_label,
               const std::vector<Values>& series, double bucket, std::optional<double> limit,
               const std::string& limit_label);

// values[s][c] is series s in category c (nullopt: no bar).
void bars(const std::filesystem::path& png, const std::string& title, const std::string& y_label,
          const std::vector<std::string>& categories, const std::vector<std::string>& series,
          const std::vector<std::vector<std::optional<double>>>& values, std::optional<double> limit,
          const std::string& limit_label, bool log_scale);

// Whether gnuplot can be started.
bool available();

}  // namespace ck::plot
