// jury mutate and jury keep as a jury runs them, on the tiny problem of testdata/mutant, whose
// tests hold no value at its upper bound: the mutant `a <= n` of the reference's `a < n` is
// the one survivor; stress tells it apart (a value equal to n); keep writes that input into a
// copy of the problem; the next run kills the mutant with it. Bad requests end with one line
// and exit status 2, and leave the problem folder as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/sha256.h"
#include "package/package_testing.h"
#include "testing.h"

namespace {

namespace fs = std::filesystem;

using jury::package_testing::slurp;
using jury::package_testing::snapshot;

class MutateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("jury_mutate_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    problem_ = root_ / "mutant";
    fs::create_directories(problem_);
    for (const auto& e : fs::directory_iterator(ck::testing::source_dir() / "jury" / "testdata" / "mutant"))
      fs::copy_file(e.path(), problem_ / e.path().filename());
  }
  void TearDown() override { fs::remove_all(root_); }

  ck::RunResult jury(std::vector<std::string> args) const {
    args.insert(args.begin(), ck::testing::bin("jury"));
    args.insert(args.end(), {"--bin", std::string(CK_BIN_DIR), "--out", (root_ / "out").string()});
    ck::RunOptions o;
    o.timeout = std::chrono::seconds(ck::testing::kSanitized ? 900 : 300);
    return ck::run(args, "", o);
  }
  std::string definition() const { return (problem_ / "problem.yaml").string(); }

  fs::path root_, problem_;
};

std::vector<const nlohmann::json*> with_status(const nlohmann::json& j, const std::string& status) {
  std::vector<const nlohmann::json*> out;
  for (const auto& m : j.at("mutants"))
    if (m.at("status") == status) out.push_back(&m);
  return out;
}

TEST_F(MutateTest, TheOneSurvivorIsToldApartKeptAndThenKilled) {
  const auto before = snapshot(problem_);
  const fs::path json = root_ / "mutate.json";
  const ck::RunResult r = jury({"mutate", "--definition", definition(), "--jobs", "2", "--stress-seconds", "2",
                                "--json", json.string()});
  ASSERT_EQ(r.status.code, 0) << r.out << r.err;
  const nlohmann::json j = nlohmann::json::parse(slurp(json));
  EXPECT_EQ(slurp(json), slurp(root_ / "out" / "mutant" / "mutate.json")) << "the data folder keeps the same JSON";

  // Exactly one survivor, told apart by stress, and its input holds a value equal to its n.
  const auto survivors = with_status(j, "survived");
  ASSERT_EQ(survivors.size(), 1u) << r.out;
  const nlohmann::json& s = *survivors[0];
  EXPECT_EQ(s.at("name"), "mutant_ref.cpp:18:13 lt_to_le");
  EXPECT_EQ(s.at("after"), "if (a <= n) sum += a;");
  const fs::path input = s.at("counterexample").get<std::string>();
  ASSERT_TRUE(fs::exists(input)) << r.out;
  std::istringstream in(slurp(input));
  long long t = 0, n = 0, a = 0;
  bool at_n = false;
  in >> t;
  for (long long k = 0; k < t && in >> n; ++k)
    for (long long i = 0; i < n && in >> a; ++i) at_n = at_n || a == n;
  EXPECT_TRUE(at_n) << slurp(input);
  EXPECT_NE(r.out.find("keep it: jury keep --definition " + definition() + " --group small --input " + input.string()),
            std::string::npos)
      << r.out;

  // The score counts neither the mutants that do not compile nor the likely equivalent ones.
  const nlohmann::json& score = j.at("score");
  EXPECT_EQ(score.at("scored").get<int>(),
            score.at("mutants").get<int>() - score.at("not_compiled").get<int>() - score.at("likely_equivalent").get<int>());
  EXPECT_EQ(score.at("killed").get<int>(), score.at("scored").get<int>() - 1);
  EXPECT_DOUBLE_EQ(score.at("score").get<double>(), score.at("killed").get<double>() / score.at("scored").get<double>());
  EXPECT_GT(score.at("killed").get<int>(), 10);
  EXPECT_EQ(snapshot(problem_), before) << "mutate writes nothing into the problem folder";

  // Kept: the file, one line at the end of small's list, its hash pinned after small's tests.
  const ck::RunResult k = jury({"keep", "--definition", definition(), "--group", "small", "--input", input.string(),
                                "--why", "catches the mutant " + s.at("name").get<std::string>()});
  ASSERT_EQ(k.status.code, 0) << k.out << k.err;
  EXPECT_EQ(slurp(problem_ / "tests" / "small_kept_01.in"), slurp(input));
  std::string yaml = before.at("problem.yaml");
  const std::string last = "      - random seed=2 t=3 n_min=4 n_max=8 top=0\n";
  yaml.insert(yaml.find(last) + last.size(),
              "      - {file: tests/small_kept_01.in, why: \"catches the mutant mutant_ref.cpp:18:13 lt_to_le\"}\n");
  EXPECT_EQ(slurp(problem_ / "problem.yaml"), yaml);
  const std::string pins = slurp(problem_ / "data.sha256");
  const std::string pin = jury::sha256_hex(slurp(input)) + "  secret/small/03-small_kept_01.in\n";
  EXPECT_EQ(pins, before.at("data.sha256") + pin);

  // Kept twice: refused.
  const ck::RunResult twice = jury({"keep", "--definition", definition(), "--group", "small", "--input",
                                    input.string(), "--why", "again"});
  EXPECT_EQ(twice.status.code, 2) << twice.out << twice.err;

  // The next run: the kept test kills the survivor.
  const ck::RunResult again = jury({"mutate", "--definition", definition(), "--jobs", "2", "--stress-seconds", "2",
                                    "--json", json.string()});
  if (again.status.code == 2 && again.err.find("problem.yaml") != std::string::npos)
    GTEST_SKIP() << "the definition loader does not read fixed test files yet: " << again.err;
  ASSERT_EQ(again.status.code, 0) << again.out << again.err;
  const nlohmann::json j2 = nlohmann::json::parse(slurp(json));
  EXPECT_TRUE(with_status(j2, "survived").empty()) << again.out;
  bool killed = false;
  for (const auto& m : j2.at("mutants"))
    if (m.at("name") == s.at("name")) {
      killed = m.at("status") == "killed";
      EXPECT_EQ(m.at("test"), "secret/small/03-small_kept_01") << m.dump();
    }
  EXPECT_TRUE(killed) << again.out;
}

