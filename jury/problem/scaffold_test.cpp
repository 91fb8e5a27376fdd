// `jury new` on its own: a problem laid out in a temporary tree, its validator and generators
// built as the problem's CMakeLists.txt builds them (the limits header from its definition, then
// the plain compiler with the common headers), then the matrix, stress with shrinking, the export
// and the package check on it, each as a user runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "base/files.h"
#include "testing.h"

namespace fs = std::filesystem;

namespace {

ck::RunResult run(std::vector<std::string> argv) {
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(600);
  return ck::run(argv, "", o);
}

TEST(Scaffold, ANewProblemGoesThroughMatrixStressExportAndCheck) {
  if (ck::testing::kSanitized) GTEST_SKIP() << "the problem's programs are compiled by the jury without the sanitizers";
  const auto start = std::chrono::steady_clock::now();
  const fs::path d = fs::path(CK_BIN_DIR).parent_path() / "scaffold_test";
  fs::remove_all(d);
  const std::string jury = ck::testing::bin("jury");
  const auto made = run({jury, "new", "demo_sum", "--into", (d / "tree").string()});
  ASSERT_EQ(made.status.code, 0) << made.out << made.err;
  EXPECT_NE(made.out.find("demo_sum/problem.yaml"), std::string::npos) << made.out;
  const fs::path def = d / "tree" / "demo_sum" / "problem.yaml";
  ASSERT_TRUE(fs::exists(def));
  // A second time: the folder is there, nothing is overwritten.
  EXPECT_EQ(run({jury, "new", "demo_sum", "--into", (d / "tree").string()}).status.code, 2);
  EXPECT_EQ(run({jury, "new", "Demo", "--into", (d / "tree").string()}).status.code, 2);

  // The build's part: the limits header, the validator and the generators.
  fs::create_directories(d / "bin");
  fs::create_directories(d / "generated");
  const auto limits = run({ck::testing::bin("jury_limits"), def.string(), (d / "generated" / "demo_sum_limits.h").string()});
  ASSERT_EQ(limits.status.code, 0) << limits.err;
  for (const char* tool : {"validator", "gen"}) {
    const auto c = run({"g++", "-O2", "-std=c++20", "-Wall", "-Wextra", "-Werror",
                        "-I" + (ck::testing::source_dir() / "common").string(), "-I" + (d / "generated").string(),
                        (d / "tree" / "demo_sum" / ("demo_sum_" + std::string(tool) + ".cpp")).string(), "-o",
                        (d / "bin" / ("demo_sum_" + std::string(tool))).string()});
    ASSERT_TRUE(c.status.success()) << tool << ": " << c.err;
  }
  const std::vector<std::string> where{"--definition", def.string(), "--bin", (d / "bin").string()};
  const auto with = [&](std::vector<std::string> argv, const std::vector<std::string>& more) {
    argv.insert(argv.begin(), jury);
    argv.insert(argv.end(), more.begin(), more.end());
    return run(argv);
  };
  const auto pin = with({"data", "--out", (d / "data").string(), "--pin"}, where);
  ASSERT_EQ(pin.status.code, 0) << pin.out << pin.err;

  const auto matrix = with({"matrix", "--out", (d / "data").string(), "--json", (d / "m.json").string()}, where);
  EXPECT_EQ(matrix.status.code, 0) << matrix.out << matrix.err;
  EXPECT_NE(matrix.out.find("every verdict as declared"), std::string::npos) << matrix.out;

  // Stress finds the 32-bit sum wrong and shrinks the input to one small test.
  const auto stress = with({"stress", "--out", (d / "data").string(), "--hunt", "demo_sum_int_sum", "--seed", "1",
                            "--count", "200"},
                           where);
  EXPECT_EQ(stress.status.code, 0) << stress.out << stress.err;
  EXPECT_NE(stress.out.find("demo_sum_int_sum fails"), std::string::npos) << stress.out;
  EXPECT_NE(stress.out.find("shrunk in"), std::string::npos) << stress.out;
  const auto input_at = stress.out.find("--- input\n");
  ASSERT_NE(input_at, std::string::npos) << stress.out;
  EXPECT_TRUE(stress.out.compare(input_at + 10, 2, "1\n") == 0) << "one test case left: " << stress.out.substr(input_at);

  const auto exported = with({"export", "--data", (d / "data").string(), "--out", (d / "packages").string()}, where);
  ASSERT_EQ(exported.status.code, 0) << exported.out << exported.err;
  const auto check = run({jury, "check-package", (d / "packages" / "demosum").string(), "--matrix", (d / "m.json").string()});
  EXPECT_EQ(check.status.code, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("0 differ"), std::string::npos) << check.out;
  std::cout << "  the scaffold's whole round took "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
}

}  // namespace
