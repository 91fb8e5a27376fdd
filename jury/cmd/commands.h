// The subcommands of `jury`, one source each; each adds itself to the command line and runs
// when chosen, through run_command (command.h), whose table of exit statuses they share.
#pragma once

#include <CLI/CLI.hpp>

namespace jury {

void add_data_command(CLI::App& app);           // jury data
void add_matrix_command(CLI::App& app);         // jury matrix
void add_export_command(CLI::App& app);         // jury export
void add_check_package_command(CLI::App& app);  // jury check-package
void add_stress_command(CLI::App& app);         // jury stress
void add_separate_command(CLI::App& app);       // jury separate
void add_plot_command(CLI::App& app);           // jury plot
void add_new_command(CLI::App& app);            // jury new
void add_report_command(CLI::App& app);         // jury report
void add_mutate_command(CLI::App& app);         // jury mutate
void add_keep_command(CLI::App& app);           // jury keep
void add_upgrade_command(CLI::App& app);        // jury upgrade
void add_contest_command(CLI::App& app);        // jury contest

}  // namespace jury