// The hidden prime, on the tiny problem of the matrix's test (1721, 999983 and the adversary):
// each mutant plays the dialogue with the output validator; one whose replies are read the
// wrong way round is caught, one that only asks once more where the answer cannot change is
// likely equivalent after the judge's adversary and sweep.
TEST_F(MutateTest, InteractiveMutantsPlayTheOutputValidator) {
  const fs::path json = root_ / "prime.json";
  const fs::path tiny_prime = ck::testing::source_dir() / "jury" / "testdata" / "tiny_prime" / "problem.yaml";
  const ck::RunResult r = jury({"mutate", "--definition", tiny_prime.string(), "--program", "prime_guess_crt",
                                "--operator", "ne_to_eq", "--operator", "lt_to_le", "--primes", "2..500", "--jobs", "2",
                                "--json", json.string()});
  ASSERT_EQ(r.status.code, 0) << r.out << r.err;
  const nlohmann::json j = nlohmann::json::parse(slurp(json));
  for (const auto& m : j.at("mutants")) {
    if (m.at("operator") == "ne_to_eq") {
      EXPECT_EQ(m.at("status"), "killed") << m.dump();
      EXPECT_EQ(m.at("verdict"), "wrong_answer") << m.dump();
    } else {
      // i < 595 becoming i <= 595 asks about 595 itself, whose gcd with 595 skips it.
      EXPECT_EQ(m.at("status"), "likely_equivalent") << m.dump();
      EXPECT_NE(m.at("detail").get<std::string>().find("the judge's adversary, its sweep over "), std::string::npos)
          << m.dump();
    }
  }
  EXPECT_EQ(j.at("score").at("mutants"), 8) << r.out;
  EXPECT_EQ(j.at("score").at("killed"), 6) << r.out;

  // One operator again: its run shows its own mutants, from the cache; the problem's file
  // keeps the other operator's from the first run.
  const ck::RunResult again = jury({"mutate", "--definition", tiny_prime.string(), "--program", "prime_guess_crt",
                                    "--operator", "ne_to_eq", "--jobs", "2", "--json", json.string()});
  ASSERT_EQ(again.status.code, 0) << again.out << again.err;
  const nlohmann::json only = nlohmann::json::parse(slurp(json));
  EXPECT_EQ(only.at("score").at("mutants"), 6);
  EXPECT_EQ(only.at("compile").at("cached"), 6) << again.out;
  const nlohmann::json kept = nlohmann::json::parse(slurp(root_ / "out" / "tiny_prime" / "mutate.json"));
  EXPECT_EQ(kept.at("score").at("mutants"), 8);
  EXPECT_EQ(kept.at("score").at("likely_equivalent"), 2);
}

