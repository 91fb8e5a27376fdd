// jury export: each problem as a problem package (format version 2025-09), see export.h.
#include <fstream>
#include <iostream>

#include <fmt/format.h>

#include "commands.h"
#include "data.h"
#include "export.h"
#include "support.h"

namespace jury {

// Binds the options to a shared struct and exports the chosen problems one after another when the
// command is picked. Places and definitions are resolved first, then the optional matrix is parsed
// once for all problems. For each definition, build_data produces the tests and export_problem
// writes the package from them, steered by one ExportOptions that the loop updates. The first
// exception ends the whole run, so later problems are not exported.
void add_export_command(CLI::App& app) {
  struct Options {
    Selection select;
    std::string packages, matrix, output_validator;
    // 0 means "not given": the range checks below start at 1, so a user can't enter it.
    int first = 0, jobs = 0;
    bool zip = false;
  };
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "export",
      "write each problem as a problem package (format 2025-09): problem.yaml, statement, test data with groups, "
      "invalid inputs, validators, submissions by expected verdict; written whole or not at all");
  cmd->add_option("--problem", opts->select.problems, "only this problem (its folder name); repeatable");
  cmd->add_option("--definition", opts->select.files, "a problem.yaml outside the repository's problem folders; repeatable");
  cmd->add_option("--source", opts->select.source, "the repository's top folder (default: the one this was built from)");
  cmd->add_option("--bin", opts->select.bin, "the built programs (default: the folder of this command)");
  cmd->add_option("--data", opts->select.out, "the test data folder of `jury data` (default: jury/ beside bin/)");
  cmd->add_option("--out", opts->packages, "where the packages go, one folder each (default: packages/ beside bin/)");
  cmd->add_option("--matrix", opts->matrix, "the JSON of `jury matrix --json`: its derived time limit goes into problem.yaml");
  cmd->add_option("--first", opts->first, "keep only the first N tests of each group (a small package for checks)")
      ->check(CLI::Range(1, 1 << 20));
  cmd->add_option("--output-validator", opts->output_validator,
                  "the output validator's main source for an interactive problem (default: prime_judge/output_validator.cpp)");
  cmd->add_option("--jobs", opts->jobs, "generator and reference runs at once (default: one per allowed CPU)")
      ->check(CLI::Range(1, 1024));
  cmd->add_flag("--zip", opts->zip, "also write <package>.zip beside each package");
  cmd->callback([opts] {
    try {
      const Places places = opts->select.places();
      const std::vector<Definition> defs = opts->select.definitions(places);
      // Stays empty without --matrix, which the loop tells apart from a matrix that has no limit
      // for a problem.
      std::optional<nlohmann::json> matrix;
      if (!opts->matrix.empty()) {
        std::ifstream in(opts->matrix);
        if (!in) throw std::runtime_error("cannot read " + opts->matrix);
        // Caught here only to put the file's name in front of the parser's message.
        try {
          matrix = nlohmann::json::parse(in);
        } catch (const nlohmann::json::exception& e) {
          throw std::runtime_error(opts->matrix + ": not JSON: " + e.what());
        }
      }
      ExportOptions eo;
      // The defaults sit beside the program folder: with bin at build/bin, packages go to
      // build/packages and the generated folder is build/generated.
      eo.out = opts->packages.empty() ? places.bin.parent_path() / "packages" : std::filesystem::path(opts->packages);
      eo.first = opts->first;
      eo.zip = opts->zip;
      eo.generated = places.bin.parent_path() / "generated";
      const int jobs = opts->jobs > 0 ? opts->jobs : default_jobs();
      for (const Definition& def : defs) {
        // eo is reused for each problem, so the limit is assigned every time, even to nullopt;
        // otherwise one problem's limit would carry over to the next.
        eo.time_limit = matrix ? matrix_time_limit(*matrix, def.id) : std::nullopt;
        // A given matrix has to cover every chosen problem. The check comes before build_data, so
        // no tests are built for a problem that fails it, but problems earlier in the loop have
        // already been exported.
        if (matrix && !eo.time_limit) throw std::runtime_error(opts->matrix + ": no time limit for " + def.id);
        eo.output_validator_source = !opts->output_validator.empty()
                                         ? std::filesystem::path(opts->output_validator)
                                         : places.source / "prime_judge" / "output_validator.cpp";
        const ProblemData data = build_data(def, places, jobs, false);
        // Pin faults are reported but don't stop the export.
        for (const std::string& f : data.pin_faults) std::cerr << "jury export: " << def.id << ": warning: " << f << "\n";
        const ExportSummary s = export_problem(def, places, data, eo);
        std::cout << fmt::format("{}: {} ({} tests, {} invalid inputs, {} submissions, time limit {}){}\n", def.id,
                                 s.dir.string(), s.tests, s.invalid, s.submissions,
                                 eo.time_limit ? fmt::format("{} s", *eo.time_limit) : "inferred by the judging system",
                                 s.zip.empty() ? "" : " and " + s.zip.string());
      }
    } catch (const std::exception& e) {
      // The message is printed here because the exception thrown next carries just the exit status
      // 1 out through the parser.
      std::cerr << "jury export: " << e.what() << "\n";
      throw CLI::RuntimeError(1);
    }
  });
}

}  // namespace jury
