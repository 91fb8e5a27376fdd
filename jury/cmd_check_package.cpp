// jury check-package: not built yet.
#include "commands.h"

namespace jury {

void add_check_package_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("check-package", "(not built yet)");
  cmd->callback([] { throw CLI::RuntimeError("jury check-package: not built yet", 1); });
}

}  // namespace jury
