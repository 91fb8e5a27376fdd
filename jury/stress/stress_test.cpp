// jury stress as a jury runs it: a fixed seed finds the same counterexample twice, the
// counterexample is shrunk to the least the limits allow, and bad requests end with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing.h"

namespace {

namespace fs = std::filesystem;

ck::RunResult jury(std::vector<std::string> args) {
  args.insert(args.begin(), ck::testing::bin("jury"));
  args.push_back("--bin");
  args.push_back(std::string(CK_BIN_DIR));
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(ck::testing::kSanitized ? 900 : 300);
  return ck::run(args, "", o);
}

// The report without its time figures, which differ from run to run.
// Each "DIGITS.DIGIT s" becomes "T s".
std::string without_times(const std::string& s) {
  auto digit = [&](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t j = i;
    while (digit(j)) ++j;
    if (j == i) {
      out += s[i++];
    } else if (j + 3 < s.size() && s[j] == '.' && digit(j + 1) && s[j + 2] == ' ' && s[j + 3] == 's') {
      out += "T s";
      i = j + 4;
    } else {
      out.append(s, i, j - i);
      i = j;
    }
  }
  return out;
}

std::string section(const std::string& out, const std::string& from) {
  const auto a = out.find(from);
  if (a == std::string::npos) return {};
  const auto b = out.find("\n---", a + from.size());
  return out.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

TEST(Stress, AFixedSeedFindsTheSameShrunkCounterexampleTwice) {
  const std::vector<std::string> args{"stress", "--problem", "pair_split", "--hunt", "pair_split_sorted", "--seed", "7",
                                      "--count", "20"};
  const ck::RunResult a = jury(args), b = jury(args);
  ASSERT_EQ(a.status.code, 0) << a.out << a.err;
  EXPECT_EQ(without_times(a.out), without_times(b.out));
  // One test with the least n at which a 32-bit total can wrap within the cost limits
  // (|cost| <= 10^9: two costs total at most 2 * 10^9 < 2^31, so n = 2).
  const std::string input = section(a.out, "--- input\n");
  EXPECT_EQ(input.substr(0, 4), "1\n2\n") << a.out;
}

TEST(Stress, AgreeingModeFindsNothingOutsideTheDeclaredDivergences) {
  const ck::RunResult r = jury({"stress", "--problem", "pair_split", "--seed", "3", "--count", "30"});
  EXPECT_EQ(r.status.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("no difference outside the declared divergences"), std::string::npos) << r.out;
}

TEST(Stress, BadRequestsEndWithOneLine) {
  // A definition without stress calls: a copy of a problem's definition with them cut off.
  const fs::path dir = fs::temp_directory_path() / "jury_stress_test" / "pair_split";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(ck::testing::source_dir() / "pair_split" / "submissions", dir / "submissions");  // the compiled programs
  {
    std::ifstream in(ck::testing::source_dir() / "pair_split" / "problem.yaml");
    std::ofstream out(dir / "problem.yaml");
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("stress:") || line.starts_with("divergences:")) break;
      out << line << "\n";
    }
  }
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"stress", "--problem", "nosuch"}, "nosuch"},
      {{"stress", "--problem", "pair_split", "--hunt", "nosuch"}, "'nosuch' is not a program of pair_split"},
      {{"stress", "--problem", "pair_split", "--seconds", "0"}, "a time budget must be a number above 0"},
      {{"stress", "--problem", "pair_split", "--count", "0"}, "a count must be a number above 0"},
      {{"stress", "--definition", (dir / "problem.yaml").string()}, "has no stress: generator calls"},
      {{"stress", "--problem", "pair_split", "--primes", "2..100"}, "which pair_split/problem.yaml does not declare"},
      // The command line itself: a typo names the closest command, an option error its command.
      {{"stres", "--problem", "pair_split"}, "jury: no command 'stres'; did you mean 'jury stress'?"},
      {{"stress", "--problem", "pair_split", "--bogus"}, "jury stress: the following argument was not expected: --bogus"},
      {{"stress", "--problem", "pair_split", "--seed", "x"}, "jury stress: could not convert: --seed = x"},
  };
  for (const auto& c : cases) {
    const ck::RunResult r = jury(c.args);
    EXPECT_EQ(r.status.code, 2) << c.message;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
  }
  fs::remove_all(dir.parent_path());
}

}  // namespace