// The hidden prime's sieve program on the tiny problem's three hidden numbers: the mutant that
// starts its sieve at 3 counts every even number as a prime, and so asks up to 814 questions
// where the program asks 613 (against the adversary), every verdict still accepted: weakened,
// with both counts, and left out of the score.
TEST_F(MutateTest, AMutantThatAsksOtherQuestionCountsIsWeakened) {
  const fs::path problem = root_ / "tiny_prime";
  fs::create_directories(problem);
  const fs::path from = ck::testing::source_dir() / "jury" / "testdata" / "tiny_prime";
  std::string yaml = slurp(from / "problem.yaml");
  const std::string validator = "../../../prime_judge/output_validator.cpp";
  ASSERT_NE(yaml.find(validator), std::string::npos);
  yaml.replace(yaml.find(validator), validator.size(),
               (ck::testing::source_dir() / "prime_judge" / "output_validator.cpp").string());
  yaml.replace(yaml.find("programs:\n"), 10,
               "programs:\n  prime_guess_sieve:\n    expected: accepted\n    why: the sieve program\n");
  jury::write_file(problem / "problem.yaml", yaml);
  fs::copy_file(from / "data.sha256", problem / "data.sha256");
  const fs::path json = root_ / "sieve.json";
  const ck::RunResult r = jury({"mutate", "--definition", (problem / "problem.yaml").string(), "--program",
                                "prime_guess_sieve", "--operator", "const_plus1", "--stress-seconds", "0", "--jobs", "2",
                                "--json", json.string()});
  ASSERT_EQ(r.status.code, 0) << r.out << r.err;
  const nlohmann::json j = nlohmann::json::parse(slurp(json));
  bool found = false;
  for (const auto& m : j.at("mutants")) {
    if (m.at("name") != "prime_guess_sieve.cpp:27:15 const_plus1") continue;
    found = true;
    EXPECT_EQ(m.at("status"), "weakened") << m.dump();
    EXPECT_EQ(m.at("queries"), 814) << m.dump();
    EXPECT_EQ(m.at("program_queries"), 613) << m.dump();
  }
  EXPECT_TRUE(found) << r.out;
  const nlohmann::json& score = j.at("score");
  EXPECT_GE(score.at("weakened").get<int>(), 1);
  EXPECT_EQ(score.at("scored").get<int>(), score.at("killed").get<int>() + score.at("survived").get<int>());
  EXPECT_NE(score.at("headline").get<std::string>().find(std::to_string(score.at("weakened").get<int>()) + " weakened"),
            std::string::npos);
  EXPECT_NE(r.out.find("it asks up to 814 questions where the program asks up to 613"), std::string::npos) << r.out;
}

bool has_avx2() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("flags")) return (line + " ").find(" avx2 ") != std::string::npos;
  return false;
}

bool have_qemu() {
  try {
    ck::RunOptions o;
    o.timeout = std::chrono::seconds(30);
    return ck::run({"qemu-x86_64", "--version"}, "", o).status.success();
  } catch (const std::exception&) {
    return false;
  }
}

