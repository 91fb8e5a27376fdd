// The printed statement and problem set: a LaTeX document around each problem's LaTeX, typeset
// by pdflatex.
#include "statement/statement_pdf.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "base/files.h"
#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace jury {

namespace {

// The characters of \small typewriter type a column holds: half the page, and the whole width.
constexpr std::size_t kHalfWidth = 40;
constexpr std::size_t kFullWidth = 84;

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    out.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

std::size_t widest(std::string_view text) {
  std::size_t w = 0;
  for (const auto line : lines_of(text)) w = std::max(w, line.size());
  return w;
}

// One line of a sample as the cells of a table column, in typewriter type with every space
// kept: a line longer than `width` is broken at its last space within the width (or at the
// width), each piece but the last marked with a hooked arrow, so nothing runs off the page.
std::vector<std::string> cells_of(std::string_view line, std::size_t width) {
  std::vector<std::string> out;
  const auto typewriter = [](std::string_view piece) {
    std::string t;
    for (const char c : piece) t += c == ' ' ? std::string("\\ ") : tex_escape(std::string_view(&c, 1));
    return "\\texttt{" + t + "}\\strut";
  };
  while (line.size() > width) {
    std::size_t cut = line.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width - 1;
    out.push_back(typewriter(line.substr(0, cut)) + "\\hfill\\(\\hookleftarrow\\)");
    line.remove_prefix(cut);
    while (line.starts_with(' ')) line.remove_prefix(1);
  }
  out.push_back(typewriter(line));
  return out;
}

std::vector<std::string> cells_of_text(std::string_view text, std::size_t width) {
  std::vector<std::string> out;
  for (const auto line : lines_of(text))
    for (auto& c : cells_of(line, width)) out.push_back(std::move(c));
  return out;
}

// "#rrggbb" as the color package's rgb: "0.894,0.224,0.208".
std::string rgb_decimals(const std::string& hex) {
  const auto part = [&](int k) { return std::stoi(hex.substr(1 + 2 * k, 2), nullptr, 16) / 255.0; };
  return fmt::format("{:.3f},{:.3f},{:.3f}", part(0), part(1), part(2));
}

const char* kPreamble = R"(\documentclass[11pt,a4paper]{article}
\usepackage[utf8]{inputenc}
\usepackage{amsmath,amssymb}
\usepackage[a4paper,margin=2.2cm,footskip=1cm]{geometry}
\usepackage{longtable}
\usepackage{color}
\usepackage[hidelinks]{hyperref}
\pdfinfoomitdate=1
\pdftrailerid{}
\pdfsuppressptexinfo=-1
\setlength{\parindent}{0pt}
\setlength{\parskip}{6pt plus 2pt minus 1pt}
\setcounter{secnumdepth}{0}
\providecommand{\tightlist}{\setlength{\itemsep}{0pt}\setlength{\parskip}{0pt}}
\providecommand{\toprule}{\hline}
\providecommand{\midrule}{\hline}
\providecommand{\bottomrule}{\hline}
\newcommand{\ckfoot}{}
\newcommand{\ckpage}{}
\makeatletter
\def\@oddfoot{\small\ckfoot\hfil\ckpage~\thepage}
\let\@evenfoot\@oddfoot
\def\@oddhead{}
\let\@evenhead\@oddhead
\makeatother
\newcommand{\ckswatch}[1]{\fcolorbox{black}{#1}{\rule{0pt}{0.9em}\rule{0.9em}{0pt}}}
\newcommand{\cklabel}{}
\newcommand{\cklimits}{}
\newcommand{\problemname}[1]{{\LARGE\bfseries\cklabel#1\par}\medskip\cklimits\par\medskip}
\newlength{\ckhalf}
\setlength{\ckhalf}{\dimexpr0.5\textwidth-2\tabcolsep-1.5\arrayrulewidth\relax}
% A sample: a table that breaks across pages, its heading repeated on each.
\newcommand{\ckcolumns}{@{}|p{\ckhalf}|p{\ckhalf}|@{}}
\newcommand{\ckcolumn}{@{}|p{\dimexpr\textwidth-2\tabcolsep-2\arrayrulewidth\relax}|@{}}
\begin{document}
)";

}  // namespace

std::optional<std::string> pdf_tool_missing() {
  if (!on_path("pandoc")) return "pandoc is not installed (Debian: pandoc, listed in tools/packages.txt)";
  if (!on_path("pdflatex"))
    return "pdflatex is not installed (Debian: texlive-latex-base, listed in tools/packages.txt; ./kit deps installs it)";
  return std::nullopt;
}

namespace {

// A table of rows under a heading; `columns` 1 or 2. One that fits a page is kept whole (a
// tabular, moved to the next page when need be); a longer one breaks across pages, its heading
// repeated on each (a longtable).
constexpr std::size_t kWholeRows = 40;

std::string sample_table(int columns, const std::string& heading, const std::vector<std::string>& rows) {
  const std::string column_format = columns == 2 ? "\\ckcolumns" : "\\ckcolumn";
  std::string body;
  for (const std::string& r : rows) body += r + (r == "\\hline" ? "\n" : "\\\\\n");  // a rule between a dialogue's passes
  if (rows.size() <= kWholeRows)
    return "\\par\\medskip\\noindent{\\small\\begin{tabular}{" + column_format + "}\\hline\n" + heading + "\\\\\\hline\n" + body +
           "\\hline\\end{tabular}}\\par\n";
  return "\\par\\medskip\\begingroup\\small\\begin{longtable}{" + column_format + "}\\hline\n" + heading +
         "\\\\\\hline\\endhead\n\\hline\\endfoot\n" + body + "\\end{longtable}\\endgroup\n";
}

std::string sample_tex(const Sample& s, std::size_t number, const StatementWords& w) {
  const std::string n = std::to_string(number);
  if (s.dialogue()) {
    // Each line in the order written: the judge's on the left, the program's on the right.
    std::vector<std::string> rows;
    for (const auto line : lines_of(s.interaction)) {
      if (line == "---") {
        rows.push_back("\\hline");
        continue;
      }
      if (!line.starts_with('<') && !line.starts_with('>')) continue;
      for (const std::string& c : cells_of(line.substr(1), kHalfWidth))
        rows.push_back(line.starts_with('<') ? c + " &" : " & " + c);
    }
    std::string t = "\\par\\medskip\\noindent\\textbf{" + tex_escape(w.sample_dialogue + " " + n) + "}\\nopagebreak\n";
    return t + sample_table(2, "\\textbf{" + tex_escape(w.judge) + "} & \\textbf{" + tex_escape(w.program) + "}", rows);
  }
  const std::string in_title = "\\textbf{" + tex_escape(w.sample_input + " " + n) + "}";
  const std::string out_title = "\\textbf{" + tex_escape(w.sample_output + " " + n) + "}";
  if (widest(s.in) <= kHalfWidth && widest(s.ans) <= kHalfWidth) {
    const std::vector<std::string> in = cells_of_text(s.in, kHalfWidth), out = cells_of_text(s.ans, kHalfWidth);
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < std::max(in.size(), out.size()); ++i)
      rows.push_back((i < in.size() ? in[i] : std::string()) + " & " + (i < out.size() ? out[i] : std::string()));
    return sample_table(2, in_title + " & " + out_title, rows);
  }
  // Too wide to stand side by side: the input above the output.
  return sample_table(1, in_title, cells_of_text(s.in, kFullWidth)) + sample_table(1, out_title, cells_of_text(s.ans, kFullWidth));
}

}  // namespace

std::string printed_tex(const PrintedSet& set, const fs::path& dir) {
  const StatementWords& w = words_for(set.language);
  std::string t = kPreamble;
  t += "\\renewcommand{\\ckpage}{" + tex_escape(w.page) + "}\n";
  for (std::size_t k = 0; k < set.problems.size(); ++k)
    if (!set.problems[k].rgb.empty())
      t += fmt::format("\\definecolor{{ck{}}}{{rgb}}{{{}}}\n", k, rgb_decimals(set.problems[k].rgb));

  if (!set.title.empty()) {
    t += "\\begin{titlepage}\\centering\\vspace*{5cm}\n{\\Huge\\bfseries " + tex_escape(set.title) +
         "\\par}\\vspace{2cm}\n\\begin{tabular}{@{}lll@{}}\n";
    for (std::size_t k = 0; k < set.problems.size(); ++k) {
      const PrintedProblem& p = set.problems[k];
      t += (p.rgb.empty() ? std::string() : fmt::format("\\ckswatch{{ck{}}}", k)) + " & \\Large\\bfseries " +
           tex_escape(p.label) + " & \\Large " + tex_escape(p.name) + "\\\\[6pt]\n";
    }
    t += "\\end{tabular}\\vfill\n\\end{titlepage}\n";
  }

  for (std::size_t k = 0; k < set.problems.size(); ++k) {
    const PrintedProblem& p = set.problems[k];
    const std::string file = fmt::format("p{}", k + 1);
    write_file(dir / (file + ".tex"), p.tex);
    t += "\\clearpage\n";
    std::string label = p.label.empty() ? std::string() : tex_escape(w.problem + " " + p.label) + ": ";
    if (!p.rgb.empty()) label = fmt::format("\\ckswatch{{ck{}}}\\ ", k) + label;
    t += "\\renewcommand{\\cklabel}{" + label + "}\n";
    std::string limits = "\\begin{tabular}{@{}lp{0.72\\textwidth}@{}}\n";
    for (const LimitLine& l : p.limits.lines) limits += "\\textbf{" + tex_escape(l.label) + "} & " + tex_escape(l.value) + "\\\\\n";
    limits += "\\end{tabular}";
    if (!p.limits.note.empty()) limits += "\\par\\smallskip{\\small " + tex_escape(p.limits.note) + "\\par}";
    t += "\\renewcommand{\\cklimits}{" + limits + "}\n";
    const std::string foot = set.title.empty() ? p.name : set.title + " -- " + w.problem + " " + p.label;
    t += "\\renewcommand{\\ckfoot}{" + tex_escape(foot) + "}\n";
    t += "\\input{" + file + ".tex}\n";

    for (std::size_t j = 0; j < p.samples.size(); ++j) t += sample_tex(p.samples[j], j + 1, w);
  }
  t += "\\end{document}\n";
  return t;
}

void write_pdf(const PrintedSet& set, const fs::path& pdf) {
  if (const auto missing = pdf_tool_missing()) throw std::runtime_error(*missing);
  const ck::TempDir tmp("ck-pdf");
  write_file(tmp / "set.tex", printed_tex(set, tmp.path()));
  ck::RunOptions o;
  o.cwd = tmp.path();
  o.timeout = std::chrono::seconds(120);
  const ck::RunResult r = ck::run(
      {"pdflatex", "-interaction=nonstopmode", "-halt-on-error", "-file-line-error", "-no-shell-escape", "set.tex"}, "", o);
  if (!r.status.success() || !fs::exists(tmp / "set.pdf")) {
    // The first error: "./p2.tex:14: Undefined control sequence." and its context "l.14 \foo".
    std::string what = r.timed_out ? "stopped after 120 s" : r.status.describe();
    const std::string log = fs::exists(tmp / "set.log") ? read_file(tmp / "set.log") : r.out;
    const auto lines = lines_of(log);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view l = lines[i];
      if (!l.starts_with("./") && !l.starts_with("! ")) continue;
      const std::size_t colon = l.find(':');
      if (l.starts_with("./") && (colon == std::string_view::npos || colon + 1 >= l.size() || !std::isdigit(static_cast<unsigned char>(l[colon + 1]))))
        continue;
      std::string where(l.starts_with("./") ? l.substr(2, colon - 2) : std::string_view("set.tex"));
      std::string rest(l.starts_with("./") ? l.substr(colon + 1) : l.substr(2));
      for (std::size_t k = 0; k < set.problems.size(); ++k)
        if (where == fmt::format("p{}.tex", k + 1)) where = set.problems[k].shown;
      if (where == "set.tex") where = "the printed document";
      what = where + ":" + rest;
      for (std::size_t j = i + 1; j < std::min(lines.size(), i + 8); ++j)
        if (lines[j].starts_with("l.")) {
          what += " (" + std::string(lines[j]) + ")";
          break;
        }
      break;
    }
    throw std::runtime_error("pdflatex cannot typeset " + pdf.filename().string() + ": " + what);
  }
  fs::create_directories(pdf.parent_path().empty() ? fs::path(".") : pdf.parent_path());
  write_file(pdf, read_file(tmp / "set.pdf"));
}

std::optional<std::vector<std::string>> pdf_pages(const fs::path& pdf) {
  if (!on_path("pdftotext")) return std::nullopt;
  const ck::RunResult r = ck::run({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"}, "");
  if (!r.status.success()) throw std::runtime_error("pdftotext cannot read " + pdf.string() + ": " + last_line(r.err));
  std::vector<std::string> pages;  // pdftotext ends each page with a form feed
  for (std::size_t at = 0; at < r.out.size();) {
    const std::size_t ff = std::min(r.out.find('\f', at), r.out.size());
    pages.push_back(r.out.substr(at, ff - at));
    at = ff + 1;
  }
  return pages;
}

namespace {

// The text as compared: no white space and no underscore (Computer Modern draws it as a rule,
// which leaves no character), typeset ligatures as their letters, curly quotes straight, and
// accented Latin letters as their base letters (an accent set over a letter reads back as the
// letter and a combining mark, which goes).
std::string squeezed(std::string_view text) {
  static const std::vector<std::pair<std::string, std::string>> glyphs{
      {"\xef\xac\x80", "ff"}, {"\xef\xac\x81", "fi"}, {"\xef\xac\x82", "fl"}, {"\xef\xac\x83", "ffi"},
      {"\xef\xac\x84", "ffl"}, {"\xe2\x80\x98", "'"}, {"\xe2\x80\x99", "'"}, {"\xe2\x80\x9c", "\""}, {"\xe2\x80\x9d", "\""}};
  // U+00C0..U+00FF: the base letter of each accented one ('.' keeps the character).
  static constexpr std::string_view kBase = "AAAAAA.CEEEEIIII.NOOOOO..UUUUY..aaaaaa.ceeeeiiii.nooooo..uuuuy.y";
  std::string s;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c) || c == '_') continue;
    if (c == 0xcc || (c == 0xcd && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xb0)) {
      ++i;  // a combining mark, U+0300..U+036F
      continue;
    }
    if (c == 0xc3 && i + 1 < text.size()) {
      const auto d = static_cast<unsigned char>(text[i + 1]);
      if (d >= 0x80 && d <= 0xbf && kBase[d - 0x80] != '.') {
        s += kBase[d - 0x80];
        ++i;
        continue;
      }
    }
    s += static_cast<char>(c);
  }
  for (const auto& [from, to] : glyphs)
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at)) s.replace(at, from.size(), to);
  return s;
}

