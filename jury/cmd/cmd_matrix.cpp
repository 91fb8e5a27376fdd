// jury matrix: every program on every test under the definition's limits, the checks of the
// declared verdicts and of the time limit; exit 1 on a mismatch.
#include <chrono>
#include <iostream>

#include "base/command.h"
#include "contest/contest.h"
#include "cmd/commands.h"
#include "base/files.h"
#include "matrix/matrix.h"
#include "base/parallel.h"
#include "report/report_page.h"

namespace jury {

// Runs the matrix of each chosen problem through run_matrix, prints its table at once and keeps
// the result for the JSON, the report page and the closing lists. Output paths and program names
// are checked before the first run. The files are written before the outcome is decided, so they
// exist even when the command then fails. Tool failures are reported ahead of verdict mismatches,
// and each of the two ends in its own exception.
void add_matrix_command(CLI::App& app) {
  struct Options {
    Selection select;
    std::vector<std::string> programs;
    int jobs = 0;
    std::string json, report;
    bool quick = false;
  };
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "matrix",
      "build the test data, run every program on every test (in parallel, each run on its own CPU) under the "
      "definition's limits, print one table per problem, check the declared verdicts and the time limit; exit 1 on a "
      "mismatch");
  opts->select.add_options(*cmd);
  cmd->add_option("--program", opts->programs, "only this program's row (repeatable)");
  cmd->add_option("--jobs", opts->jobs, "runs at once (default: one per allowed CPU)")->check(CLI::Range(1, 1024));
  cmd->add_option("--json", opts->json, "also write the results as JSON to this file");
  cmd->add_option("--report", opts->report, "also write the report page (HTML, as `jury report`) to this file");
  cmd->add_flag("--quick", opts->quick, "no repeated timing of the accepted programs' slowest tests");
  cmd->callback([opts] {
    run_command("matrix", [&] {
      // A steady clock is not moved by changes of the system time. It starts before the
      // definitions load, so the printed time covers data building as well as the runs.
      const auto start = std::chrono::steady_clock::now();
      if (!opts->json.empty()) require_writable(opts->json, "--json");
      if (!opts->report.empty()) require_writable(opts->report, "--report");
      const Places places = opts->select.places();
      const std::vector<Definition> defs = opts->select.definitions(places);
      // A name must belong to at least one chosen problem, not to each of them. A misspelt one
      // therefore ends the command before any long run starts.
      for (const auto& p : opts->programs) {
        bool found = false;
        for (const auto& def : defs) found = found || def.expectation(p);
        if (!found) throw UsageError("no program " + p + " in the chosen problems");
      }
      MatrixOptions mo;
      mo.jobs = opts->jobs > 0 ? opts->jobs : default_jobs();
      mo.quick = opts->quick;
      std::vector<ProblemMatrix> done;
      std::size_t mismatches = 0, runs = 0, tool_failures = 0;
      for (const auto& def : defs) {
        // --program names a program of some problem; each problem shows the ones it has.
        mo.programs.clear();
        for (const auto& p : opts->programs)
          if (def.expectation(p)) mo.programs.push_back(p);
        // An empty list is also what run_matrix gets when no --program was given, so a problem
        // with none of the named programs has to be skipped here. With --program a, declared only
        // by the first of two problems, the second would otherwise run as if unfiltered.
        if (!opts->programs.empty() && mo.programs.empty()) continue;
        done.push_back(run_matrix(def, places, mo));
        // Flushed so that each table shows as soon as its problem is done, even when the output
        // goes to a pipe or file.
        std::cout << report(done.back()) << "\n" << std::flush;
        mismatches += done.back().mismatches.size();
        tool_failures += done.back().tool_failures.size();
        runs += done.back().runs.size();
      }
      if (!opts->json.empty()) write_file(opts->json, to_json(done).dump(2) + "\n");
      if (!opts->report.empty()) {
        ReportInputs in{to_json(done), defs, places, {}, mo.jobs, {}};
        // The repository's contest, when the matrix covers its problems.
        std::string warning;
        // Naming problems or definition files narrows the run, and the contest is then left out of
        // the page.
        if (opts->select.problems.empty() && opts->select.files.empty()) in.contest = repository_contest(places.source, warning);
        if (!warning.empty()) std::cerr << "jury matrix: warning: " << warning << "\n";
        write_report_page(opts->report, in);
      }
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // Whole seconds split by integer division: 125.7 s becomes 125, printed as 2m5s.
      std::cout << "matrix: " << done.size() << " problem" << (done.size() == 1 ? "" : "s") << ", " << runs
                << " judged runs in " << static_cast<int>(secs) / 60 << "m" << static_cast<int>(secs) % 60 << "s: ";
      if (tool_failures > 0) {
        // A tool that failed is the jury's fault, not the programs': one line each, exit 4.
        std::cout << tool_failures << (tool_failures == 1 ? " tool" : " tools") << " failed\n";
        for (const auto& m : done)
          for (const auto& f : m.tool_failures) std::cerr << "jury matrix: " << m.def->id << ": " << f << "\n";
        throw ToolFailed();
      }
      // Reached only when no tool failed, so this line is not printed over runs that could not be
      // judged.
      if (mismatches == 0) {
        std::cout << "every verdict as declared\n";
        return;
      }
      std::cout << mismatches << " mismatch" << (mismatches == 1 ? "" : "es") << "\n";
      for (const auto& m : done)
        for (const auto& x : m.mismatches) std::cerr << "jury matrix: " << m.def->id << ": " << x.message << "\n";
      throw CheckFailed();
    });
  });
}

}  // namespace jury
