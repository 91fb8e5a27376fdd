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
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"
#include "commands.h"
#include "matrix_json.h"
#include "definition.h"
#include "set_cover.h"

namespace jury {
namespace {

// Turns each problem of the matrix into a set cover instance and prints the answer. The
// definitions say which programs must fail somewhere, and the matrix says on which tests they do.
// Test and program names become indexes, so that catches[t] can list the programs failing test t
// for min_cover, and the indexes lead back to names for printing. Problems without a loaded
// definition are skipped with a warning.
struct Options {
  std::string matrix, problem, source = CK_SOURCE_DIR;
};

// A program is declared not accepted when some group expects another verdict.
bool declared_wrong(const Expectation& e) {
  if (!e.verdicts.only_accepted()) return true;
  // One group is enough: a program accepted by default but expected to time out in a single group
  // counts as declared wrong.
  for (const auto& [group, v] : e.groups)
    if (!v.only_accepted()) return true;
  return false;
}

int run(const Options& o) {
  const nlohmann::json matrix = read_matrix_json(o.matrix);
  std::map<std::string, Definition> defs;
  std::vector<std::string> broken;
  // The key is copied from d.id before d is moved from, since a pair builds its first member
  // before its second.
  for (auto& d : load_all(o.source, &broken)) defs.emplace(d.id, std::move(d));
  for (const auto& b : broken) std::cerr << "jury separate: warning: " << b << " (that problem is left out)\n";

  bool any = false;
  for (const auto& p : matrix.at("problems")) {
    const std::string id = p.at("problem").get<std::string>();
    if (!o.problem.empty() && id != o.problem) continue;
    // Set before the definition is looked up, so a problem that is in the matrix but has no
    // definition ends in the warning, not in the usage error after the loop.
    any = true;
    const auto def = defs.find(id);
    if (def == defs.end()) {
      std::cerr << "jury separate: warning: no definition for problem '" + id + "' (left out)\n";
      continue;
    }

    std::vector<std::string> tests;
    std::map<std::string, std::size_t> test_index;
    for (const auto& t : p.at("tests")) {
      // The size is read before the push, so the index stored is the position the name is about to
      // take.
      test_index.emplace(t.at("name").get<std::string>(), tests.size());
      tests.push_back(t.at("name").get<std::string>());
    }
    std::vector<std::string> programs;  // the programs declared not accepted, definition order
    std::map<std::string, std::size_t> program_index;
    for (const auto& [name, e] : def->second.programs) {
      if (!declared_wrong(e)) continue;
      program_index.emplace(name, programs.size());
      programs.push_back(name);
    }
    std::vector<std::vector<std::size_t>> catches(tests.size());
    std::map<std::pair<std::size_t, std::size_t>, std::string> verdict;  // (test, program)
    for (const auto& r : p.at("results")) {
      const auto pi = program_index.find(r.at("program").get<std::string>());
      const auto ti = test_index.find(r.at("test").get<std::string>());
      // Drops results of programs not declared wrong, whose failures must not influence the
      // choice, and results of tests the problem does not list.
      if (pi == program_index.end() || ti == test_index.end()) continue;
      const std::string v = r.at("verdict").get<std::string>();
      if (v == "accepted") continue;
      // If test 2 fails programs 0 and 3, catches[2] becomes {0, 3}. The verdict is stored under
      // the same pair of indexes, so the lookup while printing finds an entry for each program in
      // catches.
      catches[ti->second].push_back(pi->second);
      verdict[{ti->second, pi->second}] = v;
    }
    const Cover cover = min_cover(catches, programs.size());
    std::set<std::size_t> caught;
    // The union over the chosen tests only; a program missing from it is reported by the last
    // loop.
    for (std::size_t t : cover.chosen) caught.insert(catches[t].begin(), catches[t].end());

    if (programs.empty()) {
      std::cout << fmt::format("{}: every program is declared accepted: there is nothing to separate\n\n", id);
      continue;
    }
    // The endings agree with the count: "1 test catches", "2 tests catch".
    std::cout << fmt::format("{}: {} test{} catch{} every program not declared accepted ({})\n", id,
                             cover.chosen.size(), cover.chosen.size() == 1 ? "" : "s",
                             cover.chosen.size() == 1 ? "es" : "", cover.exact ? "least, exact" : "greedy");
    std::size_t width = 0;
    for (std::size_t t : cover.chosen) width = std::max(width, tests[t].size());
    for (std::size_t t : cover.chosen) {
      std::string who;
      for (std::size_t k : catches[t])
        who += fmt::format("{}{} ({})", who.empty() ? "" : ", ", programs[k], verdict[{t, k}]);
      std::cout << fmt::format("  {:<{}}  {}\n", tests[t], width, who);
    }
    std::vector<std::string> idle;
    // Looks at catches, not at the cover: a test that fails some program but was not chosen is not
    // listed here.
    for (std::size_t t = 0; t < tests.size(); ++t)
      if (catches[t].empty()) idle.push_back(tests[t]);
    std::cout << fmt::format("  tests that catch no program: {}", idle.size());
    // The first name opens the bracket and later ones follow a comma, as in "2 (a, b)"; with no
    // idle test no bracket is printed.
    for (std::size_t i = 0; i < idle.size(); ++i) std::cout << (i ? ", " : " (") << idle[i];
    std::cout << (idle.empty() ? "\n" : ")\n");
    for (std::size_t k = 0; k < programs.size(); ++k)
      if (!caught.count(k))
        std::cout << fmt::format("  no test catches {}, declared not accepted: the tests are too weak\n", programs[k]);
    std::cout << '\n';
  }
  if (!any) throw UsageError("no problem '" + o.problem + "' in " + o.matrix);
  return 0;
}

}  // namespace

void add_separate_command(CLI::App& app) {
  auto opts = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("separate", "the smallest set of tests that catches every program declared not accepted");
  cmd->add_option("--matrix", opts->matrix, "the JSON written by `jury matrix --json FILE`")->required();
  cmd->add_option("--problem", opts->problem, "only this problem");
  cmd->add_option("--source", opts->source, "the repository's top folder (default: where this was built from)");
  // The status run returns is dropped: it is 0 on each normal return, and failures leave as
  // exceptions.
  cmd->callback([opts] { run_command("separate", [&] { run(*opts); }); });
}

}  // namespace jury
