// The report page of a small matrix run (the tiny problems of jury/testdata), read by a real
// browser: headless Chromium loads it from the file, with no console message, no request of
// the page's own that leaves the file, a verdict table per problem whose cells match the
// matrix's JSON, the statement's math as MathML, and a screenshot kept as a test artifact
// (build/<preset>/test_artifacts/report_page.png). Chromium is found on PATH (chromium,
// chromium-browser) or through CK_CHROMIUM; without it the browser test is skipped. Beside
// it: the page's parts from the data folder (the stress record, a sweep's query counts), and
// the progress lines of the matrix when stderr is a pipe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "report/report_page.h"
#include "stress/stress_record.h"
#include "base/files.h"
#include "testing.h"

namespace fs = std::filesystem;

namespace {

std::string find_chromium() {
  if (const char* set = std::getenv("CK_CHROMIUM"); set && *set) return set;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    for (const char* name : {"chromium", "chromium-browser"}) {
      const fs::path p = fs::path(dirs.substr(at, end - at)) / name;
      if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    at = end + 1;
  }
  return {};
}

int rank(const std::string& v) {
  const std::vector<std::string> order{"accepted", "wrong_answer", "time_limit_exceeded", "memory_limit_exceeded",
                                       "run_time_error"};
  return static_cast<int>(std::find(order.begin(), order.end(), v) - order.begin());
}

// One matrix run of the tiny problems (and the tiny hidden prime, where its programs can run),
// shared by the tests: the JSON, the page, the data folder, what the matrix wrote on stderr.
class ReportPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("jury_report_test_" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    std::vector<std::string> args{ck::testing::bin("jury"), "matrix", "--definition", yaml("tiny").string()};
    // Under the sanitizers the hidden prime's programs cannot run within its address-space limit.
    if (!ck::testing::kSanitized) args.insert(args.end(), {"--definition", yaml("tiny_prime").string()});
    args.insert(args.end(), {"--out", (*dir_ / "data").string(), "--json", (*dir_ / "m.json").string(), "--report",
                             (*dir_ / "report.html").string(), "--jobs", "4"});
    ck::RunOptions o;
    o.timeout = std::chrono::milliseconds(300'000);
    run_ = new ck::RunResult(ck::run(args, "", o));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete run_;
  }
  static fs::path yaml(const char* problem) {
    return ck::testing::source_dir() / "jury" / "testdata" / problem / "problem.yaml";
  }
  static nlohmann::json matrix() { return nlohmann::json::parse(jury::read_file(*dir_ / "m.json")); }
  static fs::path* dir_;
  static ck::RunResult* run_;
};
fs::path* ReportPage::dir_ = nullptr;
ck::RunResult* ReportPage::run_ = nullptr;

TEST_F(ReportPage, TheMatrixWritesThePageAndKeepsItsExitStatus) {
  // tiny_weak is declared wrong but passes: the matrix fails, and writes the page all the same.
  EXPECT_EQ(run_->status.code, 1) << run_->out << run_->err;
  ASSERT_TRUE(fs::exists(*dir_ / "report.html")) << run_->err;
  const std::string html = jury::read_file(*dir_ / "report.html");
  EXPECT_NE(html.find("1 mismatch with the declared verdicts, in tiny."), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos) << "nothing to run";
  for (const char* fetch : {" src=", "href=\"http", "href='http", "url(http", "@import"})
    EXPECT_EQ(html.find(fetch), std::string::npos) << fetch << ": nothing to fetch";
  EXPECT_NE(html.find("<svg"), std::string::npos) << "the figures inline";
  EXPECT_LT(html.size(), 400'000u);
}

// Off a terminal the matrix's phases report in lines: the first, the last with its time.
TEST_F(ReportPage, ProgressLinesWhenStderrIsAPipe) {
  for (const char* phase : {"tiny data", "tiny runs", "tiny timing"}) {
    EXPECT_NE(run_->err.find(std::string(phase) + ": 0/"), std::string::npos) << phase << "\n" << run_->err;
    // "PHASE: N/N done in S.S s"
    const std::size_t at = run_->err.find(std::string(phase) + ": ", run_->err.find(std::string(phase) + ": 0/") + 1);
    ASSERT_NE(at, std::string::npos) << phase << "\n" << run_->err;
    const std::string line = run_->err.substr(at + std::strlen(phase) + 2, run_->err.find('\n', at) - at - std::strlen(phase) - 2);
    const std::size_t slash = line.find('/'), space = line.find(' ');
    ASSERT_NE(slash, std::string::npos) << line;
    EXPECT_EQ(line.substr(0, slash), line.substr(slash + 1, space - slash - 1)) << line;
    EXPECT_EQ(line.substr(space, 9), " done in ") << line;
    EXPECT_TRUE(line.ends_with(" s")) << line;
  }
  EXPECT_EQ(run_->err.find('\r'), std::string::npos) << "no bar redrawn in a pipe";
}

// The parts that come from the data folder: the last stress run and a sweep's query counts.
TEST_F(ReportPage, TheStressRecordAndASweepsCountsAppear) {
  if (ck::testing::kSanitized) GTEST_SKIP() << "the hidden prime's runs are left out under the sanitizers";
  jury::StressRecord s;
  s.problem = "tiny";
  s.seed = 7;
  s.rounds = 12;
  s.found = true;
  s.program = "tiny_wrong";
  s.why = "test case 1: tiny_wrong answers 41, the reference 40";
  s.call = "random seed=1 t=3 n_max=8 (seed=18)";
  s.input = "1\n8\n5 5 5 5 5 5 5 5\n";
  s.original_bytes = 90;
  s.reference = "tiny_right";
  s.reference_output = "40\n";
  s.program_output = "41\n";
  jury::save_stress_record(*dir_ / "data", s);
  fs::create_directories(*dir_ / "data" / "tiny_prime" / "counts");
  std::string counts;
  for (int x = 2; x < 3000; ++x) counts += std::to_string(x) + " " + std::to_string(x % 97 + 1) + " accepted\n";
  counts += "999983 78497 query limit exceeded\n";
  jury::write_file(*dir_ / "data" / "tiny_prime" / "counts" / "prime_guess_scan.txt", counts);
  // A mutation run of tiny: three of four scored mutants killed, one survivor with its input,
  // one not covered, below the floor of 80 %.
  jury::write_file(*dir_ / "data" / "tiny" / "survivor.in", "1\n3\n3 3 3\n");
  const std::string score = R"({"mutants": 6, "killed": 3, "survived": 1, "likely_equivalent": 1, "not_compiled": 0,
                                 "not_covered": 1, "scored": 4, "score": 0.75,
                                 "headline": "score 75.0 % of 4 scored; left out: 1 likely equivalent, 1 not covered"})";
  jury::write_file(*dir_ / "data" / "tiny" / "mutate.json",
                   R"({"problem": "tiny", "time_limit": 1.0, "seconds": 12.5, "keep_group": "small",
                       "keep_problem": "--problem tiny", "min_score": 0.8, "below_floor": true, "score": )" + score + R"(,
                       "programs": [{"program": "tiny_right", "score": )" + score + R"(}],
                       "operators": [{"operator": "lt_to_le", "doc": "< becomes <=", "score": )" + score + R"(}],
                       "mutants": [{"name": "tiny_right.cpp:9:12 lt_to_le", "status": "survived",
                                    "before": "if (a < n) s += a;", "after": "if (a <= n) s += a;",
                                    "detail": "tiny_right answers 9, the reference 6",
                                    "counterexample": ")" + (*dir_ / "data" / "tiny" / "survivor.in").string() + R"("},
                                   {"name": "tiny_right.cpp:12:5 remove_stmt", "status": "not_covered",
                                    "operator": "remove_stmt", "original": "s = 0;", "before": "if (n == 0) s = 0;",
                                    "after": "if (n == 0) ;", "detail": "no test runs line 12"}]})");

  const fs::path page = *dir_ / "again.html";
  const ck::RunResult r = ck::run({ck::testing::bin("jury"), "report", "--matrix", (*dir_ / "m.json").string(),
                                   "--definition", yaml("tiny").string(), "--definition", yaml("tiny_prime").string(),
                                   "--data", (*dir_ / "data").string(), "--out", page.string()},
                                  "");
  ASSERT_EQ(r.status.code, 0) << r.err;
  EXPECT_EQ(r.out, page.string() + "\n") << "it says where the page is";
  const std::string html = jury::read_file(page);
  EXPECT_NE(html.find("<b>tiny_wrong</b> fails on <code>random seed=1 t=3 n_max=8 (seed=18)</code>"), std::string::npos);
  EXPECT_NE(html.find("<pre>1\n8\n5 5 5 5 5 5 5 5\n</pre>"), std::string::npos);
  EXPECT_NE(html.find("shrunk from 90 to"), std::string::npos);
  EXPECT_NE(html.find("a sweep over 2999 primes (prime_guess_scan.txt)"), std::string::npos);
  EXPECT_NE(html.find("queries in the matrix"), std::string::npos) << "the matrix's own runs, from the judge's lines";
  EXPECT_NE(html.find("No stress run recorded (<code>jury stress --problem tiny_prime"), std::string::npos);
  EXPECT_NE(html.find("<b>score 75.0 % of 4 scored; left out: 1 likely equivalent, 1 not covered</b>"), std::string::npos);
  EXPECT_NE(html.find("below the floor of 80.0 %"), std::string::npos);
  EXPECT_NE(html.find("The tests catch 3 of the 4 mutants"), std::string::npos);
  EXPECT_NE(html.find("<summary>Not covered: on a line no test runs (1)</summary>"), std::string::npos);
  EXPECT_NE(html.find("<code>s = 0;</code> removed from <code>if (n == 0) s = 0;</code>. no test runs line 12"),
            std::string::npos);
  EXPECT_NE(html.find("<code>tiny_right.cpp:9:12 lt_to_le</code>: <code>if (a &lt; n) s += a;</code> became "
                      "<code>if (a &lt;= n) s += a;</code>"),
            std::string::npos);
  EXPECT_NE(html.find("<pre>1\n3\n3 3 3\n</pre>"), std::string::npos);
  EXPECT_NE(html.find("<code>jury keep --problem tiny --group small --input " +
                      (*dir_ / "data" / "tiny" / "survivor.in").string()),
            std::string::npos);
  EXPECT_NE(html.find("No mutation run recorded (<code>jury mutate --problem tiny_prime"), std::string::npos);

  // A matrix file that is not one: one line, exit 2 (a usage error).
  jury::write_file(*dir_ / "bad.json", "{\"x\": 1}");
  const ck::RunResult bad = ck::run({ck::testing::bin("jury"), "report", "--matrix", (*dir_ / "bad.json").string(),
                                     "--definition", yaml("tiny").string(), "--out", (*dir_ / "bad.html").string()},
                                    "");
  EXPECT_EQ(bad.status.code, 2);
  EXPECT_NE(bad.err.find("jury report: " + (*dir_ / "bad.json").string() + ": not the JSON of jury matrix"),
            std::string::npos)
      << bad.err;
  EXPECT_FALSE(fs::exists(*dir_ / "bad.html"));
}

