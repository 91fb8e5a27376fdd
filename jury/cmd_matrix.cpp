// jury matrix: not built yet.
#include "commands.h"

namespace jury {

void add_matrix_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("matrix", "(not built yet)");
  cmd->callback([] { throw CLI::RuntimeError("jury matrix: not built yet", 1); });
}

}  // namespace jury
