// A contest of two small problems (the divisor problem in English and German, the tiny hidden
// prime with its dialogue) written by `jury contest --out` and checked by `--check`: the
// packages, the problem set read back (the title page, each problem on fresh pages in label
// order with its samples and limits, the math typeset), the samples archive and the contest
// control system's files; a written contest tampered with, each fault one line; contest.yaml
// refused before anything is written (each fault one line, exit 3); a copied problem folder
// refused by every command that loads all definitions and by the configuration; the colours
// and the label order.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/files.h"
#include "contest/colours.h"
#include "contest/contest.h"
#include "statement/statement_pdf.h"
#include "testing.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program as a user would, so the tests judge its exit code, output and files. The
// time limit of 600 seconds ends a run that hangs.
ck::RunResult jury(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ck::testing::bin("jury")};
  argv.insert(argv.end(), args.begin(), args.end());
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(600);
  return ck::run(argv, "", o);
}

const fs::path& testdata() {
  static const fs::path d = ck::testing::source_dir() / "jury" / "testdata";
  return d;
}

// A contest folder: divisor/ and prime_guess/ (the tiny hidden prime, named so that its
// programs' sources are found in the repository's folder of that name), and contest.yaml.
void make_contest(const fs::path& tree, const std::string& contest_yaml) {
  // Starts from an empty folder, so nothing from an earlier call on the same tree, such as a
  // divisor_copy, is left for the next case.
  fs::remove_all(tree);
  fs::create_directories(tree);
  fs::copy(testdata() / "divisor", tree / "divisor", fs::copy_options::recursive);
  fs::create_directories(tree / "prime_guess");
  std::string prime = jury::read_file(testdata() / "tiny_prime" / "problem.yaml");
  // The path is relative to the original folder and would not lead to the source from the copy, so
  // an absolute one takes its place. If problem.yaml no longer holds this text, find() gives npos
  // and replace() throws, so the change cannot go unnoticed.
  const std::string rel = "source: ../../../prime_judge/output_validator.cpp";
  prime.replace(prime.find(rel), rel.size(), "source: " + (ck::testing::source_dir() / "prime_judge" / "output_validator.cpp").string());
  jury::write_file(tree / "prime_guess" / "problem.yaml", prime);
  fs::copy_file(testdata() / "tiny_prime" / "data.sha256", tree / "prime_guess" / "data.sha256");
  jury::write_file(tree / "contest.yaml", contest_yaml);
}

// B is listed before A, so the tests can tell label order from list order. The colours are a hex
// value in capitals and a name with a capital, to show that rgb comes out in one form. Duration is
// left out, to test its default.
const char* kContest = R"(name: Test contest
short_name: testc
problems:
  - {problem: prime_guess, label: B, colour: "#1E90FF"}
  - {problem: divisor, label: A, colour: Gold}
)";

// The one contest written by the first test, checked by the others.
class WrittenContest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("jury_contest_test_" + std::to_string(::getpid())));
    make_contest(*dir_ / "tree", kContest);
    // The same two conditions make SetUp skip the tests, so write_ may stay null here without a
    // test reading it.
    if (ck::testing::kSanitized || jury::pdf_tool_missing()) return;
    // The result is only stored here; SetUp judges it, so a failed run shows its output in each
    // test.
    write_ = new ck::RunResult(jury({"contest", "--contest", (*dir_ / "tree").string(), "--out", (*dir_ / "out").string(),
                                     "--data", (*dir_ / "data").string(), "--jobs", "4"}));
  }
  // The folder is removed while dir_ still holds its path. write_ may be null, which delete
  // allows.
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete write_;
  }
  void SetUp() override {
    // The programs run under the problems' address-space limits, where the sanitizers' shadow
    // memory cannot live; the refusals below need no program.
    if (ck::testing::kSanitized) GTEST_SKIP() << "the sanitized programs cannot run under the problems' memory limits";
    // A tool that is missing skips the test with the reason, rather than failing it.
    if (const auto missing = jury::pdf_tool_missing()) GTEST_SKIP() << *missing;
    // A fatal failure in SetUp keeps the test's body from running, so the bodies can count on a
    // written contest.
    ASSERT_NE(write_, nullptr);
    ASSERT_EQ(write_->status.code, 0) << write_->out << write_->err;
  }
  static fs::path out() { return *dir_ / "out"; }
  // The checks share one cache folder, so a tampered copy need not have the same programs compiled
  // again.
  static ck::RunResult check(const fs::path& contest) {
    return jury({"contest", "--check", contest.string(), "--cache", (*dir_ / "cache").string(), "--jobs", "4"});
  }
  static fs::path* dir_;
  static ck::RunResult* write_;
};
fs::path* WrittenContest::dir_ = nullptr;
ck::RunResult* WrittenContest::write_ = nullptr;

