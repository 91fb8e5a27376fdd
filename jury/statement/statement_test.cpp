// Statements as contestants read them: the limits stated from the definition in each language,
// the LaTeX of the four problems (standard LaTeX a tool compiles in its own class), the printed
// page read back (the name, every sample, the math typeset, the limits), the layouts of long
// samples and dialogues, and a statement pdflatex cannot set named in one line. The PDF tests
// skip, saying so, only where pdflatex or pdftotext is not installed (./kit test installs both).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "judging/judging.h"
#include "problem/definition.h"
#include "statement/statement.h"
#include "statement/statement_pdf.h"
#include "temp_dir.h"
#include "testing.h"

namespace fs = std::filesystem;

namespace {

jury::Definition repository_problem(const std::string& id) {
  return jury::load_definition(ck::testing::source_dir() / id / "problem.yaml");
}

jury::Definition divisor() {
  return jury::load_definition(ck::testing::source_dir() / "jury" / "testdata" / "divisor" / "problem.yaml");
}

std::string joined(const std::vector<std::string>& pages) {
  std::string text;
  for (const auto& p : pages) text += p + "\n";
  return text;
}

// Why the PDF cannot be made or read here, or empty.
std::string pdf_tools_absent() {
  if (const auto missing = jury::pdf_tool_missing()) return *missing;
  if (!jury::on_path("pdftotext")) return "pdftotext is not installed (poppler-utils)";
  return {};
}

TEST(StatedLimits, TheDefinitionsFiguresInTheStatementsLanguage) {
  struct Case {
    const char* problem;
    const char* language;
    std::vector<std::string> values;  // time, memory, stack
    const char* note;                 // part of the dialogue's note; empty: none
    bool known;
  };
  const jury::Definition guess = repository_problem("prime_guess");
  // The dialogue's wall-clock cap is the judging core's first one: the cut and its margin.
  const std::string wall = jury::seconds_text(jury::policy_of(guess).wall_cut());
  ASSERT_EQ(wall, "2 s");
  const std::vector<Case> cases{
      {"tree_tour", "en", {"2 s of CPU time per test file (all its test cases together)", "1024 MiB of address space, the stack included",
                           "1024 MiB for the main thread"}, "", true},
      {"prime_guess", "en", {"1 s of your program's CPU time per dialogue", "1024 MiB of address space, the stack included",
                             "1024 MiB for the main thread"}, "is stopped and judged too slow", true},
      {"prime_guess", "de", {"1 s CPU-Zeit Ihres Programms pro Dialog", "1024 MiB Adressraum, der Stack eingeschlossen",
                             "1024 MiB für den Hauptthread"}, "wird beendet und als zu langsam gewertet", true},
      {"prime_guess", "nl", {"1 s CPU-tijd van je programma per dialoog", "1024 MiB adresruimte, de stack inbegrepen",
                             "1024 MiB voor de hoofdthread"}, "als te traag beoordeeld", true},
      {"divisor", "fr", {"1 s of CPU time per test file (all its test cases together)", "256 MiB of address space, the stack included",
                         "256 MiB for the main thread"}, "", false},
  };
  for (const auto& c : cases) {
    const jury::Definition def = std::string(c.problem) == "divisor" ? divisor() : repository_problem(c.problem);
    const jury::StatedLimits s = jury::stated_limits(def, c.language);
    ASSERT_EQ(s.lines.size(), 3u) << c.problem;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.lines[i].value, c.values[i]) << c.problem << " " << c.language;
    if (*c.note) {
      EXPECT_NE(s.note.find(c.note), std::string::npos) << s.note;
      EXPECT_NE(s.note.find(wall), std::string::npos) << s.note;
    } else {
      EXPECT_TRUE(s.note.empty()) << s.note;
    }
    bool known = !c.known;
    jury::words_for(c.language, &known);
    EXPECT_EQ(known, c.known) << c.language;
  }
}

TEST(StatementTex, TheFourProblemsAndBothLanguagesOfTheFixtureInStandardLatex) {
  struct Case {
    jury::Definition def;
    const char* language;
    const char* heading;  // a section the statement has
  };
  const std::vector<Case> cases{{repository_problem("passes"), "en", "\\section*{Input}"},
                                {repository_problem("tree_tour"), "en", "\\section*{Limits}"},
                                {repository_problem("prime_guess"), "en", "\\section*{Interaction}"},
                                {repository_problem("pair_split"), "en", "\\section*{Output}"},
                                {divisor(), "en", "\\(1 < d < n\\)"},
                                {divisor(), "de", "Teiler \\(d\\) von \\(n\\)"}};
  for (const auto& c : cases) {
    const std::string tex = jury::statement_tex(c.def, c.language);
    const std::string what = c.def.id + " " + c.language;
    EXPECT_TRUE(tex.starts_with("\\problemname{" + jury::tex_escape(c.def.names.at(c.language)) + "}\n\n")) << what << tex;
    EXPECT_NE(tex.find(c.heading), std::string::npos) << what << "\n" << tex;
    EXPECT_TRUE(tex.ends_with("\n")) << what;
    // The figures written in; math as \( \); none of pandoc's own macros.
    for (const char* absent : {"{{", "$", "\\tightlist", "\\addcontentsline", "\\hypertarget", "\\label{", "\r"})
      EXPECT_EQ(tex.find(absent), std::string::npos) << what << ": " << absent;
  }
}

