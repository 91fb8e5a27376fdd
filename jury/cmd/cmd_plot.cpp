// jury plot: figures of the verdict matrix, one per problem: each program's largest CPU time
// in each test group (log scale), coloured and lettered by the group's worst verdict, a run
// stopped at the cut drawn up to the cut with a hatched end, against the labelled time limit.
// PNG by default, SVG with --svg; each figure's path is printed.
#include <fmt/format.h>

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/command.h"
#include "cmd/commands.h"
#include "matrix/matrix_json.h"
#include "plot.h"
#include "report/report_page.h"

namespace jury {
namespace {

struct Options {
  std::string matrix, out = "plots", source = CK_SOURCE_DIR;
  bool svg = false;
};

void run(const Options& o) {
  const nlohmann::json m = read_matrix_json(o.matrix);
  // The too-slow factor of each problem, for the cut's label; from cut_seconds without it.
  std::vector<Definition> defs;
  std::vector<std::string> broken;  // a broken definition only costs its problem the cut's label
  defs = load_all(o.source, &broken);
  for (const auto& p : m.at("problems")) {
    const std::string id = p.at("problem").get<std::string>();
    const Cells cells = matrix_cells(p);
    const double tl = p.value("time_limit", 0.0);
    double over = p.value("cut_seconds", 0.0);
    for (const auto& d : defs)
      if (d.id == id) over = tl * d.time.time_limit_to_tle;
    ck::plot::BarChart chart;
    chart.title = id + ": largest CPU time per test group";
    chart.y_label = "CPU seconds";
    chart.categories = cells.groups;
    chart.series = cells.programs;
    for (const auto& prog : cells.programs) {
      auto& row = chart.bars.emplace_back();
      for (const auto& g : cells.groups) {
        const auto it = cells.at.find({prog, g});
        if (it == cells.at.end()) row.push_back({});
        else row.push_back({it->second.cpu, ck::plot::verdict_tag(it->second.verdict), it->second.cut});
      }
    }
    if (tl > 0) chart.limit = tl;
    chart.limit_label = fmt::format("time limit {} s", tl);
    chart.cut = over;
    chart.cut_label = fmt::format(">{:.3g} s", over);
    const std::filesystem::path file = std::filesystem::path(o.out) / (id + (o.svg ? "_times.svg" : "_times.png"));
    ck::plot::bars(file, chart);
    std::cout << file.string() << "\n";
  }
}

}  // namespace

void add_plot_command(CLI::App& app) {
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("plot", "figures (PNG or SVG, by gnuplot) of the verdict matrix: each program's time "
                                         "per test group, marked by verdict, against the time limit");
  cmd->add_option("--matrix", o->matrix, "the JSON written by `jury matrix --json FILE`")->required();
  cmd->add_option("--out", o->out, "folder for the pictures (default: plots)");
  cmd->add_option("--source", o->source, "the repository's top folder (default: where this was built from)");
  cmd->add_flag("--svg", o->svg, "SVG pictures instead of PNG");
  cmd->callback([o] { run_command("plot", [&] { run(*o); }); });
}

}  // namespace jury
