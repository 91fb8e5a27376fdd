// check_samples: runs every built program on its problem's samples and prints, per problem,
// a table of programs against samples saying whether each output matched.
//
// Samples live in samples/<problem>/NAME.in with the expected output in NAME.ans. A program
// whose documented behaviour differs on a sample declares it with NAME.<program>.ans; a
// match against that file shows as "ok*". Interactive problems hold the hidden number in
// NAME.in and the expected answer (or "none" for no answer line) in NAME.ans; the program
// is played against its judge without a query limit.
//
// Exit status: 0 when every run matched, 1 when one did not, 2 on a usage error.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "judge_run.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

// One line of programs.tsv, its tab-separated fields in this order. `judge` is used only when
// `kind` is "interactive"; the test's batch programs have "-" there.
struct Program {
  std::string problem, name, kind, judge;
};

// A run that did not match. A non-empty `note` says why there was no comparison, and is then
// printed in place of `expected` and `got`.
struct Failure {
  std::string program, sample, expected, got, note;
};

// Returns the bytes unchanged, as batch output is compared exactly, line ends included. A file
// that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Strips blanks from both ends; text made only of blanks becomes empty. Used for interactive
// samples, where the file's final newline is not part of the number.
std::string trim(std::string s) {
  auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return s.substr(i);
}

// The answer in the judge's verdict, as a sample's NAME.ans writes it: digits, or "none" when
// the program gave no answer line. Throws std::runtime_error when the judge wrote no verdict.
std::string judged_answer(const std::string& out) {
  const nlohmann::json verdict = ck::read_verdict(out);
  const auto answer = verdict.find("answer");
  if (answer == verdict.end()) throw std::runtime_error("the judge's verdict has no answer field");
  // dump() writes a JSON number as plain digits without a newline, so it can be compared with the
  // trimmed NAME.ans.
  return answer->is_null() ? "none" : answer->dump();
}

// Shortens output for the one-line messages: a first line of more than 60 characters becomes 57
// plus "...", 60 in all. Text without a newline is taken whole.
std::string first_line(const std::string& s) {
  std::string line = s.substr(0, s.find('\n'));
  return line.size() > 60 ? line.substr(0, 57) + "..." : line;
}

// The test of --help looks for "ok*" and "Exit status" in the output, so those words must stay.
constexpr const char* kAbout =
    "Runs every built program on the samples of its problem and prints whether each output matches.\n"
    "Cells: ok = matches NAME.ans, ok* = matches the program's declared NAME.<program>.ans,\n"
    "FAIL = output differs, ERR = crash, timeout or non-zero exit. Exit status 1 if any run failed, 2 on a usage error.";

}  // namespace

