// The figures: the fitted slope, and each kind of picture drawn as a PNG by gnuplot.
#include "plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool is_png(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char head[8] = {};
  in.read(head, 8);
  return in && std::string(head + 1, 3) == "PNG" && fs::file_size(p) > 1000;
}

TEST(Plot, SlopeOfALogLogFit) {
  using P = std::vector<std::pair<double, double>>;
  EXPECT_NEAR(*ck::plot::loglog_slope(P{{10, 3}, {100, 30}, {1000, 300}}), 1.0, 1e-9);
  EXPECT_NEAR(*ck::plot::loglog_slope(P{{10, 1}, {100, 100}, {1000, 10000}}), 2.0, 1e-9);
  // n log n between 10^4 and 10^6 fits a slope a little above one.
  P nlogn;
  for (double n : {1e4, 1e5, 1e6}) nlogn.push_back({n, n * std::log2(n)});
  EXPECT_NEAR(*ck::plot::loglog_slope(nlogn), 1.09, 0.02);
  EXPECT_FALSE(ck::plot::loglog_slope(P{{10, 1}}));
  EXPECT_FALSE(ck::plot::loglog_slope(P{{10, 1}, {10, 2}}));       // one x only
  EXPECT_FALSE(ck::plot::loglog_slope(P{{0, 1}, {-5, 2}, {3, 0}}));  // nothing positive
}

TEST(Plot, DrawsEachKindOfFigure) {
  if (!ck::plot::available()) GTEST_SKIP() << "gnuplot is not installed";
  const fs::path dir = fs::temp_directory_path() / "ck_plot_test";
  fs::remove_all(dir);
  ck::plot::scaling(dir / "scaling.png", "time against n", "n", "seconds",
                    {{"linear", {{1e3, 0.001}, {1e4, 0.01}, {1e5, 0.1}}}, {"quadratic 'q'", {{1e3, 1e-4}, {1e4, 1e-2}}}});
  ck::plot::histogram(dir / "histogram.png", "queries", "queries", {{"a", {1, 2, 2, 3, 900, 950}}, {"b", {1000, 1000}}},
                      50, 1000, "query limit");
  ck::plot::bars(dir / "bars.png", "time per group", "seconds", {"small", "large \"x\""}, {"p", "q"},
                 {{0.01, 0.5}, {0.02, std::nullopt}}, 1.0, "time limit", true);
  for (const char* f : {"scaling.png", "histogram.png", "bars.png"}) EXPECT_TRUE(is_png(dir / f)) << f;
  fs::remove_all(dir);
}

TEST(Plot, NothingToDrawIsAnError) {
  EXPECT_THROW(ck::plot::scaling("/tmp/ck_plot_none.png", "t", "x", "y", {}), std::runtime_error);
  EXPECT_THROW(ck::plot::histogram("/tmp/ck_plot_none.png", "t", "x", {{"a", {1}}}, 0, std::nullopt, ""),
               std::runtime_error);
}

}  // namespace
