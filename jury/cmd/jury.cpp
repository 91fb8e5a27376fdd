// jury: the tools a jury uses on each problem as a whole. See jury/README.md and `jury --help`.
#include <iostream>

#include "base/command.h"
#include "cmd/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"jury: test data, verdict matrix and packages of the contest problems"};
  app.require_subcommand(1);
  app.footer(jury::kExitTable);
  jury::add_data_command(app);
  jury::add_matrix_command(app);
  jury::add_export_command(app);
  jury::add_check_package_command(app);
  jury::add_stress_command(app);
  jury::add_separate_command(app);
  jury::add_plot_command(app);
  jury::add_new_command(app);
  jury::add_report_command(app);
  jury::add_mutate_command(app);
  jury::add_keep_command(app);
  jury::add_upgrade_command(app);
  jury::add_contest_command(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::RuntimeError& e) {  // a subcommand's failure, already reported
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : jury::kExitUsage;
  } catch (const std::exception& e) {
    std::cerr << "jury: " << e.what() << "\n";
    return jury::kExitTool;
  }
  return 0;
}
