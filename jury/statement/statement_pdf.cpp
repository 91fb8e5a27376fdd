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

// A line of a sample longer than this does not fit half the page in \small typewriter type.
constexpr std::size_t kHalfWidth = 40;
// Beyond this a box would not fit a page: the sample is set unboxed, so that it may break.
constexpr std::size_t kBoxLines = 40;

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

// One line of a dialogue in typewriter type, every space kept.
std::string typewriter(std::string_view line) {
  std::string out;
  for (const char c : line) out += c == ' ' ? std::string("\\ ") : tex_escape(std::string_view(&c, 1));
  return "\\texttt{" + out + "}";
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
\usepackage{verbatim}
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
% A sample's input and output side by side; each on its own, unboxed, for long ones.
\newcommand{\cksidebyside}[4]{\par\medskip\noindent
  \begin{tabular}{@{}|p{\ckhalf}|p{\ckhalf}|@{}}\hline
  \textbf{#1} & \textbf{#2}\\\hline
  \begin{minipage}[t]{\linewidth}\small\verbatiminput{#3}\vspace{2pt}\end{minipage} &
  \begin{minipage}[t]{\linewidth}\small\verbatiminput{#4}\vspace{2pt}\end{minipage}\\\hline
  \end{tabular}\par}
\newcommand{\ckboxed}[2]{\par\medskip\noindent
  \begin{tabular}{@{}|p{\dimexpr\textwidth-2\tabcolsep-2\arrayrulewidth\relax}|@{}}\hline
  \textbf{#1}\\\hline
  \begin{minipage}[t]{\linewidth}\small\verbatiminput{#2}\vspace{2pt}\end{minipage}\\\hline
  \end{tabular}\par}
\newcommand{\ckunboxed}[2]{\par\medskip\noindent\textbf{#1}\par\nobreak\hrule{\small\verbatiminput{#2}}\hrule\par}
\begin{document}
)";

}  // namespace

std::optional<std::string> pdf_tool_missing() {
  if (!on_path("pandoc")) return "pandoc is not installed (Debian: pandoc, listed in tools/packages.txt)";
  if (!on_path("pdflatex"))
    return "pdflatex is not installed (Debian: texlive-latex-base, listed in tools/packages.txt; ./kit deps installs it)";
  return std::nullopt;
}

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

    for (std::size_t j = 0; j < p.samples.size(); ++j) {
      const Sample& s = p.samples[j];
      const std::string n = std::to_string(j + 1);
      const std::string base = fmt::format("{}-s{}", file, n);
      if (s.dialogue()) {
        t += "\\par\\medskip\\noindent\\begin{longtable}{@{}|p{\\ckhalf}|p{\\ckhalf}|@{}}\n"
             "\\multicolumn{2}{@{}l@{}}{\\textbf{" + tex_escape(w.sample_dialogue + " " + n) + "}}\\\\\\hline\n" +
             "\\textbf{" + tex_escape(w.judge) + "} & \\textbf{" + tex_escape(w.program) + "}\\\\\\hline\\endhead\n";
        for (const auto line : lines_of(s.interaction)) {
          if (line == "---") {
            t += "\\hline\n";
          } else if (line.starts_with('<')) {
            t += typewriter(line.substr(1)) + " & \\\\\n";
          } else if (line.starts_with('>')) {
            t += " & " + typewriter(line.substr(1)) + "\\\\\n";
          }
        }
        t += "\\hline\\end{longtable}\n";
        continue;
      }
      write_file(dir / (base + ".in"), s.in);
      write_file(dir / (base + ".ans"), s.ans);
      const std::string in_title = tex_escape(w.sample_input + " " + n), out_title = tex_escape(w.sample_output + " " + n);
      const std::size_t lines = std::max(lines_of(s.in).size(), lines_of(s.ans).size());
      if (lines > kBoxLines) {
        t += "\\ckunboxed{" + in_title + "}{" + base + ".in}\n\\ckunboxed{" + out_title + "}{" + base + ".ans}\n";
      } else if (widest(s.in) > kHalfWidth || widest(s.ans) > kHalfWidth) {
        t += "\\ckboxed{" + in_title + "}{" + base + ".in}\n\\ckboxed{" + out_title + "}{" + base + ".ans}\n";
      } else {
        t += "\\cksidebyside{" + in_title + "}{" + out_title + "}{" + base + ".in}{" + base + ".ans}\n";
      }
    }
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

}  // namespace jury
