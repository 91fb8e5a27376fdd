// The verdict matrix and the test data on the tiny problem (jury/testdata/tiny): each planted
// program gets the verdict it deserves, the one declared wrong though right fails the run, the
// pinned hashes catch a changed file, a refused generator call leaves nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"
#include "testing.h"

namespace fs = std::filesystem;

namespace {

class TinyProblem : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("jury_matrix_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static fs::path tiny() { return ck::testing::source_dir() / "jury" / "testdata" / "tiny"; }

  ck::RunResult jury(std::vector<std::string> args) const {
    args.insert(args.begin(), ck::testing::bin("jury"));
    ck::RunOptions o;
    o.timeout = std::chrono::milliseconds(120'000);
    return ck::run(args, "", o);
  }
  // A copy of the tiny problem's definition and pins, to break.
  fs::path copy() const {
    fs::create_directories(dir_ / "tiny");
    for (const char* f : {"problem.yaml", "data.sha256"}) fs::copy_file(tiny() / f, dir_ / "tiny" / f);
    return dir_ / "tiny" / "problem.yaml";
  }
  fs::path dir_;
};

TEST_F(TinyProblem, EachPlantedProgramGetsItsVerdictAndTheWeakDeclarationFailsTheRun) {
  const std::string json = (dir_ / "m.json").string();
  const ck::RunResult r = jury({"matrix", "--definition", (tiny() / "problem.yaml").string(), "--out",
                                (dir_ / "data").string(), "--json", json, "--jobs", "4"});
  ASSERT_EQ(r.status.code, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("tiny_weak is declared not accepted"), std::string::npos) << r.err;

  const auto m = nlohmann::json::parse(jury::read_file(json));
  ASSERT_EQ(m["problems"].size(), 1u);
  const auto& p = m["problems"][0];
  EXPECT_EQ(p["problem"], "tiny");
  const double limit = p["time_limit"].get<double>();
  EXPECT_GE(limit, 0.1);
  EXPECT_NEAR(limit / 0.1, std::round(limit / 0.1), 1e-9) << "a multiple of the resolution";

  std::map<std::string, std::string> group;
  for (const auto& t : p["tests"]) group[t["name"]] = t["group"];
  EXPECT_EQ(group.size(), 4u);
  EXPECT_EQ(group["secret/big/01-max"], "big");
  EXPECT_EQ(group["sample/01-fixed"], "sample");

  // program -> the verdict on big (all of the other tests must be accepted).
  const std::map<std::string, std::string> on_big{
      {"tiny_right", "accepted"},           {"tiny_wrong", "wrong_answer"},
      {"tiny_slow", "time_limit_exceeded"}, {"tiny_crash", "run_time_error"},
      {"tiny_hog", "memory_limit_exceeded"}, {"tiny_weak", "accepted"}};
  std::map<std::string, int> seen;
  for (const auto& res : p["results"]) {
    const std::string program = res["program"], test = res["test"], verdict = res["verdict"];
    ++seen[program];
    const std::string want = group[test] == "big" ? on_big.at(program) : "accepted";
    EXPECT_EQ(verdict, want) << program << " on " << test << ": " << res["detail"];
    if (program == "tiny_wrong" && group[test] == "big") {
      EXPECT_NE(res["detail"].get<std::string>().find("line 1: got"), std::string::npos) << res["detail"];
    }
    if (program == "tiny_crash" && group[test] == "big") {
      EXPECT_NE(res["detail"].get<std::string>().find("SIGABRT"), std::string::npos) << res["detail"];
    }
    if (verdict == "accepted") {
      EXPECT_GT(res["memory_kib"].get<long>(), 0) << program << " on " << test;
    }
  }
  for (const auto& [program, verdict] : on_big) EXPECT_EQ(seen[program], 4) << program;

  ASSERT_EQ(p["mismatches"].size(), 1u) << p["mismatches"].dump();
  EXPECT_EQ(p["mismatches"][0]["program"], "tiny_weak");
  EXPECT_NE(p["mismatches"][0]["message"].get<std::string>().find("too weak"), std::string::npos);

  // Every program whose runs bound the time limit from below somewhere is timed on its slowest
  // such test, five times: those accepted somewhere, and tiny_weak, declared wrong_answer (a
  // wrong program's runs bound the limit as an accepted one's do).
  std::set<std::string> timed;
  for (const auto& t : p["timing"]) {
    timed.insert(t["program"]);
    EXPECT_EQ(t["runs"].size(), 5u);
    EXPECT_LE(t["min"].get<double>(), t["median"].get<double>());
    EXPECT_LE(t["median"].get<double>(), t["max"].get<double>());
  }
  EXPECT_EQ(timed.size(), 6u);
  EXPECT_EQ(timed.count("tiny_weak"), 1u);

  // No test has t = 1 or a sum of n of 20.
  const auto unreached = p["unreached_bounds"].get<std::vector<std::string>>();
  const auto has = [&](const std::string& s) {
    return std::any_of(unreached.begin(), unreached.end(), [&](const std::string& u) { return u.starts_with(s); });
  };
  EXPECT_TRUE(has("t min")) << p["unreached_bounds"].dump();
  EXPECT_TRUE(has("sum_n max")) << p["unreached_bounds"].dump();
  EXPECT_FALSE(has("n max")) << p["unreached_bounds"].dump();
  EXPECT_NE(r.out.find("bounds no test reaches: t min"), std::string::npos) << r.out;

  // The table: one row per program, the worst verdict of each group.
  EXPECT_NE(r.out.find("tiny_slow "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("TLE >"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("MLE "), std::string::npos) << r.out;

  // Selected programs whose declarations hold: exit 0, only their rows, the data reused.
  const ck::RunResult sel = jury({"matrix", "--definition", (tiny() / "problem.yaml").string(), "--out",
                                  (dir_ / "data").string(), "--json", json, "--program", "tiny_crash",
                                  "--program", "tiny_slow", "--quick"});
  EXPECT_EQ(sel.status.code, 0) << sel.out << sel.err;
  const auto s = nlohmann::json::parse(jury::read_file(json));
  std::set<std::string> rows;
  for (const auto& res : s["problems"][0]["results"]) rows.insert(res["program"]);
  EXPECT_EQ(rows, (std::set<std::string>{"tiny_crash", "tiny_slow"}));
  EXPECT_EQ(sel.out.find("tiny_weak"), std::string::npos) << sel.out;
}

TEST_F(TinyProblem, PinnedHashesCatchAChangedFileAndPinRestoresThem) {
  const fs::path yaml = copy();
  const std::string pinned = jury::read_file(dir_ / "tiny" / "data.sha256");
  std::string broken = pinned;
  const auto at = broken.find("  secret/big/01-max.in");
  ASSERT_NE(at, std::string::npos) << pinned;
  broken[at - 1] = broken[at - 1] == '0' ? '1' : '0';
  jury::write_file(dir_ / "tiny" / "data.sha256", broken);

  const std::vector<std::string> data{"data", "--definition", yaml.string(), "--out", (dir_ / "out").string()};
  const ck::RunResult changed = jury(data);
  EXPECT_EQ(changed.status.code, 1) << changed.out << changed.err;
  EXPECT_NE(changed.out.find("pin mismatch: secret/big/01-max.in changed (max seed=3)"), std::string::npos)
      << changed.out;
  EXPECT_EQ(changed.out.find("01-random.in changed"), std::string::npos) << changed.out;

  auto pin = data;
  pin.push_back("--pin");
  const ck::RunResult repinned = jury(pin);
  EXPECT_EQ(repinned.status.code, 0) << repinned.out << repinned.err;
  EXPECT_EQ(jury::read_file(dir_ / "tiny" / "data.sha256"), pinned) << "the same calls give the same bytes";

  const ck::RunResult again = jury(data);
  EXPECT_EQ(again.status.code, 0) << again.out << again.err;
  EXPECT_NE(again.out.find("(0 made, 4 reused)"), std::string::npos) << again.out;
  EXPECT_TRUE(fs::exists(dir_ / "out" / "tiny" / "secret" / "big" / "01-max.ans"));
  EXPECT_EQ(jury::read_file(dir_ / "out" / "tiny" / "sample" / "01-fixed.ans"), "6\n0\n");
}

TEST_F(TinyProblem, ARefusedGeneratorCallNamesTheTestAndLeavesNothingBehind) {
  const fs::path yaml = copy();
  std::string text = jury::read_file(yaml);
  const auto at = text.find("random seed=1 t=3 n_max=4");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 25, "random seed=1 t=9 n_max=4");  // t above t_max: the generator refuses
  jury::write_file(yaml, text);
  const ck::RunResult r = jury({"data", "--definition", yaml.string(), "--out", (dir_ / "out").string(), "--jobs", "1"});
  EXPECT_EQ(r.status.code, 4) << "a tool failed" << r.out << r.err;
  EXPECT_NE(r.err.find("secret/small/01-random: the generator call 'random seed=1 t=9 n_max=4' failed: exit status 2"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "out" / "tiny" / "secret" / "small" / "01-random.in"));
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "out"))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

// The interactive path: the hidden prime's judge under the definition's query limit, its verdicts
// mapped (a query over the limit is a wrong answer, with the judge's line as detail).
TEST_F(TinyProblem, TheJudgesVerdictsOfTheHiddenPrimeAreMapped) {
  if (ck::testing::kSanitized) GTEST_SKIP() << "the programs run under a 1 GiB address-space limit, too small for the sanitizers";
  const std::string json = (dir_ / "p.json").string();
  const fs::path yaml = ck::testing::source_dir() / "jury" / "testdata" / "tiny_prime" / "problem.yaml";
  const ck::RunResult r =
      jury({"matrix", "--definition", yaml.string(), "--out", (dir_ / "data").string(), "--json", json, "--quick"});
  ASSERT_EQ(r.status.code, 0) << r.out << r.err;
  const auto m = nlohmann::json::parse(jury::read_file(json));
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> got;
  for (const auto& res : m["problems"][0]["results"])
    got[{res["program"], res["test"]}] = {res["verdict"], res["detail"]};
  EXPECT_EQ(got.size(), 6u);
  const auto at = [&](const std::string& program, const std::string& test) { return got[{program, test}]; };
  for (const char* test : {"sample/01-fixed", "secret/far/01-fixed", "secret/far/02-adaptive"})
    EXPECT_EQ(at("prime_guess_crt", test).first, "accepted") << test;
  EXPECT_EQ(at("prime_guess_scan", "sample/01-fixed").first, "accepted");
  for (const char* test : {"secret/far/01-fixed", "secret/far/02-adaptive"}) {
    const auto [verdict, detail] = at("prime_guess_scan", test);
    EXPECT_EQ(verdict, "wrong_answer") << test;
    EXPECT_TRUE(detail.starts_with("query limit exceeded: line 1001")) << detail;
  }
}

// A problem whose answers are not unique: its own output checker judges them, in the matrix and
// in the exported package. Without the checker the tokens would differ, and the matrix says so.
TEST_F(TinyProblem, AnOutputCheckerJudgesAnswersThatAreNotUnique) {
  if (ck::testing::kSanitized) GTEST_SKIP() << "the programs are compiled by the jury without the sanitizers";
  const fs::path divisor = ck::testing::source_dir() / "jury" / "testdata" / "divisor";
  const std::string json = (dir_ / "d.json").string();
  const ck::RunResult m = jury({"matrix", "--definition", (divisor / "problem.yaml").string(), "--out",
                                (dir_ / "data").string(), "--json", json, "--quick"});
  ASSERT_EQ(m.status.code, 0) << m.out << m.err;
  const nlohmann::json matrix = nlohmann::json::parse(jury::read_file(json));  // kept while the loop reads it
  for (const auto& r : matrix["problems"][0]["results"]) {
    if (r["program"] == "divisor_largest") {
      EXPECT_EQ(r["verdict"], "accepted") << r["test"];
      EXPECT_EQ(r["message"], "every answer is a divisor as asked") << r["test"];
    }
    if (r["program"] == "divisor_itself" && r["test"] == "secret/mixed/01-random") {
      EXPECT_EQ(r["verdict"], "wrong_answer");
      EXPECT_NE(r["detail"].get<std::string>().find("is not a divisor of n between 1 and n"), std::string::npos) << r["detail"];
    }
  }
  const ck::RunResult e = jury({"export", "--definition", (divisor / "problem.yaml").string(), "--data",
                                (dir_ / "data").string(), "--out", (dir_ / "packages").string()});
  ASSERT_EQ(e.status.code, 0) << e.out << e.err;
  EXPECT_TRUE(fs::exists(dir_ / "packages" / "divisor" / "output_validator" / "divisor_checker.cpp"));
  const ck::RunResult c = jury({"check-package", (dir_ / "packages" / "divisor").string(), "--matrix", json});
  EXPECT_EQ(c.status.code, 0) << c.out << c.err;
  EXPECT_NE(c.out.find("9 verdicts equal, 0 differ"), std::string::npos) << c.out;

  // The same problem judged by comparing tokens: the other right answers are now wrong.
  fs::create_directories(dir_ / "tokens" / "divisor");
  fs::copy(divisor, dir_ / "tokens" / "divisor", fs::copy_options::recursive);
  std::string text = jury::read_file(dir_ / "tokens" / "divisor" / "problem.yaml");
  text.replace(text.find("output_validator: divisor_checker\n"), 34, "");
  jury::write_file(dir_ / "tokens" / "divisor" / "problem.yaml", text);
  const ck::RunResult t = jury({"matrix", "--definition", (dir_ / "tokens" / "divisor" / "problem.yaml").string(),
                                "--out", (dir_ / "data").string(), "--quick"});
  EXPECT_EQ(t.status.code, 1) << t.out << t.err;
  EXPECT_NE(t.err.find("divisor_largest on secret/mixed/01-random: accepted expected, got wrong_answer"),
            std::string::npos)
      << t.err;
}

// Float answers judged by the default output validator with the definition's tolerance: seven
// decimals within it, three beyond it, except on the group coarse, which has its own wider one.
// The export writes each group's arguments (and the sample's) into its test_group.yaml, and the
// package check judges the package alike.
TEST_F(TinyProblem, TheDefaultValidatorsToleranceJudgesFloatAnswers) {
  if (ck::testing::kSanitized) GTEST_SKIP() << "the programs are compiled by the jury without the sanitizers";
  const fs::path mean = ck::testing::source_dir() / "jury" / "testdata" / "mean";
  const std::string json = (dir_ / "m.json").string();
  const ck::RunResult m = jury({"matrix", "--definition", (mean / "problem.yaml").string(), "--out",
                                (dir_ / "data").string(), "--json", json, "--quick"});
  ASSERT_EQ(m.status.code, 0) << m.out << m.err;
  std::map<std::pair<std::string, std::string>, std::string> verdicts;  // (program, group) -> worst seen
  const nlohmann::json matrix = nlohmann::json::parse(jury::read_file(json));  // kept while the loop reads it
  for (const auto& r : matrix["problems"][0]["results"]) {
    const std::string test = r["test"], program = r["program"], verdict = r["verdict"];
    const std::string group = test.starts_with("sample") ? "sample" : test.substr(7, test.find('/', 7) - 7);
    std::string& v = verdicts[{program, group}];
    if (v.empty() || v == "accepted") v = verdict;
    if (program == "mean_three_places" && verdict == "wrong_answer") {
      EXPECT_NE(r["detail"].get<std::string>().find("beyond the tolerance (absolute 1e-06, relative 1e-06"),
                std::string::npos)
          << r["detail"];
    }
  }
  for (const std::string group : {"sample", "fine", "coarse"}) {
    EXPECT_EQ((verdicts[{"mean_seven_places", group}]), "accepted") << group;
    EXPECT_EQ((verdicts[{"mean_three_places", group}]), group == "coarse" ? "accepted" : "wrong_answer") << group;
  }
  const ck::RunResult e = jury({"export", "--definition", (mean / "problem.yaml").string(), "--data",
                                (dir_ / "data").string(), "--out", (dir_ / "packages").string()});
  ASSERT_EQ(e.status.code, 0) << e.out << e.err;
  const fs::path data = dir_ / "packages" / "mean" / "data";
  EXPECT_EQ(jury::read_file(data / "sample" / "test_group.yaml"), "output_validator_args: [\"float_tolerance\", \"1e-6\"]\n");
  EXPECT_EQ(jury::read_file(data / "secret" / "fine" / "test_group.yaml"),
            "full_feedback: false\noutput_validator_args: [\"float_tolerance\", \"1e-6\"]\n");
  EXPECT_EQ(jury::read_file(data / "secret" / "coarse" / "test_group.yaml"),
            "full_feedback: false\noutput_validator_args: [\"float_absolute_tolerance\", \"1e-2\"]\n");
  // The package, judged with the arguments it carries, gives every verdict the matrix gives.
  const ck::RunResult c = jury({"check-package", (dir_ / "packages" / "mean").string(), "--matrix", json});
  EXPECT_EQ(c.status.code, 0) << c.out << c.err;
  EXPECT_NE(c.out.find("15 verdicts equal, 0 differ"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("submissions/wrong_answer/mean_three_places.cpp  AC 2   WA 3"), std::string::npos) << c.out;
}

// An output checker that fails is a tool failure: the matrix says so in one line per checker
// (the test, how it failed), checks no verdict, exits 4; the export refuses to ship a checker
// that fails or rejects the reference's own answer, in one line, exit 4, and writes nothing.
TEST_F(TinyProblem, ACheckerThatFailsIsAToolFailure) {
  if (ck::testing::kSanitized) GTEST_SKIP() << "the programs are compiled by the jury without the sanitizers";
  const fs::path divisor = ck::testing::source_dir() / "jury" / "testdata" / "divisor";
  fs::create_directories(dir_ / "faulty" / "divisor");
  fs::copy(divisor, dir_ / "faulty" / "divisor", fs::copy_options::recursive);
  const fs::path yaml = dir_ / "faulty" / "divisor" / "problem.yaml";
  const std::string text = jury::read_file(yaml);
  // The lines of stderr that are the command's own (not its progress).
  const auto said = [](const std::string& err) {
    std::string out;
    for (std::size_t at = 0; at < err.size();) {
      const std::size_t nl = std::min(err.find('\n', at), err.size());
      if (err.compare(at, 5, "jury ") == 0) out += err.substr(at, nl - at) + "\n";
      at = nl + 1;
    }
    return out;
  };
  const auto faulty = [&](const std::string& how) {
    std::string t = text;
    t.replace(t.find("output_validator: divisor_checker\n"), 34,
              "output_validator: {program: divisor_faulty_checker, source: divisor_checker.cpp}\n"
              "output_validator_args: [" + how + "]\n");
    jury::write_file(yaml, t);
  };
  for (const std::string how : {"crash", "fail"}) {
    SCOPED_TRACE(how);
    faulty(how);
    const ck::RunResult m =
        jury({"matrix", "--definition", yaml.string(), "--out", (dir_ / "data").string(), "--quick"});
    EXPECT_EQ(m.status.code, 4) << m.out << m.err;
    const std::string status = how == "crash" ? "signal 6 (SIGABRT)" : "exit status 1: divisor_faulty_checker: cannot go on";
    EXPECT_EQ(said(m.err), "jury matrix: divisor: output validator divisor_faulty_checker: " + status +
                         " (on sample/01-primes, judging divisor_smallest); 8 more runs failed alike\n");
    EXPECT_EQ(m.out.find("MISMATCH"), std::string::npos) << m.out;
    const ck::RunResult e = jury({"export", "--definition", yaml.string(), "--data", (dir_ / "data").string(),
                                  "--out", (dir_ / "packages").string()});
    EXPECT_EQ(e.status.code, 4) << e.out << e.err;
    EXPECT_EQ(said(e.err), "jury export: divisor: output validator divisor_faulty_checker: " + status +
                         " on sample/01-primes: the package is not written\n");
    EXPECT_FALSE(fs::exists(dir_ / "packages" / "divisor"));
  }
  faulty("reject");
  const ck::RunResult e = jury({"export", "--definition", yaml.string(), "--data", (dir_ / "data").string(), "--out",
                                (dir_ / "packages").string()});
  EXPECT_EQ(e.status.code, 4) << e.out << e.err;
  EXPECT_EQ(said(e.err), "jury export: divisor: output validator divisor_faulty_checker rejects the reference's answer "
                   "(every output is rejected) on sample/01-primes: the package is not written\n");
  EXPECT_FALSE(fs::exists(dir_ / "packages" / "divisor"));
}

TEST_F(TinyProblem, UsageErrorsExitWithTwo) {
  EXPECT_EQ(jury({"matrix", "--jobs", "0"}).status.code, 2);
  EXPECT_EQ(jury({"data", "--no-such-option"}).status.code, 2);
  const ck::RunResult unknown = jury({"matrix", "--problem", "no_such_problem"});
  EXPECT_EQ(unknown.status.code, 2);
  EXPECT_NE(unknown.err.find("no problem 'no_such_problem'"), std::string::npos) << unknown.err;
}

}  // namespace
