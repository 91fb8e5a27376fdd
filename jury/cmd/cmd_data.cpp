// jury data: builds, validates and checks the test data of the problems.
#include <iostream>

#include "base/command.h"
#include "cmd/commands.h"
#include "problem/data.h"
#include "base/parallel.h"

namespace jury {

// Builds the test data of each chosen problem in turn through build_data and prints one summary
// line per problem, followed by its pin mismatches. The options sit in a shared block that the
// callback keeps alive until parsing fills it. With --pin, build_data is asked to rewrite the
// hashes. Mismatches do not stop the loop; they are remembered and turned into one CheckFailed at
// the end.
void add_data_command(CLI::App& app) {
  struct Options {
    Selection select;
    int jobs = 0;
    bool pin = false;
  };
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("data", "generate and validate every test, write the reference's answers, "
                                         "check the files against data.sha256");
  opts->select.add_options(*cmd);
  cmd->add_option("--jobs", opts->jobs, "runs at once (default: one per allowed CPU)")->check(CLI::Range(1, 1024));
  cmd->add_flag("--pin", opts->pin, "rewrite each problem's data.sha256 with the files as made now");
  cmd->callback([opts] {
    run_command("data", [&] {
      bool faults = false;
      const Places places = opts->select.places();
      const int jobs = opts->jobs > 0 ? opts->jobs : default_jobs();
      for (const auto& def : opts->select.definitions(places)) {
        const ProblemData data = build_data(def, places, jobs, opts->pin);
        std::cout << def.id << ": " << data.tests.size() << " tests in " << data.dir.string() << " (" << data.made
                  << " made, " << data.reused << " reused)";
        if (data.pinned) std::cout << "; data.sha256 rewritten";
        std::cout << "\n";
        for (const auto& f : data.pin_faults) std::cout << "  pin mismatch: " << f << "\n";
        // Once true it stays true, so a clean problem after a faulty one cannot hide the mismatch.
        faults = faults || !data.pin_faults.empty();
      }
      if (faults) {
        std::cerr << "jury data: the test files differ from data.sha256 (check the change, then run with --pin)\n";
        throw CheckFailed();
      }
    });
  });
}

}  // namespace jury
