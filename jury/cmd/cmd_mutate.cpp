// jury mutate: how many of the small mistakes made in a problem's accepted programs its tests
// catch. The front end of mutate.h (the runs, the score) and mutants.h (the operators).
//
// Exit status: 0 when the run ends with a score at or above the definition's floor
// (mutation.min_score; any score without one), 1 below it; 2 for a request that cannot be served
// (no accepted program, a program not declared accepted on every group, one that does not
// compile or fails a test as given, an unknown operator); 3 a broken definition; 4 a tool that
// fails (a generator, the validator, the judge).
#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/command.h"
#include "cmd/commands.h"
#include "base/files.h"
#include "mutation/mutants.h"
#include "mutation/mutate.h"
#include "base/parallel.h"
#include "base/places.h"

namespace jury {

CLI::Validator above_zero(const char* what);  // cmd_stress.cpp

void add_mutate_command(CLI::App& app) {
  struct Options {
    Selection select;
    MutateOptions run;
    std::string json;
    bool list = false, list_mutants = false;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("mutate", "mutation testing: small changes to the accepted programs' sources "
                                           "(the operators of --list), each run on the tests; the score is the "
                                           "share of them the tests catch, the survivors are the tests missing");
  o->select.add_options(*cmd);
  cmd->add_option("--program", o->run.programs,
                  "only this program, declared accepted on every group; repeatable (default: every such program)");
  cmd->add_option("--operator", o->run.operators, "only the mutants of this operator; repeatable (default: all)");
  cmd->add_option("--jobs", o->run.jobs, "mutants at once, each on its own CPU (default: one per allowed CPU)")
      ->check(CLI::Range(1, 1024));
  cmd->add_option("--stress-seconds", o->run.stress_seconds,
                  "stress time for a mutant that passes every test: one that stress cannot tell apart from the "
                  "reference is likely equivalent (default 3; 0: no stress, such a mutant counts as survived)")
      ->check(CLI::Range(0.0, 3600.0));
  cmd->add_option("--primes", o->run.primes,
                  "the hidden prime: the stress of such a mutant is the judge's adversary, then its sweep over "
                  "pieces of the primes, from the bottom up and spread over the range up to its top, while "
                  "--stress-seconds last; kept within A..B (default: the whole range of x)");
  cmd->add_option("--seed", o->run.seed, "stress's first seed (default 1)");
  cmd->add_option("--time-limit", o->run.time_limit,
                  "the time limit in CPU seconds (default: the definition's time_limit)")
      ->check(above_zero("a time limit"));
  cmd->add_option("--json", o->json, "also write the result as JSON to this file (it always goes to "
                                     "OUT/<problem>/mutate.json)");
  cmd->add_flag("--list", o->list, "name every operator with what it changes, and end");
  cmd->add_flag("--list-mutants", o->list_mutants, "name every mutant of the chosen programs without running them");
  cmd->callback([o] {
    if (o->list) {
      for (const auto& op : mutation_operators()) std::cout << fmt::format("{:<14} {}\n", op.name, op.doc);
      return;
    }
    run_command("mutate", [&] {
      if (!o->json.empty()) require_writable(o->json, "--json");
      const Places places = o->select.places();
      const auto defs = o->select.definitions(places);
      if (defs.size() != 1) throw UsageError("choose one problem with --problem");
      if (o->run.jobs <= 0) o->run.jobs = default_jobs();
      try {
        if (o->list_mutants) {
          std::cout << list_mutants(defs[0], places, o->run);
          return;
        }
        const MutationRun run = run_mutation(defs[0], places, o->run);
        std::cout << mutation_text(run);
        if (!o->json.empty()) write_file(o->json, mutation_json(run).dump(1) + "\n");
        if (below_floor(run)) throw CheckFailed();
      } catch (const MutateUsage& e) {
        throw UsageError(e.what());
      }
    });
  });
}

}  // namespace jury