// The written folders are named by package, not by the source folder: prime_guess comes out as
// tinyprime.
TEST_F(WrittenContest, HoldsThePackagesTheProblemSetTheSamplesAndTheDescriptions) {
  for (const char* f : {"divisor/problem.yaml", "divisor.zip", "tinyprime/problem.yaml", "tinyprime.zip", "problemset.en.pdf",
                        "samples.zip", "contest.yaml", "problemset.yaml"})
    EXPECT_TRUE(fs::exists(out() / f)) << f;
  // The searched text stops before the closing bracket, so the line may say more after the counts.
  EXPECT_NE(write_->out.find("problem set: " + (out() / "problemset.en.pdf").string() + " (2 problems, 2 samples"),
            std::string::npos)
      << write_->out;

  // The contest control system's files: the problems in label order, whatever the list's.
  const YAML::Node c = YAML::LoadFile((out() / "contest.yaml").string());
  EXPECT_EQ(c["name"].as<std::string>(), "Test contest");
  // The written file spells the key with a hyphen, where the contest.yaml that is read has
  // short_name with an underscore.
  EXPECT_EQ(c["short-name"].as<std::string>(), "testc");
  // Not given in kContest, so this is the default.
  EXPECT_EQ(c["duration"].as<std::string>(), "5:00:00");
  const YAML::Node ps = YAML::LoadFile((out() / "problemset.yaml").string())["problems"];
  // Fatal, because the entries are read by index below.
  ASSERT_EQ(ps.size(), 2u);
  // Divisor is second in kContest's list, so its first place here comes from its label.
  EXPECT_EQ(ps[0]["letter"].as<std::string>(), "A");
  EXPECT_EQ(ps[0]["short-name"].as<std::string>(), "divisor");
  EXPECT_EQ(ps[0]["name"].as<std::string>(), "Any divisor");
  // The colour keeps the spelling given, while rgb holds the lower-case hex form.
  EXPECT_EQ(ps[0]["color"].as<std::string>(), "Gold");
  EXPECT_EQ(ps[0]["rgb"].as<std::string>(), "#ffd700");
  EXPECT_EQ(ps[1]["letter"].as<std::string>(), "B");
  EXPECT_EQ(ps[1]["short-name"].as<std::string>(), "tinyprime");
  EXPECT_EQ(ps[1]["rgb"].as<std::string>(), "#1e90ff");

  // The package in two languages: a name per language, each statement as Markdown, LaTeX, PDF.
  const YAML::Node name = YAML::LoadFile((out() / "divisor" / "problem.yaml").string())["name"];
  // Divisor has two languages, so its name is a map from language to name.
  ASSERT_TRUE(name.IsMap());
  EXPECT_EQ(name["en"].as<std::string>(), "Any divisor");
  EXPECT_EQ(name["de"].as<std::string>(), "Irgendein Teiler");
  for (const char* lang : {"en", "de"})
    for (const char* ext : {"md", "tex", "pdf"})
      EXPECT_TRUE(fs::exists(out() / "divisor" / "statement" / (std::string("problem.") + lang + "." + ext))) << lang << ext;
  const std::string md = jury::read_file(out() / "divisor" / "statement" / "problem.de.md");
  EXPECT_NE(md.find("Geben Sie"), std::string::npos);
  EXPECT_EQ(md.find("Irgendein Teiler"), std::string::npos) << "the Markdown leaves the name to the judging system";

  // The samples archive: by label, the dialogue's interaction with it.
  const ck::RunResult z = ck::run({"unzip", "-Z1", (out() / "samples.zip").string()}, "");
  ASSERT_TRUE(z.status.success()) << z.err;
  // The whole listing is compared, so an entry too many or in another order fails as well. The
  // dialogue sample has an .interaction and no .ans.
  EXPECT_EQ(z.out, "A/01-primes.ans\nA/01-primes.in\nB/01-fixed.in\nB/01-fixed.interaction\n");
}