TEST(StatementTex, EscapesWhatLatexWouldReadAsCommands) {
  EXPECT_EQ(jury::tex_escape("a_b & c% {d} $e$ #f ~g ^h \\i <j> |k"),
            "a\\_b \\& c\\% \\{d\\} \\$e\\$ \\#f \\~{}g \\^{}h \\textbackslash{}i \\textless{}j\\textgreater{} \\textbar{}k");
}

// A statement printed as a package prints it: a long sample is set above its output rather
// than beside it, a dialogue of many lines breaks across pages, and every line shows.
TEST(StatementPdf, ThePageShowsTheNameTheLimitsTheMathAndEverySample) {
  if (const std::string absent = pdf_tools_absent(); !absent.empty()) GTEST_SKIP() << absent;
  const ck::TempDir tmp("statement-test");
  struct Case {
    jury::Definition def;
    const char* language;
    std::vector<jury::Sample> samples;
    std::vector<std::string> shown;  // besides the name, the limits and the samples
  };
  std::string long_line, many_lines, dialogue;
  for (int i = 0; i < 30; ++i) long_line += std::to_string(1000000 + i) + " ";
  for (int i = 0; i < 60; ++i) many_lines += std::to_string(i) + "\n";
  for (int q = 0; q < 70; ++q) dialogue += ">? " + std::to_string(q + 2) + " 1\n<0\n";
  dialogue += ">! 1721\n";
  const std::vector<Case> cases{
      {repository_problem("passes"), "en",
       {{"01-example", "3\n3\n3 2 1\n4\n2 3 1 1\n3\n1 3 3\n", "3\n2\n-1\n", ""},
        {"02-wide", "1\n30\n" + long_line + "\n", "4\n", ""},
        {"03-tall", many_lines, many_lines, ""}},
       {"1 ≤ t ≤ 10000", "a1 , . . . , an", "k + 1"}},
      {repository_problem("prime_guess"), "en",
       {{"01-sample_dialogue", "1721\n", "", jury::read_file(ck::testing::source_dir() / "prime_guess" / "tests" /
                                                             "sample_dialogue.interaction")},
        {"02-long", "1721\n", "", dialogue}},
       {"2 ≤ x ≤ 1000000", "x mod m", "the judge", "your program", "2 s of wall-clock time"}},
      {divisor(), "de", {{"01-primes", "3\n2\n3\n5\n", "-1\n-1\n-1\n", ""}}, {"Zeitlimit", "1 < d < n", "Beispieleingabe 1"}},
  };
  for (const auto& c : cases) {
    const std::string what = c.def.id + " " + c.language;
    jury::PrintedSet set;
    set.language = c.language;
    set.problems.push_back({"", c.def.names.at(c.language), "", jury::statement_tex(c.def, c.language), "problem.tex",
                            jury::stated_limits(c.def, c.language), c.samples});
    const fs::path pdf = tmp / (c.def.id + ".pdf");
    jury::write_pdf(set, pdf);
    const auto pages = jury::pdf_pages(pdf);
    ASSERT_TRUE(pages && !pages->empty()) << what;
    const std::string text = joined(*pages);
    EXPECT_TRUE(jury::text_shows((*pages)[0], c.def.names.at(c.language), true)) << what << ": the name heads the page\n" << text;
    for (const auto& line : jury::stated_limits(c.def, c.language).lines) EXPECT_TRUE(jury::text_shows(text, line.value)) << what << ": " << line.value;
    for (const auto& s : c.samples)
      for (const auto& part : jury::sample_parts_missing(s, text)) ADD_FAILURE() << what << ": sample " << s.name << "'s " << part;
    for (const auto& s : c.shown) EXPECT_TRUE(jury::text_shows(text, s)) << what << ": " << s << "\n" << text;
    // The math typeset, not left as TeX.
    for (const char* tex : {"$", "\\le", "\\(", "\\ldots", "\\bmod"}) EXPECT_EQ(text.find(tex), std::string::npos) << what << ": " << tex;
    // A table longer than the page goes on on the next, under its heading again.
    const std::string repeated = c.def.id == "passes" ? "Sample input 3" : c.def.id == "prime_guess" ? "the judge" : "";
    if (!repeated.empty()) {
      ASSERT_GE(pages->size(), 2u) << what;
      EXPECT_TRUE(jury::text_shows(pages->back(), repeated, true)) << what << ": " << pages->back().substr(0, 200);
    }
  }
}

TEST(StatementPdf, AStatementPdflatexCannotSetIsOneLineNamingTheFileAndLine) {
  if (const auto missing = jury::pdf_tool_missing()) GTEST_SKIP() << *missing;
  jury::PrintedSet set;
  set.problems.push_back({"", "Broken", "", "\\problemname{Broken}\n\nFine text.\n\nThen \\nosuchcommand here.\n",
                          "broken/statement/problem.en.tex", {}, {}});
  const ck::TempDir tmp("statement-test");
  try {
    jury::write_pdf(set, tmp / "broken.pdf");
    ADD_FAILURE() << "typeset";
  } catch (const std::runtime_error& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("pdflatex cannot typeset broken.pdf: broken/statement/problem.en.tex:5: Undefined control sequence"),
              std::string::npos)
        << msg;
    EXPECT_NE(msg.find("\\nosuchcommand"), std::string::npos) << msg;
    EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
  }
  EXPECT_FALSE(fs::exists(tmp / "broken.pdf"));
}

}  // namespace
