// The figures: the fitted slope, and each kind of figure as gnuplot draws it, read back from
// its SVG: every verdict's letters on the picture, the limit line inside the plot area (never
// on its frame, never squeezed to one side), and a run over the cut drawn as such.
#include "plot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool is_png(const fs::path& p) {
  const std::string head = slurp(p).substr(0, 8);
  return head.size() == 8 && head.substr(1, 3) == "PNG" && fs::file_size(p) > 1000;
}

// Every <text> of the SVG, its entities undone.
std::vector<std::string> texts(const std::string& svg) {
  std::vector<std::string> out;
  for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const std::size_t from = svg.find('>', at) + 1, to = svg.find("</text>", from);
    std::string t = svg.substr(from, to - from);
    for (const auto& [entity, c] : {std::pair{"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}})
      for (std::size_t k = t.find(entity); k != std::string::npos; k = t.find(entity)) t.replace(k, std::string(entity).size(), c);
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    out.push_back(t);
  }
  return out;
}

bool has_text(const std::string& svg, const std::string& want) {
  for (const auto& t : texts(svg))
    if (t == want) return true;
  return false;
}

// The data line of the plot whose key entry reads `title`. In gnuplot's SVG each plot is a
// group "gnuplot_plot_N" holding its key text and paths (with an opaque key, the key is drawn
// again later in a second group of that id); of their segments (M x,y L x,y ...) the key's
// sample is short, the data line spans the plot: the longest is the line.
std::vector<std::pair<double, double>> line_of(const std::string& svg, const std::string& title) {
  const auto groups = [&](const std::string& id, bool whole) {
    std::vector<std::string> out;
    for (std::size_t g = svg.find("<g id=\"" + id); g != std::string::npos; g = svg.find("<g id=\"" + id, g + 1)) {
      std::string group = svg.substr(g);
      if (whole && group.compare(7 + id.size(), 1, "\"") != 0) continue;  // gnuplot_plot_1 is not gnuplot_plot_10
      out.push_back(group.substr(0, group.find("</g>\n\t</g>")));  // where the plot's own group ends
    }
    return out;
  };
  for (const auto& group : groups("gnuplot_plot_", false)) {
    if (group.find("<text>" + title + "</text>") == std::string::npos) continue;
    const std::string id = group.substr(7, group.find('"', 7) - 7);
    std::vector<std::pair<double, double>> best;
    double longest = -1;
    for (const auto& g : groups(id, true)) {
      for (std::size_t d = g.find(" d='"); d != std::string::npos; d = g.find(" d='", d + 1)) {
        std::istringstream in(g.substr(d + 4, g.find('\'', d + 4) - d - 4));
        std::vector<std::vector<std::pair<double, double>>> segments;
        char op = 0, comma = 0;
        double x = 0, y = 0;
        while (in >> op >> x >> comma >> y) {
          if (op == 'M' || segments.empty()) segments.emplace_back();
          segments.back().emplace_back(x, y);
        }
        for (const auto& seg : segments) {
          const double len = std::hypot(seg.back().first - seg.front().first, seg.back().second - seg.front().second);
          if (len > longest) longest = len, best = seg;
        }
      }
    }
    return best;
  }
  return {};
}

class Figures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ck::plot::available()) GTEST_SKIP() << "gnuplot is not installed";
    dir_ = fs::temp_directory_path() / ("ck_plot_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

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

TEST(Plot, VerdictMarks) {
  EXPECT_EQ(ck::plot::verdict_tag("accepted").letters, "AC");
  EXPECT_EQ(ck::plot::verdict_tag("time_limit_exceeded").letters, "TLE");
  EXPECT_EQ(ck::plot::verdict_tag("time limit exceeded").letters, "TLE");
  EXPECT_EQ(ck::plot::verdict_tag("run_time_error").letters, "RTE");
  EXPECT_EQ(ck::plot::verdict_tag("memory limit exceeded").letters, "MLE");
  EXPECT_EQ(ck::plot::verdict_tag("query limit exceeded").letters, "WA");  // as the matrix counts it
  EXPECT_NE(ck::plot::verdict_tag("accepted").colour, ck::plot::verdict_tag("wrong_answer").colour);
}

// The time limit at the very top of the data (the slowest accepted bar is the limit), a run
// stopped at the cut, a crash: every bar lettered, the cut hatched and labelled, the limit
// line below the frame.
TEST_F(Figures, BarsCarryVerdictsAndTheLimitInsideTheArea) {
  ck::plot::BarChart chart;
  chart.title = "times";
  chart.y_label = "CPU seconds";
  chart.categories = {"small", "big"};
  chart.series = {"right", "slow", "crash"};
  const auto tag = [](const char* v) { return ck::plot::verdict_tag(v); };
  chart.bars = {{{0.01, tag("accepted")}, {1.0, tag("accepted")}},
               {{0.02, tag("accepted")}, {1.6, tag("time_limit_exceeded"), true}},
               {{0.01, tag("accepted")}, {0.001, tag("run_time_error")}}};
  chart.limit = 1.0;
  chart.limit_label = "time limit 1 s";
  chart.cut = 1.5;
  chart.cut_label = ">1.5 s";
  for (bool log : {true, false}) {
    chart.log_scale = log;
    const fs::path file = dir_ / (log ? "log.svg" : "linear.svg");
    const ck::plot::Frame f = ck::plot::bars(file, chart);
    const std::string svg = slurp(file);
    EXPECT_GT(f.y_max, 1.0 * 1.2) << "the axis reaches past the limit";
    EXPECT_LT(f.y_min, 0.001);
    for (const char* mark : {"1 AC", "2 AC", "3 AC", "2 TLE >1.5 s", "3 RTE"}) EXPECT_TRUE(has_text(svg, mark)) << mark;
    EXPECT_TRUE(has_text(svg, "time limit 1 s"));
    EXPECT_NE(svg.find("url(#gpPat"), std::string::npos) << "the end over the cut is hatched";
    const auto line = line_of(svg, "time limit 1 s");
    ASSERT_EQ(line.size(), 2u) << svg.substr(0, 400);
    EXPECT_DOUBLE_EQ(line[0].second, line[1].second) << "horizontal";
    EXPECT_GT(line[0].second, f.top + 10) << "below the frame's top";
    EXPECT_LT(line[0].second, f.bottom - 10);
    EXPECT_GE(line[0].first, f.left - 0.5);
    EXPECT_LE(line[1].first, f.right + 0.5);
  }
  EXPECT_TRUE(is_png([&] {
    const fs::path png = dir_ / "bars.png";
    ck::plot::bars(png, chart);
    return png;
  }()));
}

// The scan's sweep: most primes need a few queries, some need up to 78,497. On a linear axis
// the limit would sit in the leftmost 2 %; the log axis puts it well inside.
TEST_F(Figures, HistogramOfAWideSpreadHasALogAxisAndTheLimitWellInside) {
  std::vector<double> accepted, over;
  for (int i = 1; i <= 900; ++i) accepted.push_back(1 + i % 40);
  for (int i = 0; i < 100; ++i) over.push_back(1001 + i * 784.96);
  const fs::path file = dir_ / "h.svg";
  const ck::plot::Frame f = ck::plot::histogram(
      file, "scan", "queries",
      {{"AC accepted", accepted, ck::plot::verdict_tag("accepted").colour},
       {"WA query limit exceeded", over, ck::plot::verdict_tag("query limit exceeded").colour}},
      1000.0, "query limit 1000");
  const std::string svg = slurp(file);
  EXPECT_TRUE(has_text(svg, "AC accepted (900)"));
  EXPECT_TRUE(has_text(svg, "WA query limit exceeded (100)"));
  EXPECT_TRUE(has_text(svg, "query limit 1000"));
  EXPECT_TRUE(has_text(svg, "queries (log scale)"));
  const auto line = line_of(svg, "query limit 1000");
  ASSERT_EQ(line.size(), 2u);
  const double at = (line[0].first - f.left) / (f.right - f.left);
  EXPECT_GT(at, 0.3) << "not squeezed to the left";
  EXPECT_LT(at, 0.9);
  EXPECT_GT(f.x_max, 78'000);
}

// A narrow spread keeps a linear axis; the limit at the largest value still lies inside.
TEST_F(Figures, HistogramWithTheLimitAtTheTopValue) {
  const fs::path file = dir_ / "h.svg";
  const ck::plot::Frame f = ck::plot::histogram(
      file, "crt", "queries", {{"AC accepted", {3, 4, 4, 5, 30}, ck::plot::verdict_tag("accepted").colour}}, 30.0,
      "query limit 30");
  const std::string svg = slurp(file);
  EXPECT_FALSE(has_text(svg, "queries (log scale)"));
  const auto line = line_of(svg, "query limit 30");
  ASSERT_EQ(line.size(), 2u);
  EXPECT_LT(line[0].first, f.right - 10) << "left of the frame's right side";
  EXPECT_GT(f.x_max, 30);
  EXPECT_TRUE(has_text(svg, "AC accepted (5)"));
}

TEST_F(Figures, WindowMarksEachProgramAndBothLines) {
  const fs::path file = dir_ / "w.svg";
  ck::plot::WindowChart chart;
  chart.title = "window";
  chart.points = {{"right", 0.2, ck::plot::verdict_tag("accepted")},
                 {"slow", 1.5, ck::plot::verdict_tag("time_limit_exceeded"), true},
                 {"sluggish", 1.2, ck::plot::verdict_tag("time_limit_exceeded")}};
  chart.limit = 1.0;
  chart.limit_label = "time limit 1 s";
  chart.slow_line = 1.5;
  chart.slow_label = "too slow from 1.5 s";
  const ck::plot::Frame f = ck::plot::window(file, chart);
  const std::string svg = slurp(file);
  for (const char* mark : {"AC 0.2 s", "TLE >1.5 s", "TLE 1.2 s", "right", "slow", "time limit 1 s", "too slow from 1.5 s"})
    EXPECT_TRUE(has_text(svg, mark)) << mark;
  for (const char* title : {"time limit 1 s", "too slow from 1.5 s"}) {
    const auto line = line_of(svg, title);
    ASSERT_EQ(line.size(), 2u) << title;
    EXPECT_DOUBLE_EQ(line[0].first, line[1].first) << "vertical";
    EXPECT_GT(line[0].first, f.left + 10) << title;
    EXPECT_LT(line[0].first, f.right - 10) << title;
  }
  EXPECT_GT(f.x_max, 1.5);
  EXPECT_LT(f.x_min, 0.2);
}

TEST_F(Figures, ScalingAsPng) {
  const fs::path png = dir_ / "scaling.png";
  ck::plot::scaling(png, "time against n", "n", "seconds",
                    {{"linear", {{1e3, 0.001}, {1e4, 0.01}, {1e5, 0.1}}}, {"quadratic 'q'", {{1e3, 1e-4}, {1e4, 1e-2}}}});
  EXPECT_TRUE(is_png(png));
}

TEST(Plot, NothingToDrawIsAnError) {
  EXPECT_THROW(ck::plot::scaling("/tmp/ck_plot_none.png", "t", "x", "y", {}), std::runtime_error);
  EXPECT_THROW(ck::plot::histogram("/tmp/ck_plot_none.png", "t", "x", {{"a", {}, "#000000"}}, std::nullopt, ""),
               std::runtime_error);
  EXPECT_THROW(ck::plot::bars("/tmp/ck_plot_none.png", {}), std::runtime_error);
  EXPECT_THROW(ck::plot::window("/tmp/ck_plot_none.png", {}), std::runtime_error);
}

}  // namespace
