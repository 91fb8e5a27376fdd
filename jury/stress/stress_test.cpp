// jury stress as a jury runs it: a fixed seed finds the same counterexample twice, the
// counterexample is shrunk to the least the limits allow, and bad requests end with one line.
// The engine's tell_apart (what jury mutate asks of it): the test groups' shapes at fresh seeds
// beside the small rounds, and for the hidden prime the judge's sweep over the whole range with
// the question counts of every input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.h"
#include "problem/definition.h"
#include "stress/stress.h"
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
  if (ck::testing::kSanitized)
    GTEST_SKIP() << "every run is judged under the problem's memory limit, too small for the sanitizers";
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
  if (ck::testing::kSanitized)
    GTEST_SKIP() << "every run is judged under the problem's memory limit, too small for the sanitizers";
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

// The answers judged as the matrix judges them: with the problem's output validator arguments
// (the mean's float tolerance: seven decimals agree with the reference's ten digits, three do
// not, case by case), and by the problem's output checker (another divisor is right). The
// divisor problem declares no input layout: its failing file is shown as found, and said so.
TEST(Stress, JudgesByTheProblemsOwnRules) {
  if (ck::testing::kSanitized)
    GTEST_SKIP() << "every run is judged under the problem's memory limit, too small for the sanitizers";
  const fs::path root = fs::temp_directory_path() / ("jury_stress_rules_" + std::to_string(::getpid()));
  fs::remove_all(root);
  // A copy of a test problem with stress calls added.
  const auto with_stress = [&](const std::string& problem, const std::string& call) {
    const fs::path from = ck::testing::source_dir() / "jury" / "testdata" / problem;
    fs::create_directories(root / problem);
    fs::copy(from / "submissions", root / problem / "submissions");
    jury::write_file(root / problem / "problem.yaml", jury::read_file(from / "problem.yaml") + "stress:\n  - " + call + "\n");
    return std::vector<std::string>{"--definition", (root / problem / "problem.yaml").string(), "--out",
                                    (root / "out").string()};
  };
  const auto stress = [&](std::vector<std::string> args, const std::vector<std::string>& where) {
    args.insert(args.begin(), "stress");
    args.insert(args.end(), where.begin(), where.end());
    return jury(args);
  };
  const auto mean = with_stress("mean", "random seed=0 t=5 n_max=5");
  const ck::RunResult close = stress({"--count", "20", "--programs", "mean_seven_places"}, mean);
  EXPECT_EQ(close.status.code, 0) << close.out << close.err;
  const ck::RunResult far = stress({"--count", "20", "--hunt", "mean_three_places"}, mean);
  EXPECT_EQ(far.status.code, 0) << far.out << far.err;
  EXPECT_NE(far.out.find("mean_three_places answers 1.333, the reference 1.333333333"), std::string::npos) << far.out;
  EXPECT_NE(far.out.find("beyond the tolerance"), std::string::npos) << far.out;

  const auto divisor = with_stress("divisor", "random seed=0 t=5");
  const ck::RunResult other = stress({"--count", "20", "--programs", "divisor_largest"}, divisor);
  EXPECT_EQ(other.status.code, 0) << other.out << other.err;
  const ck::RunResult itself = stress({"--count", "20", "--hunt", "divisor_itself"}, divisor);
  EXPECT_EQ(itself.status.code, 0) << itself.out << itself.err;
  EXPECT_NE(itself.out.find("divisor_itself fails on test 1"), std::string::npos) << itself.out;
  EXPECT_NE(itself.out.find("is not a divisor of n between 1 and n"), std::string::npos) << itself.out;
  EXPECT_NE(itself.out.find("not shrunk: "), std::string::npos) << itself.out;
  fs::remove_all(root);
}

