// jury: the tools a jury uses on each problem as a whole. See jury/README.md and `jury --help`.
// An unknown command names the closest one; an option the command refuses is one line that starts
// with "jury COMMAND:". Both exit 2. Tested by stress_test (BadRequestsEndWithOneLine).
#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/command.h"
#include "cmd/commands.h"

namespace {

// The edit distance of two words (insertions, deletions, substitutions, swaps of neighbours).
std::size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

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

  // The command asked for: the first argument that is not an option (the top level has --help only).
  std::string asked;
  for (int i = 1; i < argc && asked.empty(); ++i)
    if (argv[i][0] != '-') asked = argv[i];
  std::vector<std::string> names;
  for (const CLI::App* c : app.get_subcommands([](const CLI::App*) { return true; })) names.push_back(c->get_name());
  if (!asked.empty() && std::find(names.begin(), names.end(), asked) == names.end()) {
    const auto closest = std::min_element(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
      return distance(asked, a) < distance(asked, b);
    });
    std::string all;
    for (const auto& n : names) all += (all.empty() ? "" : ", ") + n;
    std::cerr << "jury: no command '" << asked << "'";
    if (closest != names.end() && distance(asked, *closest) <= std::max<std::size_t>(2, closest->size() / 3))
      std::cerr << "; did you mean 'jury " << *closest << "'?\n";
    else
      std::cerr << " (the commands: " << all << ")\n";
    return jury::kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::RuntimeError& e) {  // a subcommand's failure, already reported
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::string why = e.what();
    if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z' && (why.size() < 2 || why[1] < 'A' || why[1] > 'Z'))
      why[0] = static_cast<char>(why[0] - 'A' + 'a');
    if (asked.empty())
      std::cerr << "jury: " << why << " (jury --help lists the commands)\n";
    else
      std::cerr << "jury " << asked << ": " << why << " (jury " << asked << " --help lists its options)\n";
    return jury::kExitUsage;
  } catch (const std::exception& e) {
    std::cerr << "jury: " << e.what() << "\n";
    return jury::kExitTool;
  }
  return 0;
}