// The page of a contest's problems: the contest's name, the problems in label order led by the
// contest's table (label, colour, window, mutation score), each statement headed by its limits.
TEST_F(ReportPage, TheContestsNameLabelsAndTable) {
  if (ck::testing::kSanitized) GTEST_SKIP() << "the hidden prime's runs are left out under the sanitizers";
  const fs::path tree = *dir_ / "contest";
  fs::create_directories(tree);
  fs::copy(yaml("tiny").parent_path(), tree / "tiny", fs::copy_options::recursive);
  fs::create_directories(tree / "tiny_prime");
  std::string prime = jury::read_file(yaml("tiny_prime"));
  const std::string rel = "../../../prime_judge/output_validator.cpp";
  prime.replace(prime.find(rel), rel.size(), (ck::testing::source_dir() / "prime_judge" / "output_validator.cpp").string());
  jury::write_file(tree / "tiny_prime" / "problem.yaml", prime);
  jury::write_file(tree / "contest.yaml",
                   "name: Tiny cup\nproblems:\n  - {problem: tiny, label: B}\n  - {problem: tiny_prime, label: A, colour: red}\n");
  const fs::path data = *dir_ / "contest_data";
  jury::write_file(data / "tiny" / "mutate.json", R"({"score": {"mutants": 9, "killed": 7, "survived": 1, "likely_equivalent": 1,
                                                               "not_compiled": 0, "scored": 8, "score": 0.875}})");
  const fs::path page = *dir_ / "contest.html";
  const ck::RunResult r = ck::run({ck::testing::bin("jury"), "report", "--matrix", (*dir_ / "m.json").string(), "--source",
                                   tree.string(), "--data", data.string(), "--out", page.string()},
                                  "");
  ASSERT_EQ(r.status.code, 0) << r.err;
  const std::string html = jury::read_file(page);
  EXPECT_NE(html.find("<h1>Jury report: Tiny cup</h1>"), std::string::npos);
  // The table: A before B, the colour, the window, the mutation score or its absence.
  const std::size_t a = html.find("<tr data-problem=\"tiny_prime\"><td class=label><span class=swatch style=\"background:#ff0000\">"
                                  "</span><b>A</b></td>");
  const std::size_t b = html.find("<tr data-problem=\"tiny\"><td class=label><b>B</b></td>");
  ASSERT_NE(a, std::string::npos) << html.substr(html.find("<table id=summary>"), 2000);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
  const std::string row_a = html.substr(a, html.find("</tr>", a) - a), row_b = html.substr(b, html.find("</tr>", b) - b);
  EXPECT_NE(row_b.find("<td class=n>87.5 %</td>"), std::string::npos) << row_b;
  EXPECT_NE(row_a.find("<td class=n>not run</td>"), std::string::npos) << row_a;
  EXPECT_NE(row_b.find(" .. <b>0.500</b> .. "), std::string::npos) << row_b;
  EXPECT_NE(row_b.find("1 mismatch"), std::string::npos) << row_b;
  // The sections in label order, each statement headed by its limits.
  EXPECT_LT(html.find("<h2>A &middot; tiny_prime: Tiny hidden prime"), html.find("<h2>B &middot; tiny: Tiny sums"));
  EXPECT_NE(html.find("<p class=limits><b>Time limit</b> 0.5 s of CPU time per test file (all its test cases together) &middot; "
                      "<b>Memory limit</b> 64 MiB of address space, the stack included &middot; <b>Stack</b> 64 MiB for the "
                      "main thread</p>"),
            std::string::npos);
  EXPECT_NE(html.find("capped by the clock: a program still running after 2 s of wall-clock time"), std::string::npos);
}