// tiny's stress rounds (n <= 4) never show tiny_wrong's fault, which needs n = 8: the group big's
// call at a fresh seed does. The reference under another name differs nowhere.
TEST(TellApart, TakesTheGroupsShapesAtFreshSeedsBesideTheSmallRounds) {
  if (ck::testing::kSanitized)
    GTEST_SKIP() << "every run is judged under the problem's memory limit, too small for the sanitizers";
  const fs::path dir = fs::temp_directory_path() / ("jury_tell_apart_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "tiny");
  jury::write_file(dir / "tiny" / "problem.yaml",
                   jury::read_file(ck::testing::source_dir() / "jury" / "testdata" / "tiny" / "problem.yaml") +
                       "stress:\n  - random seed=0 t=2 n_max=4\n");
  const jury::Definition def = jury::load_definition(dir / "tiny" / "problem.yaml");
  const jury::Places places{CK_BIN_DIR, ck::testing::source_dir(), dir / "out"};
  const jury::StressEngine engine(def, places, {}, std::make_shared<jury::StressMemo>());
  jury::TellApartRequest request;
  request.seconds = 4;
  const jury::Apart wrong = engine.tell_apart(engine.subject("tiny_wrong"), request);
  ASSERT_TRUE(wrong.difference) << wrong.tried;
  EXPECT_NE(wrong.difference->how.find("the groups' call 'max seed=3' at the fresh seed="), std::string::npos)
      << wrong.difference->how;
  EXPECT_NE(wrong.difference->why.find("test case"), std::string::npos) << wrong.difference->why;
  const jury::Apart same = engine.tell_apart(engine.subject("tiny_weak"), request);
  EXPECT_FALSE(same.difference) << same.difference->how;
  EXPECT_NE(same.tried.find(" rounds of stress and "), std::string::npos) << same.tried;
  EXPECT_NE(same.tried.find(" of the groups' calls at fresh seeds"), std::string::npos) << same.tried;
  EXPECT_TRUE(same.counts.empty()) << "a batch problem counts nothing";
  fs::remove_all(dir);
}

// The hidden prime's strategies: the adversary, then the sweep from the bottom and across the
// range up to its top, with each input's question counts beside the baseline's.
TEST(TellApart, SweepsTheHiddenPrimesWholeRangeWithTheCounts) {
  if (ck::testing::kSanitized)
    GTEST_SKIP() << "every run is judged under the problem's memory limit, too small for the sanitizers";
  const jury::Definition def = jury::load_definition(ck::testing::source_dir() / "prime_guess" / "problem.yaml");
  const fs::path out = fs::temp_directory_path() / ("jury_tell_apart_prime_" + std::to_string(::getpid()));
  const jury::Places places{CK_BIN_DIR, ck::testing::source_dir(), out};
  const jury::StressEngine engine(def, places, {}, std::make_shared<jury::StressMemo>());
  jury::TellApartRequest request;
  request.seconds = 3;
  request.baseline = engine.subject("prime_guess_crt");
  const jury::Apart a = engine.tell_apart(engine.subject("prime_guess_sieve"), request);
  EXPECT_FALSE(a.difference) << a.difference->how;
  EXPECT_EQ(a.counted, "queries");
  ASSERT_GT(a.counts.size(), 2u) << a.tried;
  EXPECT_EQ(a.counts.front().input, "adaptive\n");
  long long low = 1 << 30, high = 0;
  for (const auto& c : a.counts) {
    EXPECT_GE(c.program, 1) << c.input;
    EXPECT_GE(c.baseline, 1) << c.input;
    EXPECT_EQ(c.reference, -1) << "the baseline's count stands in for the reference's";
    if (c.input == "adaptive\n") continue;
    low = std::min(low, std::stoll(c.input));
    high = std::max(high, std::stoll(c.input));
  }
  EXPECT_EQ(low, 2) << a.tried;
  EXPECT_GT(high, 990000) << "the sweep reaches the top of the range, however busy the machine: " << a.tried;
  const jury::InputCounts* d = a.first_count_difference();
  ASSERT_NE(d, nullptr) << "the sieve asks fewer questions than the reference's 871";
  EXPECT_LT(d->program, d->baseline);
  EXPECT_NE(a.tried.find("pieces spread up to 1000000"), std::string::npos) << a.tried;

  // A program the adversary takes over the limit: told apart there, first.
  const jury::Apart scan = engine.tell_apart(engine.subject("prime_guess_scan"), request);
  ASSERT_TRUE(scan.difference);
  EXPECT_EQ(scan.difference->input, "adaptive\n");
  EXPECT_EQ(scan.difference->how, "the judge's adversary");
  fs::remove_all(out);
}

}  // namespace
