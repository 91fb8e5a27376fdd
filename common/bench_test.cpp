// The benchmark commands' shared command line and size series (no timing here).
#include "bench.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ck::bench::Args;

// parse_args on "bench_x" followed by `words`.
Args parse(std::initializer_list<std::string> words) {
  // storage owns the characters that argv points into, so it must be filled completely before the
  // pointers are taken: a later insertion could move the strings.
  std::vector<std::string> storage{"bench_x"};
  storage.insert(storage.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  return ck::bench::parse_args(static_cast<int>(storage.size()), argv.data(), "test", 5);
}

TEST(BenchArgs, RunsQuickAndPlot) {
  EXPECT_EQ(parse({}).runs, 5);
  EXPECT_FALSE(parse({}).plotting());
  EXPECT_EQ(parse({"--quick"}).runs, 1);
  EXPECT_EQ(parse({"--quick", "--runs", "4"}).runs, 4);
  // Without gnuplot, parse_args would exit with status 1 here and take the test process with it.
  if (!ck::plot::available()) GTEST_SKIP() << "gnuplot cannot be started";
  const ck::bench::TempDir dir;
  const fs::path figures = dir / "a" / "b";
  const Args a = parse({"--plot", figures.string(), "--quick"});
  EXPECT_TRUE(a.plotting());
  EXPECT_EQ(a.plot_dir, figures);
  EXPECT_TRUE(a.quick);
  EXPECT_TRUE(fs::is_directory(figures)) << "made before any measuring";
}

// Each message is matched as a pattern against what the child process writes to stderr. Both
// --plot cases fail before the gnuplot check, so they pass on a machine without it.
TEST(BenchArgs, UsageErrorsExitWithTwo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::initializer_list<std::string> words;
    const char* message;
  };
  const Case cases[] = {
      {{"--plot"}, "--plot"},
      {{"--plot", ""}, "--plot: the folder name is empty"},
      {{"--runs", "0"}, "--runs"},
      {{"--frobnicate"}, "frobnicate"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(parse(c.words), testing::ExitedWithCode(2), c.message) << c.message;
  }
}

// Covers a folder below a regular file and the regular file itself. The folder is checked before
// gnuplot, so neither case needs it installed.
TEST(BenchArgs, PlotFolderThatCannotBeMadeEndsBeforeMeasuring) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ck::bench::TempDir dir;
  const fs::path file = dir / "file";
  std::ofstream(file) << "x";
  EXPECT_EXIT(parse({"--plot", (file / "figures").string()}), testing::ExitedWithCode(1), "cannot create the folder");
  EXPECT_EXIT(parse({"--plot", file.string()}), testing::ExitedWithCode(1), "cannot create the folder");
}

TEST(BenchSizes, GeometricSeries) {
  using V = std::vector<long>;
  EXPECT_EQ(ck::bench::geometric_sizes(10'000, 1'000'000, 7), (V{10'000, 21'544, 46'416, 100'000, 215'443, 464'159, 1'000'000}));
  EXPECT_EQ(ck::bench::geometric_sizes(2'621, 262'144, 2), (V{2'621, 262'144}));
  // The six values round to 1, 1, 2, 2, 2, 3, and only those larger than the last one kept stay.
  EXPECT_EQ(ck::bench::geometric_sizes(1, 3, 6), (V{1, 2, 3})) << "rounded sizes that repeat are dropped";
  // Equal ends make the step factor 1, so every value is 7 and one remains.
  EXPECT_EQ(ck::bench::geometric_sizes(7, 7, 3), (V{7}));
  // Each of the three calls breaks just one precondition: low below 1, high below low, count below
  // 2.
  EXPECT_THROW(ck::bench::geometric_sizes(0, 10, 3), std::invalid_argument);
  EXPECT_THROW(ck::bench::geometric_sizes(10, 5, 3), std::invalid_argument);
  EXPECT_THROW(ck::bench::geometric_sizes(1, 10, 1), std::invalid_argument);
}

}  // namespace
