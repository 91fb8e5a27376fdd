// jury export: not built yet.
#include "commands.h"

namespace jury {

void add_export_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("export", "(not built yet)");
  cmd->callback([] { throw CLI::RuntimeError("jury export: not built yet", 1); });
}

}  // namespace jury
