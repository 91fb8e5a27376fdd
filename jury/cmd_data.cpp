// jury data: not built yet.
#include "commands.h"

namespace jury {

void add_data_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("data", "(not built yet)");
  cmd->callback([] { throw CLI::RuntimeError("jury data: not built yet", 1); });
}

}  // namespace jury
