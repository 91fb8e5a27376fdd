// jury new NAME: a new problem's folder as a working skeleton, see scaffold.h.
#include <iostream>

#include "base/command.h"
#include "cmd/commands.h"
#include "base/places.h"
#include "problem/scaffold.h"

namespace jury {

void add_new_command(CLI::App& app) {
  struct Options {
    std::string name, into;
  };
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("new", "lay out a new problem as a working skeleton: a definition, a validator, "
                                        "generators, a reference and one wrong program");
  cmd->add_option("name", opts->name, "the problem's folder name, [a-z][a-z0-9_]*")->required();
  cmd->add_option("--into", opts->into, "the folder to make it in (default: the repository's top folder)");
  cmd->callback([opts] {
    run_command("new", [&] {
      const std::filesystem::path into = opts->into.empty() ? Selection{}.places().source : std::filesystem::path(opts->into);
      for (const std::string& f : scaffold_problem(opts->name, into)) std::cout << (into / f).string() << "\n";
      const std::string& n = opts->name;
      std::cout << "next: cmake --preset release && cmake --build --preset release   (the build finds the new folder)\n"
                << "      build/release/bin/jury data --problem " << n << " --pin    (make the tests, pin their hashes)\n"
                << "      build/release/bin/jury matrix --problem " << n << "\n"
                << "      build/release/bin/jury stress --problem " << n << " --hunt " << n << "_int_sum\n"
                << "      build/release/bin/jury export --problem " << n << " && build/release/bin/jury check-package "
                   "build/release/packages/"
                << [&] {
                     std::string p = n;
                     std::erase(p, '_');
                     return p;
                   }()
                << "\n";
    });
  });
}

}  // namespace jury
