// jury report: the report page of a matrix run, one self-contained HTML file (report_page.h
// says what it shows), from the matrix's JSON, the problems' definitions and what the other
// commands left in the data folder; or, with --package, of a package's check (package_json.h).
#include <iostream>

#include "base/command.h"
#include "contest/contest.h"
#include "cmd/commands.h"
#include "matrix/matrix_json.h"
#include "package/package_check.h"
#include "temp_dir.h"
#include "base/parallel.h"
#include "report/report_page.h"

namespace jury {

// Draws one HTML page from a matrix JSON, which is either read from --matrix or produced on the
// spot by checking a --package. Both paths fill a ReportInputs and end in write_report_page. The
// matrix path adds definitions, query counts and perhaps the repository's contest; the package
// path sets only places, matrix and jobs. The output path and count files are tested first, before
// a check that may take long.
void add_report_command(CLI::App& app) {
  struct Options {
    Selection select;
    std::string matrix, out = "report.html", package, cache;
    bool allow_incomplete = false, pypy = false;
    std::vector<std::string> counts;
    int jobs = 0;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("report", "one HTML page of a matrix run: statements, verdicts per group and test, "
                                           "the time-limit window, coverage, separating set, stress, query counts");
  // The problem options of the other commands, with the data folder as --data: --out is the page.
  cmd->add_option("--problem", o->select.problems, "only this problem's definition (its folder name); repeatable");
  cmd->add_option("--definition", o->select.files, "a problem.yaml outside the repository's problem folders; repeatable");
  cmd->add_option("--source", o->select.source, "the repository's top folder (default: the one this was built from)");
  cmd->add_option("--bin", o->select.bin, "the built programs (default: the folder of this command)");
  cmd->add_option("--data", o->select.out, "the data folder the matrix and stress used (default: jury/ beside bin/)");
  // Not marked as required, since --package can take its place; the callback tests that exactly
  // one of the two is given.
  cmd->add_option("--matrix", o->matrix, "the JSON written by `jury matrix --json FILE`");
  cmd->add_option("--package", o->package,
                  "instead of --matrix: a package folder (or .zip) in any format check-package reads; it is checked, its "
                  "account printed, and the page drawn from its runs (the check's exit status is kept)");
  cmd->add_option("--cache", o->cache, "with --package: compiled programs by content hash, as check-package keeps them");
  cmd->add_flag("--allow-incomplete", o->allow_incomplete, "with --package: as check-package --allow-incomplete");
  cmd->add_flag("--pypy", o->pypy, "with --package: as check-package --pypy (Python 3 submissions on PyPy)");
  cmd->add_option("--out", o->out, "the page to write (default: report.html)");
  cmd->add_option("--counts", o->counts,
                  "a query-count file of prime_judge --counts, named PROGRAM.txt (repeatable; OUT/<problem>/counts/ is "
                  "read too)");
  cmd->add_option("--jobs", o->jobs, "pandoc and gnuplot runs at once (default: one per allowed CPU)")
      ->check(CLI::Range(1, 1024));
  cmd->callback([o] {
    run_command("report", [&] {
      require_writable(o->out, "--out");
      for (const auto& c : o->counts) require_readable(c, "--counts");
      // The two sides are equal when both options are missing and also when both are given, so one
      // comparison refuses both cases.
      if (o->matrix.empty() == o->package.empty()) throw UsageError("one of --matrix FILE and --package DIR is needed");
      ReportInputs in;
      in.places = o->select.places();
      if (!o->package.empty()) {
        std::error_code ec;
        // The error_code overload does not throw on a file system error; it returns false, which
        // ends in the same usage message.
        if (!std::filesystem::exists(o->package, ec)) throw UsageError(o->package + ": no such package folder or .zip");
        // A named local, so the folder lasts until the JSON written into it has been read back
        // below. A temporary would be destroyed at the end of its own statement.
        const ck::TempDir scratch("ck-report-package");
        CheckOptions c;
        c.package = o->package;
        c.cache = o->cache;
        c.jobs = o->jobs > 0 ? o->jobs : default_jobs();
        c.allow_incomplete = o->allow_incomplete;
        c.pypy = o->pypy;
        c.json = scratch.path() / "runs.json";
        // The status is held back, not acted on at once, so the page is still drawn for a package
        // that fails its check.
        const int status = check_package(c, std::cout, std::cerr);
        in.matrix = read_matrix_json(c.json);
        in.jobs = c.jobs;
        write_report_page(o->out, in);
        std::cout << o->out << "\n";
        // Comes after the page is written and its path printed, and passes the check's own status
        // on, so a status of 5 from check_package reaches CheckFailed as 5.
        if (status != 0) throw CheckFailed(status);
        return;
      }
      in.matrix = read_matrix_json(o->matrix);
      in.definitions = o->select.definitions(in.places);
      for (const auto& c : o->counts) in.counts.emplace_back(c);
      in.jobs = o->jobs > 0 ? o->jobs : default_jobs();
      std::string warning;
      // The contest is looked up only when the selection was not narrowed by --problem or
      // --definition. A problem met on the way comes back as text in warning and does not stop the
      // page.
      if (o->select.problems.empty() && o->select.files.empty()) in.contest = repository_contest(in.places.source, warning);
      if (!warning.empty()) std::cerr << "jury report: warning: " << warning << "\n";
      write_report_page(o->out, in);
      std::cout << o->out << "\n";
    });
  });
}

}  // namespace jury
