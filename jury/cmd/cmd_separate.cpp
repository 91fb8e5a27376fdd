// jury separate: from the matrix's results, the smallest set of tests on which every program
// not declared accepted fails at least once (an exact set cover when the instance is small,
// greedy otherwise). Prints each chosen test with the programs it catches and their verdicts,
// then the tests that catch no program, and the programs that no test catches.
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/command.h"
#include "cmd/commands.h"
#include "matrix/matrix_json.h"
#include "problem/definition.h"
#include "matrix/separate.h"

namespace jury {
namespace {

// Joins two inputs by problem id: the matrix JSON, which sets what is reported and in which order,
// and the definitions loaded from the source folder. For each problem, run() passes both to
// separate() and only formats the Separation it returns. The report goes to stdout and the
// warnings to stderr. The command line fills one Options, which run() reads once parsing has
// succeeded.
struct Options {
  std::string matrix, problem, source = CK_SOURCE_DIR;
};


int run(const Options& o) {
  const nlohmann::json matrix = read_matrix_json(o.matrix);
  std::map<std::string, Definition> defs;
  std::vector<std::string> broken;
  // The pair builds its key before its value, so d.id is copied before d is moved from. On a
  // repeated id, emplace keeps the first definition.
  for (auto& d : load_all(o.source, &broken)) defs.emplace(d.id, std::move(d));
  for (const auto& b : broken) std::cerr << "jury separate: warning: " << b << " (that problem is left out)\n";

  bool any = false;
  for (const auto& p : matrix.at("problems")) {
    const std::string id = p.at("problem").get<std::string>();
    if (!o.problem.empty() && id != o.problem) continue;
    // Set before the definition is looked up: a problem that is in the matrix but has no
    // definition ends in a warning, not in the usage error below.
    any = true;
    const auto def = defs.find(id);
    if (def == defs.end()) {
      std::cerr << "jury separate: warning: no definition for problem '" + id + "' (left out)\n";
      continue;
    }

    const Separation sep = separate(p, def->second);

    if (sep.programs.empty()) {
      std::cout << fmt::format("{}: every program is declared accepted: there is nothing to separate\n\n", id);
      continue;
    }
    const std::size_t n = sep.chosen.size();
    std::cout << fmt::format("{}: {} test{} catch{} every program not declared accepted ({})\n", id, n,
                             n == 1 ? "" : "s", n == 1 ? "es" : "", sep.exact ? "least, exact" : "greedy");
    std::size_t width = 0;
    // The longest chosen name sets the column: with names of 3 and 9 characters, both are padded
    // to 9, so the program lists line up.
    for (const auto& pick : sep.chosen) width = std::max(width, pick.test.size());
    for (const auto& pick : sep.chosen) {
      std::string who;
      for (const auto& [program, verdict] : pick.caught)
        who += fmt::format("{}{} ({})", who.empty() ? "" : ", ", program, verdict);
      std::cout << fmt::format("  {:<{}}  {}\n", pick.test, width, who);
    }
    std::cout << fmt::format("  tests that catch no program: {}", sep.idle.size());
    // The bracket opens with the first name and closes only if there was one: two idle tests print
    // "2 (a, b)", none prints "0".
    for (std::size_t i = 0; i < sep.idle.size(); ++i) std::cout << (i ? ", " : " (") << sep.idle[i];
    std::cout << (sep.idle.empty() ? "\n" : ")\n");
    for (const auto& program : sep.uncaught)
      std::cout << fmt::format("  no test catches {}, declared not accepted: the tests are too weak\n", program);
    std::cout << '\n';
  }
  if (!any) throw UsageError("no problem '" + o.problem + "' in " + o.matrix);
  return 0;
}

}  // namespace

void add_separate_command(CLI::App& app) {
  // Shared with the callback, which runs during parsing, after this function has returned.
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("separate", "the smallest set of tests that catches every program declared not accepted");
  cmd->add_option("--matrix", opts->matrix, "the JSON written by `jury matrix --json FILE`")->required();
  cmd->add_option("--problem", opts->problem, "only this problem");
  cmd->add_option("--source", opts->source, "the repository's top folder (default: where this was built from)");
  cmd->callback([opts] { run_command("separate", [&] { run(*opts); }); });
}

}  // namespace jury
