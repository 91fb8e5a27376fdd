// Printed statements: one problem's statement (a package's problem.<lang>.pdf) or a problem
// set (a title page with the contest's name and its problems, then each problem on fresh
// pages), typeset by pdflatex from each problem's problem.<lang>.tex as the package ships it,
// under a header of the problem's label, name and stated limits, and followed by its samples:
// input and output side by side in boxes (one above the other when a line is too long for half
// the page), or the dialogue in two columns, the judge's lines and the program's, in the order
// they are written (a table kept whole up to 40 lines, a longer one broken across pages under
// its heading). The math is TeX's; the fonts are
// Computer Modern; every package used (amsmath, amssymb, geometry, color, verbatim, longtable,
// hyperref) comes with texlive-latex-base. The PDF carries no date or id, so the same text
// gives the same bytes. pdflatex runs once per document in a temporary folder: about 0.2 s for
// a statement, about 0.5 s for a problem set of four. Tested by statement_test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statement/statement.h"

namespace jury {

// Why no PDF can be made here ("pdflatex is not installed ..."), or nothing.
std::optional<std::string> pdf_tool_missing();

struct PrintedProblem {
  std::string label;  // "A"; empty in a statement of its own
  std::string name;   // in the set's language, for the title page and the page foot
  std::string rgb;    // the problem's colour, "#rrggbb"; empty for none
  std::string tex;    // problem.<lang>.tex
  std::string shown;  // how messages name that file: "passes/statement/problem.en.tex"
  StatedLimits limits;
  std::vector<Sample> samples;
};

struct PrintedSet {
  std::string language = "en";
  std::string title;   // the contest's name: a title page listing the problems; empty for none
  std::vector<PrintedProblem> problems;
};

// The LaTeX document of a set; what it \input-s (each problem's LaTeX, the samples) is written
// beside it into `dir`.
std::string printed_tex(const PrintedSet& set, const std::filesystem::path& dir);
// Typesets the set into `pdf` (written whole or not at all). Throws std::runtime_error with one
// line: the tool missing, or pdflatex's first error with the file and line it names.
void write_pdf(const PrintedSet& set, const std::filesystem::path& pdf);

// Reading a printed PDF back, as the contest check and the tests do:
// the text of each page (pdftotext), nothing when pdftotext is not installed. Throws
// std::runtime_error when it cannot read the file.
std::optional<std::vector<std::string>> pdf_pages(const std::filesystem::path& pdf);
// The text shows `phrase` (at its start, with `at_start`), white space, typeset ligatures and
// underscores aside (Computer Modern draws an underscore as a rule, which leaves no character).
bool text_shows(std::string_view text, std::string_view phrase, bool at_start = false);
// The parts of a sample ("input", "output", "dialogue") whose tokens the text does not show in
// their order.
std::vector<std::string> sample_parts_missing(const Sample& sample, std::string_view text);

}  // namespace jury