std::vector<std::string> tokens(std::string_view text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t from = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at > from) out.emplace_back(text.substr(from, at - from));
  }
  return out;
}

// `want` appears in `have` in order, not necessarily side by side: a sample's input and output
// boxes may be read line by line across both.
bool in_order(const std::vector<std::string>& want, const std::vector<std::string>& have) {
  std::size_t at = 0;
  for (const std::string& t : have)
    if (at < want.size() && t == want[at]) ++at;
  return at == want.size();
}

}  // namespace

bool text_shows(std::string_view text, std::string_view phrase, bool at_start) {
  const std::string t = squeezed(text), p = squeezed(phrase);
  return at_start ? t.starts_with(p) : t.find(p) != std::string::npos;
}

std::vector<std::string> sample_parts_missing(const Sample& s, std::string_view text) {
  const std::vector<std::string> have = tokens(text);
  std::vector<std::string> missing;
  if (s.dialogue()) {
    std::string lines;  // without the direction marks, the passes' separators left out
    for (const auto line : lines_of(s.interaction))
      if (line != "---" && !line.empty()) lines += std::string(line.substr(line[0] == '<' || line[0] == '>' ? 1 : 0)) + "\n";
    if (!in_order(tokens(lines), have)) missing.push_back("dialogue");
    return missing;
  }
  if (!in_order(tokens(s.in), have)) missing.push_back("input");
  if (!in_order(tokens(s.ans), have)) missing.push_back("output");
  return missing;
}

}  // namespace jury
