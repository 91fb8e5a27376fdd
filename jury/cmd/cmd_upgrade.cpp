// jury upgrade: the 2025-09 package of a legacy or 2023-07-draft one, see package/upgrade.h.
#include <iostream>

#include "base/command.h"
#include "cmd/commands.h"
#include "package/upgrade.h"

namespace jury {

// Registers the subcommand and, when it is chosen, checks the package path, lets upgrade_package
// do the conversion and lists the changes from its report on stdout. Bad paths and refused
// packages both leave as UsageError, through run_command.
void add_upgrade_command(CLI::App& app) {
  struct Options {
    std::string package, out;
  };
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand(
      "upgrade",
      "write the 2025-09 package of a legacy, legacy-icpc or 2023-07-draft one (problem.yaml, statement/, "
      "output_validator/, test_group.yaml and <case>.yaml, the old folders' rules in submissions.yaml), so that "
      "check-package gives the upgraded package the same verdicts; each change is listed");
  cmd->add_option("package", opts->package, "the package folder (or a .zip of it)")->required();
  cmd->add_option("--out", opts->out, "the folder to write the upgraded package to (new, or empty)")->required();
  cmd->callback([opts] {
    run_command("upgrade", [&] {
      std::error_code ec;
      // With the error_code overloads a path that can't be examined counts as false instead of
      // throwing, so it gets this one-line message too.
      if (!std::filesystem::is_directory(opts->package, ec) && !std::filesystem::is_regular_file(opts->package, ec))
        throw UsageError(opts->package + ": no such package folder or .zip");
      UpgradeReport r;
      // Only a refusal is turned into a usage error here; other exceptions go on to run_command
      // unchanged.
      try {
        r = upgrade_package(opts->package, opts->out, std::cerr);
      } catch (const UpgradeRefused& e) {
        throw UsageError(e.what());
      }
      std::cout << "upgraded " << opts->package << " (" << r.from_format << ") to 2025-09 in " << opts->out << ":\n";
      for (const std::string& c : r.changes) std::cout << "  " << c << "\n";
    });
  });
}

}  // namespace jury