// Reads the text of the pages back and splits it between the two problems, so that a limit or a
// sample printed under the wrong one is noticed.
TEST_F(WrittenContest, TheProblemSetReadsBack) {
  const auto pages = jury::pdf_pages(out() / "problemset.en.pdf");
  if (!pages) GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
  // The title page and at least one page for each of the two problems; the indexes below rely on
  // it.
  ASSERT_GE(pages->size(), 3u);
  EXPECT_TRUE(jury::text_shows((*pages)[0], "Test contest"));
  EXPECT_TRUE(jury::text_shows((*pages)[0], "A Any divisor")) << (*pages)[0];
  EXPECT_TRUE(jury::text_shows((*pages)[1], "Problem A: Any divisor", true)) << (*pages)[1];
  // Page 0 is the title and page 1 begins A, so B can begin at page 2 at the earliest.
  std::size_t b = 2;
  while (b < pages->size() && !jury::text_shows((*pages)[b], "Problem B: Tiny hidden prime", true)) ++b;
  // If b ran to the end, no page begins with B's heading, and there would be no text of B to test.
  ASSERT_LT(b, pages->size()) << "B begins a page of its own";
  std::string a_text, b_text;
  // A's pages are 1 to b - 1 and B's are b to the end: with b = 2 and 4 pages, A has page 1 and B
  // pages 2 and 3.
  for (std::size_t k = 1; k < b; ++k) a_text += (*pages)[k];
  for (std::size_t k = b; k < pages->size(); ++k) b_text += (*pages)[k];
  for (const char* shown : {"1 s of CPU time per test file", "256 MiB of address space", "1 < d < n", "Sample input 1"})
    EXPECT_TRUE(jury::text_shows(a_text, shown)) << shown << "\n" << a_text;
  for (const char* shown : {"1 s of your program's CPU time per dialogue", "2 s of wall-clock time", "2 to 1000000",
                            "Sample dialogue 1", "the judge", "your program"})
    EXPECT_TRUE(jury::text_shows(b_text, shown)) << shown << "\n" << b_text;
  // The samples come from the written package, so the printed ones are compared with what the
  // package holds.
  for (const auto& s : jury::read_samples(out() / "divisor" / "data" / "sample"))
    EXPECT_TRUE(jury::sample_parts_missing(s, a_text).empty()) << s.name;
  for (const auto& s : jury::read_samples(out() / "tinyprime" / "data" / "sample")) {
    EXPECT_TRUE(s.dialogue());
    EXPECT_TRUE(jury::sample_parts_missing(s, b_text).empty()) << s.name << "\n" << s.interaction << "\n" << b_text;
  }
  // TeX marks left in the text would show that the math was printed as source instead of being
  // typeset.
  for (const char* tex : {"$", "\\le", "\\("}) EXPECT_EQ(a_text.find(tex), std::string::npos) << tex;

  // The German statement of the package, printed on its own.
  const auto de = jury::pdf_pages(out() / "divisor" / "statement" / "problem.de.pdf");
  // Fatal, since the first page is read below.
  ASSERT_TRUE(de && !de->empty());
  for (const char* shown : {"Irgendein Teiler", "Zeitlimit", "CPU-Zeit pro Testdatei", "Beispieleingabe 1", "1 < d < n"})
    EXPECT_TRUE(jury::text_shows((*de)[0], shown)) << shown << "\n" << (*de)[0];
}

