// jury check-package: judges an exported package as a judging system would, see package_check.h.
#include <iostream>

#include "base/command.h"
#include "cmd/commands.h"
#include "package/package_check.h"
#include "base/parallel.h"

namespace jury {

// Registers the subcommand and returns; the work waits in the callback, which CLI11 calls once the
// command line is parsed. The callback tests the paths, copies the options into a CheckOptions and
// hands it to check_package, whose status becomes the exit status.
void add_check_package_command(CLI::App& app) {
  struct Options {
    std::string package, matrix, problem, cache, json;
    int jobs = 0;
    bool allow_incomplete = false, pypy = false;
  };
  // CLI11 writes the parsed values into these members after this function has returned, so they
  // cannot be locals. The callback's copy of the pointer keeps them alive.
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "check-package",
      "judge a problem package (legacy, 2023-07-draft or 2025-09, each by its own rules) as a judging system would: "
      "layout and problem.yaml, every program built, validators on every test and invalid input, every submission on "
      "every test, verdicts against the folders and submissions.yaml, the time limit against its bounds; exit 1 on a "
      "fault of the package, 4 when a tool of the package fails, 5 when something could not be judged");
  cmd->add_option("package", opts->package, "the package folder (or a .zip of it)")->required();
  cmd->add_option("--matrix", opts->matrix,
                  "the JSON of `jury matrix --json`: every verdict must equal the matrix's, program by program and test "
                  "by test (tests in both are compared)");
  cmd->add_option("--matrix-problem", opts->problem, "the problem's name in the matrix (default: the one matching the package)");
  cmd->add_option("--json", opts->json, "write the runs as the matrix's JSON (what `jury report --package` draws)");
  cmd->add_option("--cache", opts->cache, "keep compiled programs here, by content hash, for later checks");
  cmd->add_flag("--allow-incomplete", opts->allow_incomplete,
                "what cannot be judged (a language not built, a format feature not supported) is listed, and the check "
                "passes without it (exit 0 instead of 5)");
  cmd->add_flag("--pypy", opts->pypy, "run the Python 3 submissions on PyPy (pypy3) instead of CPython");
  // The range refuses an explicit 0, so a 0 left in jobs means that the option was not given.
  cmd->add_option("--jobs", opts->jobs, "runs at once (default: one per allowed CPU)")->check(CLI::Range(1, 1024));
  cmd->callback([opts] {
    run_command("check-package", [&] {
      CheckOptions o;
      o.package = opts->package;
      std::error_code ec;
      // With ec, a path that cannot be examined counts as neither folder nor file and ends as a
      // usage error.
      if (!std::filesystem::is_directory(o.package, ec) && !std::filesystem::is_regular_file(o.package, ec))
        throw UsageError(opts->package + ": no such package folder or .zip");
      if (!opts->matrix.empty()) {
        require_readable(opts->matrix, "--matrix");
        o.matrix = opts->matrix;
      }
      o.matrix_problem = opts->problem;
      // Tested before check_package runs, so a bad path is refused before the long work and not
      // after it.
      if (!opts->json.empty()) require_writable(opts->json, "--json");
      o.json = opts->json;
      o.cache = opts->cache;
      o.jobs = opts->jobs > 0 ? opts->jobs : default_jobs();
      o.allow_incomplete = opts->allow_incomplete;
      o.pypy = opts->pypy;
      // Any status but 0 travels as CheckFailed, which run_command turns into the exit status
      // without printing more.
      if (const int status = check_package(o, std::cout, std::cerr); status != 0) throw CheckFailed(status);
    });
  });
}

}  // namespace jury
