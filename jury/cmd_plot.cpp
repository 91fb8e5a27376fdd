// jury plot: figures of the verdict matrix, one PNG per problem: each program's largest CPU
// time in each test group (log scale), against the problem's time limit.
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"
#include "commands.h"
#include "matrix_json.h"
#include "plot.h"

namespace jury {
namespace {

// Reads the matrix JSON once and folds each problem's results into a table of programs by test
// groups, which goes to the bar plotter. The tests are read before the results, because a result
// names only its test and the group has to come from the map built first. The command callback
// hands run to run_command once the options are parsed.
struct Options {
  std::string matrix, out = "plots";
};

void run(const Options& o) {
  const nlohmann::json m = read_matrix_json(o.matrix);
  for (const auto& p : m.at("problems")) {
    const std::string id = p.at("problem").get<std::string>();
    std::vector<std::string> groups;
    std::map<std::string, std::string> group_of;
    for (const auto& t : p.at("tests")) {
      const std::string g = t.at("group").get<std::string>();
      // A linear search keeps the groups in order of first appearance, which becomes the column
      // order of the figure; a set would sort them.
      if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
      group_of[t.at("name").get<std::string>()] = g;
    }
    std::vector<std::string> programs;
    std::map<std::pair<std::string, std::string>, double> worst;  // (program, group) -> seconds
    for (const auto& r : p.at("results")) {
      const std::string prog = r.at("program").get<std::string>();
      if (std::find(programs.begin(), programs.end(), prog) == programs.end()) programs.push_back(prog);
      const auto key = std::make_pair(prog, group_of[r.at("test").get<std::string>()]);
      // A new entry starts at 0, so times 0.4, 1.2 and 0.9 leave 1.2. A result without cpu_seconds
      // counts as 0 but still creates the entry.
      worst[key] = std::max(worst[key], r.value("cpu_seconds", 0.0));
    }
    std::vector<std::vector<std::optional<double>>> values(programs.size());
    for (std::size_t s = 0; s < programs.size(); ++s)
      for (const auto& g : groups) {
        const auto it = worst.find({programs[s], g});
        // A program with no result in a group gets an empty value, not a zero time.
        values[s].push_back(it == worst.end() ? std::nullopt : std::optional<double>(it->second));
      }
    const double tl = p.value("time_limit", 0.0);
    const std::filesystem::path png = std::filesystem::path(o.out) / (id + "_times.png");
    ck::plot::bars(png, id + ": largest CPU time per test group", "CPU seconds (log scale)", groups, programs, values,
                   tl > 0 ? std::optional<double>(tl) : std::nullopt, fmt::format("time limit {} s", tl), true);
    std::cout << png.string() << "\n";
  }
}

}  // namespace

void add_plot_command(CLI::App& app) {
  // The parser fills these fields after this function has returned; the callback's copy of the
  // pointer keeps them alive.
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("plot", "figures (PNG, by gnuplot) of the verdict matrix: each program's time per "
                                         "test group against the time limit");
  cmd->add_option("--matrix", o->matrix, "the JSON written by `jury matrix --json FILE`")->required();
  cmd->add_option("--out", o->out, "folder for the pictures (default: plots)");
  cmd->callback([o] { run_command("plot", [&] { run(*o); }); });
}

}  // namespace jury