// The untouched contest must pass first; only then does a failure below show that the tampering
// was found.
TEST_F(WrittenContest, TheCheckPassesAndFindsEachTamperingInOneLine) {
  const ck::RunResult ok = check(out());
  EXPECT_EQ(ok.status.code, 0) << ok.out << ok.err;
  EXPECT_NE(ok.out.find("contest Test contest: 2 of 2 packages passed, problemset.en.pdf: 2 of 2 problems on their own pages "
                        "with 2 samples, samples.zip: 4 files: check passed"),
            std::string::npos)
      << ok.out;
  // The packages are checked side by side, so this shows that their accounts are not printed in
  // the order they end.
  EXPECT_LT(ok.out.find("== A divisor"), ok.out.find("== B tinyprime")) << "each package's account whole, in label order";

  // One way to spoil a written contest and a fault the check must then print.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> tamper;
    const char* fault;
  };
  // The line in problemset.yaml:9 is where B's entry stands in the written file, so a change to
  // that file's layout moves it.
  const std::vector<Case> cases{
      {"a sample left out of the archive",
       [](const fs::path& d) { ck::run({"zip", "-q", "-d", (d / "samples.zip").string(), "A/01-primes.ans"}, ""); },
       "samples.zip: no A/01-primes.ans"},
      {"a problem set without the second problem",
       [](const fs::path& d) { fs::copy_file(d / "divisor/statement/problem.en.pdf", d / "problemset.en.pdf", fs::copy_options::overwrite_existing); },
       "problemset.en.pdf: B: no page after the previous problem's begins with 'Problem B: Tiny hidden prime'"},
      {"a package folder gone",
       [](const fs::path& d) { fs::remove_all(d / "tinyprime"); },
       "problemset.yaml:9: B: no package folder tinyprime beside it"},
  };
  for (const auto& c : cases) {
    const fs::path copy = *dir_ / "tampered";
    // A fresh copy for each case, so that one tampering does not add its faults to the next.
    fs::remove_all(copy);
    fs::copy(out(), copy, fs::copy_options::recursive);
    c.tamper(copy);
    const ck::RunResult r = check(copy);
    EXPECT_EQ(r.status.code, 1) << c.what << "\n" << r.out << r.err;
    // Looks for the expected fault among those printed, as others may stand beside it: without the
    // tinyprime folder, B's two entries in the archive belong to no listed package and are
    // reported too.
    EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_NE(r.out.find("check FAILED"), std::string::npos) << c.what << "\n" << r.out << r.err;
  }
}

