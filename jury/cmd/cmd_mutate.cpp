// jury mutate: how many of the small mistakes made in a problem's accepted programs its tests
// catch, or (--package DIR) in a problem package's accepted C and C++ submissions its own tests
// catch. The front end of mutate.h (the runs, the score), package_mutation.h (a package's) and
// mutants.h (the operators).
//
// Exit status: 0 when the run ends with a score at or above the floor (--min-score, else the
// definition's mutation.min_score; any score without one), 1 below it; 2 for a request that
// cannot be served (no accepted program, or for a package no accepted C or C++ submission of one
// file; a program not declared accepted on every group; one that does not compile or fails a
// test as given; an unknown operator; a problem's option given with --package); 3 a broken
// definition, or a package that cannot be read; 4 a tool that fails (a generator, the
// validator, the judge, a package's output validator); 5 (a package) the time limit inferred
// while some submission could not be judged, unless --allow-incomplete, or the output
// validator's language not installed.
#include <fmt/format.h>

#include <iostream>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/command.h"
#include "cmd/commands.h"
#include "base/files.h"
#include "mutation/mutants.h"
#include "mutation/mutate.h"
#include "mutation/package_mutation.h"
#include "base/parallel.h"
#include "base/places.h"

namespace jury {

CLI::Validator above_zero(const char* what);  // cmd_stress.cpp

namespace {

struct Options {
  Selection select;
  MutateOptions run;
  std::string json, package, cache;
  std::optional<double> min_score;
  bool list = false, list_mutants = false, allow_incomplete = false;
};

// --package: the options of a problem's run are refused, the package's run printed.
void mutate_package(const CLI::App& cmd, const Options& o) {
  for (const char* problem_only : {"--problem", "--definition", "--stress-seconds", "--primes", "--seed", "--time-limit"})
    if (cmd.count(problem_only) > 0)
      throw UsageError(std::string(problem_only) + " is for a problem, not a package (--package: its own tests, "
                                                   "its own time limit, no stress)");
  std::error_code ec;
  if (!std::filesystem::is_directory(o.package, ec) && !std::filesystem::is_regular_file(o.package, ec))
    throw UsageError(o.package + ": no such package folder or .zip");
  PackageMutateOptions po;
  po.package = o.package;
  po.programs = o.run.programs;
  po.operators = o.run.operators;
  po.jobs = o.run.jobs;
  po.cache = o.cache.empty() ? o.select.places().out / "cache" : std::filesystem::path(o.cache);
  po.allow_incomplete = o.allow_incomplete;
  po.min_score = o.min_score;
  try {
    if (o.list_mutants) {
      std::cout << list_package_mutants(po, std::cerr);
      return;
    }
    const PackageMutation m = run_package_mutation(po, std::cout, std::cerr);
    std::cout << mutation_text(m.run);
    if (!o.json.empty()) write_file(o.json, mutation_json(m.run).dump(1) + "\n");
    if (below_floor(m.run)) throw CheckFailed();
    if (m.incomplete && !o.allow_incomplete) {
      std::cout << "incomplete: the time limit was inferred without some submission (the warnings above; "
                   "--allow-incomplete passes)\n";
      throw CheckFailed(kExitIncomplete);
    }
  } catch (const MutateUsage& e) {
    throw UsageError(e.what());
  } catch (const PackageMutationStopped& e) {
    std::cerr << "jury mutate: " << e.what() << "\n";
    throw CheckFailed(e.status);
  }
}

}  // namespace

void add_mutate_command(CLI::App& app) {
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("mutate", "mutation testing: small changes to the accepted programs' sources "
                                           "(the operators of --list), each run on the tests; the score is the "
                                           "share of them the tests catch, the survivors are the tests missing; --package: "
                                           "a problem package's accepted C and C++ submissions against its own tests");
  o->select.add_options(*cmd);
  cmd->add_option("--program", o->run.programs,
                  "only this program, declared accepted on every group (--package: an accepted C or C++ submission, by its name or "
                  "path); repeatable (default: every such program)");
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
  cmd->add_option("--json", o->json, "also write the result as JSON to this file (a problem's always goes to "
                                     "OUT/<problem>/mutate.json; a package's only here)");
  cmd->add_option("--package", o->package,
                  "a problem package (a folder or .zip, any format check-package reads) instead of a problem: its "
                  "accepted C and C++ submissions mutated and judged by its own tests as check-package judges them (no "
                  "stress: a package has no generator)");
  cmd->add_option("--cache", o->cache, "with --package: built programs and mutants by content hash (default: OUT/cache)");
  cmd->add_flag("--allow-incomplete", o->allow_incomplete,
                "with --package: a time limit inferred while some submission could not be judged passes (exit 0, not 5)");
  cmd->add_option("--min-score", o->min_score,
                  "the floor of the score, 0 to 1: exit 1 below it (default: the definition's mutation.min_score; a "
                  "package has none)")
      ->check(CLI::Range(0.0, 1.0));
  cmd->add_flag("--list", o->list, "name every operator with what it changes, and end");
  cmd->add_flag("--list-mutants", o->list_mutants, "name every mutant of the chosen programs without running them");
  cmd->callback([o, cmd] {
    if (o->list) {
      for (const auto& op : mutation_operators()) std::cout << fmt::format("{:<14} {}\n", op.name, op.doc);
      return;
    }
    run_command("mutate", [&] {
      if (!o->json.empty()) require_writable(o->json, "--json");
      if (o->run.jobs <= 0) o->run.jobs = default_jobs();
      if (!o->package.empty()) return mutate_package(*cmd, *o);
      if (!o->cache.empty() || o->allow_incomplete) throw UsageError("--cache and --allow-incomplete go with --package");
      const Places places = o->select.places();
      const auto defs = o->select.definitions(places);
      if (defs.size() != 1) throw UsageError("choose one problem with --problem");
      try {
        if (o->list_mutants) {
          std::cout << list_mutants(defs[0], places, o->run);
          return;
        }
        MutationRun run = run_mutation(defs[0], places, o->run);
        if (o->min_score) run.min_score = o->min_score;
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