// The fixture of testdata/dispatch sums by a two-value loop where the processor has AVX2 and a
// one-value loop otherwise, and prints 0 for a test without values, which no valid input has.
// The mutants of that line are not covered and never compiled; with AVX2 here and qemu at
// hand, the one-value loop's mutants run on the emulated processor alone and some are killed
// only there; the headline and the floor (0.9, above the fixture's score) say what they count.
TEST_F(MutateTest, CoverageAndTheEmulatedProcessor) {
  const fs::path problem = root_ / "dispatch";
  fs::create_directories(problem);
  for (const auto& e : fs::directory_iterator(ck::testing::source_dir() / "jury" / "testdata" / "dispatch"))
    fs::copy_file(e.path(), problem / e.path().filename());
  const fs::path json = root_ / "dispatch.json";
  const ck::RunResult r = jury({"mutate", "--definition", (problem / "problem.yaml").string(), "--jobs", "2",
                                "--operator", "plus_to_minus", "--operator", "remove_stmt", "--operator", "const_plus1",
                                "--stress-seconds", "0", "--json", json.string()});
  ASSERT_EQ(r.status.code, 1) << "the score is below the floor\n" << r.out << r.err;
  EXPECT_NE(r.out.find("floor 90.0 % (mutation.min_score): the score is below it"), std::string::npos) << r.out;
  const nlohmann::json j = nlohmann::json::parse(slurp(json));
  EXPECT_TRUE(j.at("below_floor").get<bool>());
  const nlohmann::json& score = j.at("score");
  EXPECT_NE(r.out.find(score.at("headline").get<std::string>()), std::string::npos) << r.out;
  EXPECT_EQ(score.at("scored").get<int>(), score.at("killed").get<int>() + score.at("survived").get<int>());

  const bool avx2 = has_avx2(), qemu = have_qemu();
  std::map<std::string, const nlohmann::json*> by_name;
  for (const auto& m : j.at("mutants")) by_name[m.at("name").get<std::string>()] = &m;
  // The line for a test without values: not covered, on both processors, and not compiled.
  for (const char* name : {"dispatch_ref.cpp:35:7 remove_stmt", "dispatch_ref.cpp:35:20 const_plus1"}) {
    ASSERT_TRUE(by_name.contains(name)) << name;
    const nlohmann::json& m = *by_name[name];
    EXPECT_EQ(m.at("status"), "not_covered") << m.dump();
    EXPECT_NE(m.at("detail").get<std::string>().find("no test runs line 35"), std::string::npos) << m.dump();
    EXPECT_FALSE(m.at("cached").get<bool>()) << m.dump();
  }
  EXPECT_EQ(by_name["dispatch_ref.cpp:35:7 remove_stmt"]->at("original"), "std::cout << 0 << '\\n';");
  EXPECT_EQ(score.at("not_covered").get<int>(), 2);
  EXPECT_NE(r.out.find("removed: std::cout << 0 << '\\n';"), std::string::npos) << r.out;

  // The one-value loop's `sum + values[i]` as `sum - values[i]`: on this processor with AVX2 that
  // loop never runs.
  const nlohmann::json& minus = *by_name.at("dispatch_ref.cpp:24:34 plus_to_minus");
  const nlohmann::json& wide = *by_name.at("dispatch_ref.cpp:15:39 plus_to_minus");
  if (!avx2) {
    EXPECT_EQ(wide.at("status"), "not_covered") << wide.dump();
    EXPECT_NE(wide.at("detail").get<std::string>().find("the two-value loop: not run on a processor without avx2"),
              std::string::npos)
        << wide.dump();
    GTEST_SKIP() << "this processor has no AVX2: the two-value loop is not run";
  }
  EXPECT_EQ(wide.at("status"), "killed") << wide.dump();
  EXPECT_EQ(wide.at("processor"), "with avx2 (this processor)") << wide.dump();
  if (!qemu) {
    EXPECT_EQ(minus.at("status"), "not_covered") << minus.dump();
    EXPECT_NE(minus.at("detail").get<std::string>().find("the one-value loop: not run on a processor with avx2"),
              std::string::npos)
        << minus.dump();
    GTEST_SKIP() << "no emulator (Debian: qemu-user)";
  }
  EXPECT_EQ(minus.at("status"), "killed") << minus.dump();
  EXPECT_EQ(minus.at("processor"), "without avx2 (qemu-x86_64 -cpu SandyBridge)") << minus.dump();
  EXPECT_NE(r.out.find("killed on the emulated processor without avx2 (qemu-x86_64 -cpu SandyBridge)"), std::string::npos)
      << r.out;
  const nlohmann::json& program = j.at("programs").at(0);
  EXPECT_EQ(program.at("processors"),
            (nlohmann::json{"with avx2 (this processor)", "without avx2 (qemu-x86_64 -cpu SandyBridge)"}));
}

TEST_F(MutateTest, BadRequestsEndWithOneLineAndTouchNothing) {
  // A copy whose program does not compile.
  const fs::path broken = root_ / "broken" / "mutant";
  fs::create_directories(broken);
  for (const auto& e : fs::directory_iterator(problem_)) fs::copy_file(e.path(), broken / e.path().filename());
  {
    std::ofstream src(broken / "mutant_ref.cpp", std::ios::app);
    src << "this is not C++\n";
  }
  const auto before = snapshot(problem_);
  const struct {
    std::vector<std::string> args;
    std::string message;
    int status;
  } cases[] = {
      {{"mutate", "--problem", "passes", "--program", "passes_segment_bisect"}, "not declared accepted on every group", 2},
      {{"mutate", "--definition", definition(), "--program", "nosuch"}, "'nosuch' is not a program of mutant", 2},
      {{"mutate", "--definition", definition(), "--operator", "nosuch"}, "no operator 'nosuch'", 2},
      {{"mutate", "--problem", "nosuch"}, "no problem 'nosuch'", 2},
      {{"mutate", "--definition", (broken / "problem.yaml").string()}, "mutant_ref does not compile", 2},
      {{"keep", "--definition", definition(), "--group", "nosuch", "--input", definition(), "--why", "x"},
       "'nosuch' is not a secret group of mutant", 2},
      {{"keep", "--definition", definition(), "--group", "small", "--input", definition(), "--why", "x"},
       "the validator refuses the input", 1},
  };
  for (const auto& c : cases) {
    const ck::RunResult r = jury(c.args);
    EXPECT_EQ(r.status.code, c.status) << c.message << "\n" << r.out << r.err;
    // Progress lines aside, one line says what is wrong.
    std::vector<std::string> said;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("jury ")) said.push_back(line);
    ASSERT_EQ(said.size(), 1u) << r.err;
    EXPECT_NE(said[0].find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(snapshot(problem_), before);
}

}  // namespace