TEST_F(ReportPage, InHeadlessChromium) {
  const std::string chromium = find_chromium();
  if (chromium.empty()) GTEST_SKIP() << "Chromium is not installed (apt-get install chromium, or set CK_CHROMIUM)";
  ASSERT_TRUE(fs::exists(*dir_ / "report.html"));
  const std::string url = "file://" + fs::absolute(*dir_ / "report.html").string();
  const auto browse = [&](const std::string& profile, std::vector<std::string> extra) {
    std::vector<std::string> argv{chromium,
                                  "--headless",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--user-data-dir=" + (*dir_ / profile).string()};
    if (::geteuid() == 0) argv.push_back("--no-sandbox");
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(url);
    // Its output into files, not pipes: Chromium's helpers keep a pipe open long after the
    // browser has ended. The browser itself is given two minutes.
    ck::SpawnOptions o;
    o.in = ck::Stream::discarded();
    o.out = ck::Stream::file(*dir_ / (profile + ".out"));
    o.err = ck::Stream::file(*dir_ / (profile + ".err"));
    ck::Child child(argv, o);
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::optional<ck::ExitStatus> status;
    while (!(status = child.try_wait()) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ck::RunResult r;
    if (!status) {
      child.kill();
      r.timed_out = true;
      status = child.wait();
    }
    r.status = *status;
    r.out = jury::read_file(*dir_ / (profile + ".out"));
    r.err = jury::read_file(*dir_ / (profile + ".err"));
    return r;
  };
  const fs::path net = *dir_ / "net.json";
  const ck::RunResult dom = browse("profile1", {"--enable-logging=stderr", "--v=0", "--log-net-log=" + net.string(), "--dump-dom"});
  ASSERT_TRUE(dom.status.success() && !dom.timed_out) << dom.status.describe() << "\n" << dom.err;

  // No console message (the page has no script: any would be an error) and no failed load.
  for (const char* bad : {"CONSOLE", "Uncaught", "Refused to", "Failed to load resource"})
    EXPECT_EQ(dom.err.find(bad), std::string::npos) << bad << "\n" << dom.err;

  // Every request the page makes is the file itself or data:. Each request starts with an
  // URL_REQUEST_START_JOB event naming its initiator: the browser's own requests (its updater
  // and account checks, which no flag stops) have "not an origin"; a request of a file://
  // page has "null".
  const auto log = nlohmann::json::parse(jury::read_file(net));
  std::map<long, std::string> event_name;
  for (const auto& [name, id] : log["constants"]["logEventTypes"].items()) event_name[id.get<long>()] = name;
  std::size_t page_requests = 0, browsers_own = 0;
  for (const auto& e : log["events"]) {
    if (event_name[e["type"].get<long>()] != "URL_REQUEST_START_JOB" || !e.contains("params") ||
        !e["params"].contains("url"))
      continue;  // another event, or the job's end
    if (e["params"].value("initiator", "") == "not an origin") {
      ++browsers_own;
      continue;
    }
    const std::string u = e["params"].value("url", "");
    ++page_requests;
    EXPECT_TRUE(u == url || u.starts_with("data:")) << "the page asked for " << u;
  }
  EXPECT_EQ(page_requests, 0u) << "a file:// page that loads nothing else makes no network request";
  std::cout << "net log: " << page_requests << " requests of the page, " << browsers_own << " of the browser's own\n";

  // The verdict tables as the browser built them: every program of the JSON, each cell its
  // group's worst verdict.
  const std::string& d = dom.out;
  EXPECT_NE(d.find("<math"), std::string::npos) << "the statement's math as MathML";
  const nlohmann::json m = matrix();  // kept: a loop over a temporary's member would outlive it
  for (const auto& p : m["problems"]) {
    const std::string id = p["problem"];
    std::map<std::string, std::string> group_of;
    for (const auto& t : p["tests"]) group_of[t["name"]] = t["group"];
    std::map<std::pair<std::string, std::string>, std::string> worst;
    for (const auto& r : p["results"]) {
      auto& w = worst[{r["program"].get<std::string>(), group_of[r["test"]]}];
      if (w.empty() || rank(r["verdict"]) > rank(w)) w = r["verdict"];
    }
    const std::size_t table = d.find("<table class=\"m\" data-problem=\"" + id + "\">");
    ASSERT_NE(table, std::string::npos) << id;
    const std::string t = d.substr(table, d.find("</table>", table) - table);
    // Each row <tr data-program="P">, each of its cells data-group="G" data-verdict="V".
    std::map<std::pair<std::string, std::string>, std::string> shown;
    const auto attribute = [&](std::size_t from, const std::string& name) {
      const std::size_t at = t.find(name + "=\"", from) + name.size() + 2;
      return t.substr(at, t.find('"', at) - at);
    };
    for (std::size_t row = t.find("<tr data-program="); row != std::string::npos; row = t.find("<tr data-program=", row + 1)) {
      const std::string program = attribute(row, "data-program");
      const std::size_t end = t.find("</tr>", row);
      for (std::size_t c = t.find("data-group=", row); c < end; c = t.find("data-group=", c + 1))
        shown[{program, attribute(c, "data-group")}] = attribute(c, "data-verdict");
    }
    EXPECT_EQ(shown, worst) << id;
  }

  // The screenshot, kept beside the build's binaries.
  const fs::path shot = fs::path(ck::testing::bin("jury")).parent_path().parent_path() / "test_artifacts" / "report_page.png";
  fs::create_directories(shot.parent_path());
  fs::remove(shot);
  const ck::RunResult pic = browse("profile2", {"--hide-scrollbars", "--window-size=1200,2000", "--screenshot=" + shot.string()});
  EXPECT_TRUE(pic.status.success()) << pic.err;
  ASSERT_TRUE(fs::exists(shot)) << pic.err;
  EXPECT_GT(fs::file_size(shot), 20'000u);
  std::cout << "screenshot: " << shot.string() << "\n";
}

}  // namespace
