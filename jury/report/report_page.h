// The report page of a matrix run: one self-contained HTML file (CSS inline, figures as inline
// SVG, no script, nothing loaded from elsewhere) that shows a jury at a glance which problem
// has a problem. A header (commit, machine, date, whether every verdict was as declared), a
// summary row per problem, then per problem: the statement (Markdown with $...$ math, by
// pandoc to HTML with MathML), the matrix (a cell per program and group, coloured and lettered
// by its worst verdict, the mismatches marked), each program's runs (verdict, CPU, wall, peak
// memory, why), the time-limit window and the times as figures (gnuplot's SVG), the bounds
// no test reaches, the separating set, the last stress run's counterexample
// (OUT/<problem>/stress.json) and, for the interactive problem, the query counts of its runs
// (the judge's lines in the matrix) and of the sweeps that left counts
// (prime_judge --counts FILE, read from OUT/<problem>/counts/<PROGRAM>.txt or given).
// With a contest (contest.yaml), the page bears its name and shows the problems in label order,
// led by the contest's table: each problem's label, tests, programs, time limit, window, whether
// its verdicts are as declared, and its last mutation score (OUT/<problem>/mutate.json); each
// statement is headed by the limits it states (statement/statement.h).
// Every number comes from the matrix's JSON. pandoc and gnuplot run in parallel, one process
// per statement and figure; without them the page still comes, with the statement as source
// and a note in place of each figure. Tested by report_test (the page in headless Chromium).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contest/contest.h"
#include "problem/definition.h"
#include "base/places.h"

namespace jury {

// A program's worst verdict and largest CPU time in one group of the matrix's JSON.
struct Cell {
  std::string verdict;  // verdict name, the worst: run_time_error over memory over time over wrong over accepted
  double cpu = 0;       // the largest CPU seconds
  bool cut = false;     // some run was stopped at the cut
  int runs = 0;
};
struct Cells {
  std::vector<std::string> groups, programs;  // in the JSON's order
  std::map<std::pair<std::string, std::string>, Cell> at;  // (program, group)
};
Cells matrix_cells(const nlohmann::json& problem);
// A run stopped at the cut: its `cut` key, or the matrix's detail for it.
bool stopped_at_cut(const nlohmann::json& result);

// Letters and colour of a verdict name ("accepted" -> "AC", "#2e7d32"); judge verdict names
// ("query limit exceeded") are mapped as the matrix maps them.
struct VerdictLook {
  std::string letters, colour, tint;
};
VerdictLook look(const std::string& verdict);

// The number of queries a judge's line names ("... found after 12 queries"), if any.
std::optional<long> queries_in(const std::string& detail);

struct ReportInputs {
  nlohmann::json matrix;                        // the matrix's JSON
  std::vector<Definition> definitions;          // for the statements and declared verdicts
  Places places;                                // source (the commit), out (the data folder)
  std::vector<std::filesystem::path> counts;   // prime_judge --counts files, PROGRAM.EXT each
  int jobs = 1;
  std::optional<Contest> contest;  // the contest the problems form: its name, labels and order
};

struct ReportPage {
  std::string html;
  std::vector<std::string> notes;  // what could not be rendered, for stderr
};

ReportPage make_report_page(const ReportInputs& in);
// Makes the page, writes it whole, prints its notes on stderr as "jury report: ...".
void write_report_page(const std::filesystem::path& file, const ReportInputs& in);

}  // namespace jury
