// jury new NAME [--kind batch|checker|interactive]: a new problem's folder as a working
// skeleton, see scaffold.h. Prints the files written and the commands that take it further.
#include <iostream>

#include "base/command.h"
#include "base/places.h"
#include "cmd/commands.h"
#include "problem/scaffold.h"

namespace jury {

// Lays out a new problem's folder through scaffold_problem, prints the path of each file it
// returns, then prints the commands that build, test and export the problem. Those commands are
// only text; nothing here runs them. The kind decides both the skeleton and the name of the wrong
// program shown in the stress command.
void add_new_command(CLI::App& app) {
  struct Options {
    std::string name, into, kind = "batch";
  };
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("new", "lay out a new problem as a working skeleton: a definition, a validator, "
                                        "generators, a reference and one wrong program (and for the checker and "
                                        "interactive kinds an output checker or an interactor)");
  // No leading dashes, so CLI11 takes the name as a positional argument.
  cmd->add_option("name", opts->name, "the problem's folder name, [a-z][a-z0-9_]*")->required();
  cmd->add_option("--into", opts->into, "the folder to make it in (default: the repository's top folder)");
  cmd->add_option("--kind", opts->kind,
                  "batch: answers compared token by token (the default); checker: answers that are not unique, "
                  "judged by the problem's output checker; interactive: a dialogue with the problem's interactor")
      ->check(CLI::IsMember({"batch", "checker", "interactive"}));
  cmd->callback([opts] {
    run_command("new", [&] {
      const auto kind = problem_kind(opts->kind);
      // The parser already limits --kind to the three names, but problem_kind returns an optional,
      // and this test must come before it is dereferenced below.
      if (!kind) throw UsageError("--kind " + opts->kind + ": neither batch, checker nor interactive");
      // Without --into, a default Selection is resolved just to learn the repository's top folder.
      const std::filesystem::path into = opts->into.empty() ? Selection{}.places().source : std::filesystem::path(opts->into);
      // The returned names are relative to the target folder, so they are joined to it for
      // printing.
      for (const std::string& f : scaffold_problem(opts->name, into, *kind)) std::cout << (into / f).string() << "\n";
      const std::string& n = opts->name;
      std::string package = n;
      // Removes every underscore for the package folder in the last command: two_sum gives
      // packages/twosum. The other commands keep the name as typed.
      std::erase(package, '_');
      // The suffix is appended to the problem's name for --hunt, so a batch problem two_sum prints
      // two_sum_int_sum. It has to match the wrong program the scaffold writes for that kind, or
      // the printed command names a program that is not there.
      const char* wrong = *kind == ProblemKind::checker       ? "_by_value"
                          : *kind == ProblemKind::interactive ? "_one_by_one"
                                                              : "_int_sum";
      std::cout << "next: cmake --preset release && cmake --build --preset release   (the build finds the new folder)\n"
                << "      build/release/bin/jury data --problem " << n << " --pin    (make the tests, pin their hashes)\n"
                << "      build/release/bin/jury matrix --problem " << n << "\n"
                << "      build/release/bin/jury stress --problem " << n << " --hunt " << n << wrong << "\n"
                << "      build/release/bin/jury mutate --problem " << n << "\n"
                << "      build/release/bin/jury export --problem " << n
                << " && build/release/bin/jury check-package build/release/packages/" << package << "\n";
    });
  });
}

}  // namespace jury