// Each fault of contest.yaml and its problems: one line, exit 3, and nothing written.
TEST(Contest, RefusedBeforeAnythingIsWritten) {
  const fs::path dir = fs::temp_directory_path() / ("jury_contest_refused_" + std::to_string(::getpid()));
  struct Case {
    const char* what;
    std::string yaml;
    const char* fault;
    bool copy = false;  // with divisor_copy/, a copy of divisor/
  };
  const std::string head = "name: Test contest\nproblems:\n";
  // Some texts begin at the key and leave out the file and line; the search accepts a part of the
  // message.
  const std::vector<Case> cases{
      {"a label twice", head + "  - {problem: divisor, label: A}\n  - {problem: prime_guess, label: A}\n",
       "contest.yaml:4: problems[2].label: 'A' is given twice (problems[1], divisor)"},
      {"a problem listed twice", head + "  - divisor\n  - {problem: divisor, label: C}\n",
       "contest.yaml:4: problems[2].problem: 'divisor' is listed twice (problems[1])"},
      {"a problem that is not there", head + "  - divisor\n  - passes\n", "contest.yaml:4: problems[2].problem: no problem folder 'passes'"},
      {"a colour that is none", head + "  - {problem: divisor, colour: bluish}\n",
       "contest.yaml:3: problems[1].colour: 'bluish' is not a colour (a CSS colour name, #rgb or #rrggbb)"},
      {"a colour of five digits", head + "  - {problem: divisor, color: \"#12345\"}\n", "problems[1].color: '#12345' is not a colour"},
      {"an unknown key", "name: x\nstart: now\nproblems: [divisor]\n", "contest.yaml:2: start: unknown key"},
      {"a language a problem lacks", "name: x\nlanguages: [en, de]\nproblems: [divisor, prime_guess]\n",
       "contest.yaml:2: languages: prime_guess has no statement in 'de'"},
      {"a label that is none", head + "  - {problem: divisor, label: \"A 1\"}\n", "problems[1].label: 'A 1' is not a label"},
      {"a copied problem", head + "  - divisor\n  - divisor_copy\n",
       "divisor/problem.yaml and ", true},
  };
  for (const auto& c : cases) {
    // Rebuilds the tree, which also clears away a divisor_copy.
    make_contest(dir / "tree", c.yaml);
    if (c.copy) fs::copy(dir / "tree" / "divisor", dir / "tree" / "divisor_copy", fs::copy_options::recursive);
    const ck::RunResult r = jury({"contest", "--contest", (dir / "tree").string(), "--out", (dir / "out").string(), "--data",
                                  (dir / "data").string()});
    EXPECT_EQ(r.status.code, 3) << c.what << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.what << "\n" << r.err;
    // A single newline shows that the run ends at the first fault and prints nothing beside it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << "\n" << r.err;
    // The folders are not there before the run, so their absence afterwards shows that the refusal
    // came before any writing.
    EXPECT_FALSE(fs::exists(dir / "out")) << c.what;
    EXPECT_FALSE(fs::exists(dir / "data")) << c.what;
    // The message names both files with their full paths, so it is tested in two parts, one on
    // each side of the second folder's path.
    if (c.copy) {
      EXPECT_NE(r.err.find("divisor_copy/problem.yaml have the same package name divisor and uuid "
                           "3c9e5a71-2b48-4f06-8d1a-7e0b9c4f2a18"),
                std::string::npos)
          << r.err;
    }
  }

  // A folder that holds something else is not replaced; a problem folder the list leaves out is
  // said first.
  make_contest(dir / "tree", head + "  - divisor\n");
  fs::create_directories(dir / "elsewhere");
  jury::write_file(dir / "elsewhere" / "notes.txt", "mine\n");
  const ck::RunResult r = jury({"contest", "--contest", (dir / "tree").string(), "--out", (dir / "elsewhere").string()});
  // The contest itself is sound here; the output folder is at fault, and the exit code is 2 rather
  // than 3.
  EXPECT_EQ(r.status.code, 2) << r.err;
  EXPECT_NE(r.err.find("jury contest: warning: prime_guess is a problem folder beside"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("holds other files than a written contest"), std::string::npos) << r.err;
  // The file that was there must still hold its text after the refusal.
  EXPECT_EQ(jury::read_file(dir / "elsewhere" / "notes.txt"), "mine\n");
  fs::remove_all(dir);
}

// A folder copied to start a new problem keeps its package name and uuid: every command that
// loads all definitions refuses it in one line naming both folders before it builds or writes
// anything, and so does the configuration of the build.
TEST(Contest, ACopiedProblemFolderIsRefusedEverywhere) {
  const fs::path tree = fs::temp_directory_path() / ("jury_copied_" + std::to_string(::getpid()));
  make_contest(tree, "name: x\nproblems: [divisor]\n");
  fs::copy(tree / "divisor", tree / "divisor_copy", fs::copy_options::recursive);
  std::string yaml = jury::read_file(tree / "divisor_copy" / "problem.yaml");
  // The 16 characters replaced are "package: divisor": 9 up to the space and 7 for the name.
  yaml.replace(yaml.find("package: divisor"), 16, "package: divisorcopy");  // only the uuid left as it was
  jury::write_file(tree / "divisor_copy" / "problem.yaml", yaml);
  for (const char* command : {"data", "matrix", "export"}) {
    // The same path serves all three commands; it is removed at the end of a round, so the next
    // starts without it.
    const fs::path out = tree.parent_path() / ("jury_copied_out_" + std::to_string(::getpid()));
    std::vector<std::string> args{command, "--source", tree.string()};
    // export reads its data from one folder and writes its packages to another, so it takes two
    // options where the others take --out alone.
    if (std::string(command) == "export") args.insert(args.end(), {"--data", out.string(), "--out", (out / "packages").string()});
    else args.insert(args.end(), {"--out", out.string()});
    const ck::RunResult r = jury(args);
    EXPECT_EQ(r.status.code, 3) << command << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find("jury " + std::string(command) + ": " + (tree / "divisor" / "problem.yaml").string() + " and " +
                         (tree / "divisor_copy" / "problem.yaml").string() +
                         " have the same uuid 3c9e5a71-2b48-4f06-8d1a-7e0b9c4f2a18: a problem copied"),
              std::string::npos)
        << command << "\n" << r.err;
    // One line in all, although two files are at fault.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command << "\n" << r.err;
    EXPECT_FALSE(fs::exists(out / "divisor")) << command;
    EXPECT_FALSE(fs::exists(out / "packages")) << command;
    fs::remove_all(out);
  }
  // -P runs the script alone, without configuring a project. CK_TOP must come before it, since
  // cmake takes the definitions for a script only ahead of -P.
  const ck::RunResult cfg = ck::run({"cmake", "-DCK_TOP=" + tree.string(), "-P",
                                     (ck::testing::source_dir() / "cmake" / "problem_ids.cmake").string()},
                                    "");
  EXPECT_NE(cfg.status.code, 0);
  const std::string line = " " + tree.string() + "/divisor and " + tree.string() +
                           "/divisor_copy have the same uuid 3c9e5a71-2b48-4f06-8d1a-7e0b9c4f2a18: a problem copied";
  EXPECT_NE(cfg.err.find(line), std::string::npos) << cfg.err;
  // The same script passes once the copy is gone, so the failure above came from the copy and not
  // from the rest of the tree.
  fs::remove_all(tree / "divisor_copy");
  const ck::RunResult clean = ck::run({"cmake", "-DCK_TOP=" + tree.string(), "-P",
                                       (ck::testing::source_dir() / "cmake" / "problem_ids.cmake").string()},
                                      "");
  EXPECT_EQ(clean.status.code, 0) << clean.err;
  fs::remove_all(tree);
}

TEST(Contest, ColoursAndLabelOrder) {
  const std::vector<std::pair<const char*, const char*>> colours{
      {"red", "#ff0000"}, {"DarkOrange", "#ff8c00"}, {"rebeccapurple", "#663399"}, {"#ABC", "#aabbcc"},
      {"#2e7d32", "#2e7d32"}, {"bluish", ""}, {"#12345", ""}, {"#ggg", ""}, {"", ""}, {"red ", ""}};
  // Names match in any case, and a short form doubles its digits: #ABC gives #aabbcc.
  for (const auto& [given, rgb] : colours) EXPECT_EQ(jury::colour_rgb(given).value_or(""), rgb) << given;
  // The order mixes the rules: A before A1 because it ends first, A2 before A10 by number, and Z
  // before AA by length.
  std::vector<std::string> labels{"AA", "B", "A10", "Z", "A2", "A", "A1"};
  std::sort(labels.begin(), labels.end(), jury::label_before);
  EXPECT_EQ(labels, (std::vector<std::string>{"A", "A1", "A2", "A10", "B", "Z", "AA"}));
}

}  // namespace
