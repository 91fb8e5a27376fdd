// jury export: each problem as a problem package (format version 2025-09), see export.h.
#include <iostream>

#include <fmt/format.h>

#include "base/command.h"
#include "cmd/commands.h"
#include "problem/data.h"
#include "package/export.h"
#include "judging/judging.h"
#include "base/parallel.h"

namespace jury {

// Turns each chosen problem into a package in two steps: build_data makes or reuses its tests,
// then export_problem writes the folder and, with --zip, the archive. The definitions are all
// loaded and the output folder probed before the first build. Problems are then handled one after
// another, so an exception at the third leaves the first two exported. Warnings and notes go to
// the error stream, one summary line per package to the output.
void add_export_command(CLI::App& app) {
  struct Options {
    Selection select;
    std::string packages;
    int first = 0, jobs = 0;
    bool zip = false;
  };
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "export",
      "write each problem as a problem package (format 2025-09): problem.yaml with the definition's limits, statement, "
      "test data with groups, invalid inputs, validators, submissions by expected verdict; written whole or not at all");
  // The selection options are added one by one here because --out means the packages folder in
  // this command; the selection's own out field is bound to --data instead.
  cmd->add_option("--problem", opts->select.problems, "only this problem (its folder name); repeatable");
  cmd->add_option("--definition", opts->select.files, "a problem.yaml outside the repository's problem folders; repeatable");
  cmd->add_option("--source", opts->select.source, "the repository's top folder (default: the one this was built from)");
  cmd->add_option("--bin", opts->select.bin, "the built programs (default: the folder of this command)");
  cmd->add_option("--data", opts->select.out, "the test data folder of `jury data` (default: jury/ beside bin/)");
  cmd->add_option("--out", opts->packages, "where the packages go, one folder each (default: packages/ beside bin/)");
  cmd->add_option("--first", opts->first, "keep only the first N tests of each group (a small package for checks)")
      ->check(CLI::Range(1, 1 << 20));
  cmd->add_option("--jobs", opts->jobs, "generator and reference runs at once (default: one per allowed CPU)")
      ->check(CLI::Range(1, 1024));
  cmd->add_flag("--zip", opts->zip, "also write <package>.zip beside each package");
  cmd->callback([opts] {
    run_command("export", [&] {
      const Places places = opts->select.places();
      // The definitions first: a broken one (or two with one uuid) is refused before anything is written.
      const std::vector<Definition> defs = opts->select.definitions(places);
      ExportOptions eo;
      // The defaults are siblings of the programs' folder: with bin at build/release/bin the
      // packages go to build/release/packages.
      eo.out = opts->packages.empty() ? places.bin.parent_path() / "packages" : std::filesystem::path(opts->packages);
      // The check takes a file path, so a name inside the folder stands in for the folder itself.
      require_writable(eo.out / ".probe", "--out");
      eo.first = opts->first;
      eo.zip = opts->zip;
      eo.generated = places.bin.parent_path() / "generated";
      const int jobs = opts->jobs > 0 ? opts->jobs : default_jobs();
      for (const Definition& def : defs) {
        // The last argument is the pin switch. It is off, so an export does not ask for
        // data.sha256 to be rewritten, and a mismatch is only a warning here, while `jury data`
        // fails on it.
        const ProblemData data = build_data(def, places, jobs, false);
        for (const std::string& f : data.pin_faults) std::cerr << "jury export: " << def.id << ": warning: " << f << "\n";
        const ExportSummary s = export_problem(def, places, data, eo);
        for (const std::string& n : s.notes) std::cerr << "jury export: " << def.id << ": " << n << "\n";
        std::cout << fmt::format("{}: {} ({} tests, {} invalid inputs, {} submissions, time limit {}){}\n", def.id,
                                 s.dir.string(), s.tests, s.invalid, s.submissions, seconds_text(def.time.seconds),
                                 s.zip.empty() ? "" : " and " + s.zip.string());
      }
    });
  });
}

}  // namespace jury
