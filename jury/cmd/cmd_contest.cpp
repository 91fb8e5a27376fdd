// jury contest: a contest written whole (its packages, problem sets, samples archive and the
// descriptions a judging system imports, see contest/contest_write.h), or a written one checked
// (contest/contest_check.h).
#include <filesystem>
#include <iostream>

#include "base/command.h"
#include "base/parallel.h"
#include "cmd/commands.h"
#include "contest/contest.h"
#include "contest/contest_check.h"
#include "contest/contest_write.h"

namespace jury {

// Binds the options of the contest subcommand to one shared block and sets a callback that does
// one of two jobs. With --check it hands the written folder to check_contest and returns without
// resolving places or loading a contest. Otherwise it resolves places, loads the contest, tests
// the tools and the output folder, and only then calls write_contest. Bad requests, missing tools
// and failed checks all leave as exceptions thrown inside run_command.
void add_contest_command(CLI::App& app) {
  struct Options {
    Selection select;
    std::string contest, out, check, matrix, cache;
    int first = 0, jobs = 0;
  };
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned. The callback's copy of the shared_ptr keeps the block alive until then.
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "contest",
      "write a contest (contest.yaml and the problem folders beside it) whole: every package, the problem set PDF, the "
      "samples archive, the contest control system's contest.yaml and problemset.yaml; or check a written one");
  cmd->add_option("--contest", o->contest, "the folder of contest.yaml and its problems (default: the repository's top)");
  auto* out = cmd->add_option("--out", o->out, "write the contest into this folder (new, empty, or an earlier contest)");
  auto* check = cmd->add_option("--check", o->check,
                                "check a written contest: every package (in parallel), the problem sets, the samples");
  // The parser refuses --out and --check together. Giving neither is still possible here, so the
  // callback tests for that itself.
  out->excludes(check);
  cmd->add_option("--source", o->select.source, "the repository's top folder (default: the one this was built from)");
  cmd->add_option("--bin", o->select.bin, "the built programs (default: the folder of this command)");
  cmd->add_option("--data", o->select.out, "the test data folder of `jury data` (default: jury/ beside bin/)");
  cmd->add_option("--first", o->first, "keep only the first N tests of each group (a small contest for checks)")
      ->check(CLI::Range(1, 1 << 20));
  cmd->add_option("--matrix", o->matrix, "with --check: every package's verdicts must equal this matrix's (jury matrix --json)");
  cmd->add_option("--cache", o->cache, "with --check: keep compiled programs here, by content hash");
  cmd->add_option("--jobs", o->jobs, "runs at once (default: one per allowed CPU)")->check(CLI::Range(1, 1024));
  cmd->callback([o] {
    run_command("contest", [&] {
      // The range of --jobs starts at 1, so 0 can only mean the option was not given: --jobs 8
      // runs 8, no option runs default_jobs().
      const int jobs = o->jobs > 0 ? o->jobs : default_jobs();
      if (o->out.empty() && o->check.empty()) throw UsageError("give --out DIR (write the contest) or --check DIR");
      if (!o->check.empty()) {
        ContestCheckOptions co;
        co.dir = o->check;
        if (!std::filesystem::is_directory(co.dir)) throw UsageError(o->check + ": no such folder");
        if (!o->matrix.empty()) {
          require_readable(o->matrix, "--matrix");
          co.matrix = o->matrix;
        }
        co.cache = o->cache;
        co.jobs = jobs;
        // Any non-zero result becomes a plain CheckFailed; the value itself is not passed on.
        if (check_contest(co, std::cout, std::cerr) != 0) throw CheckFailed();
        return;
      }
      // Reached only without --check, where nothing would read these two options, so they are
      // refused instead of being silently ignored.
      if (!o->matrix.empty() || !o->cache.empty()) throw UsageError("--matrix and --cache go with --check");
      // Everything is checked before anything is built or written: the contest and its
      // problems, the tools, the folder.
      const Places places = o->select.places();
      const Contest contest = load_contest(o->contest.empty() ? places.source : std::filesystem::path(o->contest));
      for (const std::string& w : contest.warnings) std::cerr << "jury contest: warning: " << w << "\n";
      if (const auto missing = contest_tools_missing()) throw std::runtime_error(*missing);
      if (const auto refused = contest_out_refused(o->out)) throw UsageError("--out: " + *refused);
      ContestWriteOptions wo;
      wo.out = o->out;
      wo.jobs = jobs;
      wo.first = o->first;
      write_contest(contest, places, wo, std::cout, std::cerr);
    });
  });
}

}  // namespace jury