int main(int argc, char** argv) {
  // On Linux this link names the running executable, so the default folder does not depend on the
  // working directory or on how the tool was called.
  fs::path bin_dir = fs::read_symlink("/proc/self/exe").parent_path();
  fs::path samples_dir = fs::path(CK_SOURCE_DIR) / "samples";
  std::string only;
  bool verbose = false;
  CLI::App app(kAbout, "check_samples");
  app.add_option("--bin", bin_dir, "folder with the built programs and programs.tsv (default: this tool's folder)")
      ->type_name("DIR");
  app.add_option("--samples", samples_dir, "samples folder (default: the repository's samples/)")->type_name("DIR");
  app.add_option("--problem", only, "only this problem (passes, tree_tour, prime_guess, pair_split)")
      ->type_name("NAME");
  app.add_flag("--verbose", verbose, "show expected and actual output of every failed run");
  try {
    // The options are bound to the variables above; those not given keep the defaults set there.
    // --help also arrives as an exception, and its handler must come before the one for
    // CLI::Error, its base class.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::Error& e) {
    std::cerr << "check_samples: " << e.what() << " (try --help)\n";
    return 2;
  }

  std::ifstream manifest(bin_dir / "programs.tsv");
  if (!manifest) {
    std::cerr << "check_samples: no programs.tsv in " << bin_dir.string() << " (build the project first)\n";
    return 2;
  }
  // Keeps the problems in the order the manifest first names them, which the map, sorted by key,
  // would lose.
  std::vector<std::string> problems;
  std::map<std::string, std::vector<Program>> by_problem;
  for (std::string line; std::getline(manifest, line);) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    Program p;
    std::getline(fields, p.problem, '\t');
    std::getline(fields, p.name, '\t');
    std::getline(fields, p.kind, '\t');
    std::getline(fields, p.judge, '\t');
    if (!only.empty() && p.problem != only) continue;
    // Has to come before the next line, whose operator[] creates the entry and would make every
    // problem look already seen.
    if (!by_problem.count(p.problem)) problems.push_back(p.problem);
    by_problem[p.problem].push_back(p);
  }
  // Reached for an empty manifest and also for an unknown --problem, since the filter above then
  // drops every line.
  if (problems.empty()) {
    std::cerr << "check_samples: no programs" << (only.empty() ? "" : " for problem '" + only + "'") << "\n";
    return 2;
  }

  int runs = 0, matched = 0, declared = 0;
  std::vector<Failure> failures;
  for (const auto& problem : problems) {
    std::vector<std::string> samples;
    const fs::path dir = samples_dir / problem;
    // A missing folder leaves the list empty instead of throwing; the problem is then reported as
    // having no samples, which does not change the exit status.
    if (fs::is_directory(dir)) {
      for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".in") samples.push_back(e.path().stem().string());
      }
    }
    // directory_iterator promises no order, so sorting is what keeps the columns the same from run
    // to run.
    std::sort(samples.begin(), samples.end());
    std::cout << problem << " (" << samples.size() << " samples)\n";
    if (samples.empty()) {
      std::cout << "  no samples in " << dir.string() << "\n\n";
      continue;
    }
    std::size_t name_width = 0;
    for (const auto& p : by_problem[problem]) name_width = std::max(name_width, p.name.size());
    std::vector<std::size_t> col;
    std::string header = "  " + std::string(name_width, ' ');
    for (const auto& s : samples) {
      // At least 4 wide to fit "FAIL", the longest cell. This also keeps the padding subtraction
      // in the rows from going below zero. Samples one, three, two get widths 4, 5, 4.
      col.push_back(std::max<std::size_t>(s.size(), 4));
      header += "  " + s + std::string(col.back() - s.size(), ' ');
    }
    while (header.back() == ' ') header.pop_back();
    std::cout << header << '\n';
    for (const auto& p : by_problem[problem]) {
      std::string row = "  " + p.name + std::string(name_width - p.name.size(), ' ');
      for (std::size_t k = 0; k < samples.size(); ++k) {
        const std::string& s = samples[k];
        fs::path own = dir / (s + "." + p.name + ".ans");
        // A declared file replaces NAME.ans for this program: output that matches only NAME.ans is
        // then a FAIL.
        bool is_declared = fs::exists(own);
        std::string expected = read_file(is_declared ? own : dir / (s + ".ans"));
        std::string input = read_file(dir / (s + ".in"));
        std::string got, cell, note;
        // An exception in one run turns into a note, and so an ERR cell, and the remaining runs go
        // on.
        try {
          ck::RunOptions options;
          options.timeout = std::chrono::seconds(60);
          ck::RunResult r;
          if (p.kind == "interactive") {
            r = ck::run_judge((bin_dir / p.judge).string(), {"--x", trim(input), "--queries", "0", "--json"},
                              {(bin_dir / p.name).string()}, options.timeout);
            // The judged answer has no newline, so the expected one is trimmed too. The judge's
            // exit status is not consulted; the answer in its verdict decides, which lets a sample
            // expect "none".
            expected = trim(expected);
            try {
              got = judged_answer(r.out);
            } catch (const std::runtime_error&) {
              // Shows stderr's first line when stdout is empty. The fixed prefix keeps the note
              // non-empty even for a silent judge, so the cell is still ERR.
              note = "judge said: " + first_line(r.out + r.err);
            }
          } else {
            const std::string cmd[] = {(bin_dir / p.name).string()};
            r = ck::run(cmd, input, options);
            got = r.out;
            if (!r.status.success() || r.timed_out) {
              note = r.timed_out ? "timed out" : r.status.describe();
            }
          }
        } catch (const std::exception& e) {
          note = e.what();
        }
        ++runs;
        // Checked before the output: crasher prints the "1" its declared file for sample two
        // expects, but exits with 3, so the cell is ERR.
        if (!note.empty()) {
          cell = "ERR";
        } else if (got == expected) {
          cell = is_declared ? "ok*" : "ok";
          ++matched;
          // Declared matches are counted in `matched` as well, hence "of them" in the summary.
          declared += is_declared;
        } else {
          cell = "FAIL";
        }
        if (cell == "ERR" || cell == "FAIL") failures.push_back({p.name, problem + "/" + s, expected, got, note});
        row += "  " + cell + std::string(col[k] - cell.size(), ' ');
      }
      while (!row.empty() && row.back() == ' ') row.pop_back();
      std::cout << row << '\n';
    }
    std::cout << '\n';
  }

  std::cout << runs << " runs: " << matched << " matched";
  if (declared) std::cout << " (" << declared << " of them a declared difference, ok*)";
  std::cout << ", " << failures.size() << " failed\n";
  for (const auto& f : failures) {
    std::cout << "  " << f.program << " on " << f.sample << ": ";
    if (!f.note.empty()) {
      std::cout << f.note << '\n';
    } else if (verbose) {
      std::cout << "\n    expected:\n" << f.expected << "    got:\n" << f.got;
    } else {
      // Both sides can look alike here when the difference is on a later line, as with '2' against
      // '2' for echo_twice on demo/two; --verbose prints the whole texts.
      std::cout << "expected '" << first_line(f.expected) << "', got '" << first_line(f.got) << "'\n";
    }
  }
  return failures.empty() ? 0 : 1;
}
