// tree_tour_perftest: times both tree-tour programs on a deep path, a random tree and a run of
// many small trees, beside the I/O floor of the same file (the io_floor tool reading every
// token with the program's own stream set-up), with peak memory per vertex.

#include <algorithm>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench.h"
#include "tree_gen.h"

namespace {

using namespace ck::bench;
using tree_tour::Tree;

struct Input {
  std::string name;
  std::filesystem::path file;
  long vertices = 0;
};

struct Program {
  const char* name;
  const char* floor_setup;  // the stream set-up the program uses
};
constexpr Program kPrograms[] = {{"tree_tour_farthest", "sync"}, {"tree_tour_depths", "fast"}};

std::string per_vertex(long kib, const Input& input) {
  return fixed(static_cast<double>(kib) * 1024.0 / static_cast<double>(input.vertices), 1);
}

Input write_input(const TempDir& dir, std::string name, const std::vector<Tree>& trees) {
  std::string stem = name;
  std::replace(stem.begin(), stem.end(), ' ', '_');
  Input input{name, dir / (stem + ".in"), 0};
  for (const auto& t : trees) input.vertices += t.n;
  std::ofstream(input.file, std::ios::binary) << tree_tour::format(trees);
  return input;
}

// With --plot: both programs on a random tree and on a path of seven sizes over two decades up
// to `big` vertices, drawn as time against the number of vertices.
void scaling(const Args& args, const TempDir& dir, int big, std::mt19937_64& rng) {
  std::vector<ck::plot::Series> series;
  for (const char* shape : {"random", "path"}) {
    std::vector<Input> inputs;
    for (long n : geometric_sizes(big / 100, big, 7)) {
      const int v = static_cast<int>(n);
      const Tree t = std::string_view(shape) == "path" ? tree_tour::deep_path(v)
                                                       : tree_tour::make_tree(tree_tour::Shape::random, v, rng);
      inputs.push_back(write_input(dir, std::string("scaling ") + shape + " " + std::to_string(n), {t}));
    }
    for (const auto& p : kPrograms) {
      ck::plot::Series s{std::string(p.name) + " (" + shape + ")", {}};
      for (const auto& input : inputs) {
        std::cerr << "measuring " << p.name << " on a " << shape << " of " << input.vertices << " vertices...\n";
        const std::string argv[] = {sibling(p.name)};
        s.points.emplace_back(static_cast<double>(input.vertices), measure(argv, input.file, args.runs).median_seconds);
      }
      series.push_back(std::move(s));
    }
  }
  scaling_figure(args, "tree_tour", "scaling",
                 "tree tours on one tree, median of " + std::to_string(args.runs) + " run(s)", "vertices", "seconds",
                 series);
}

}  // namespace

static int run(int argc, char** argv) {
  const Args args = parse_args(argc, argv,
                               "Times tree_tour_farthest and tree_tour_depths on a path, a random tree and many small\n"
                               "trees, beside the I/O floor of the same input, with peak memory per vertex.");
  const int big = args.quick ? 100'000 : 1'000'000;
  const int small_count = big / 10;
  std::mt19937_64 rng(20261220);
  TempDir dir;

  std::cerr << "generating inputs (" << big << " vertices each)...\n";
  std::vector<Input> inputs;
  inputs.push_back(write_input(dir, "path", {tree_tour::deep_path(big)}));
  inputs.push_back(write_input(dir, "random", {tree_tour::make_tree(tree_tour::Shape::random, big, rng)}));
  {
    // Sizes 1..19 (10 on average), the last ones trimmed so that they add up to `big`.
    std::vector<Tree> trees;
    long left = big;
    for (int i = 0; i < small_count; ++i) {
      const long rest = small_count - i - 1;
      long size = std::uniform_int_distribution<long>(1, 19)(rng);
      size = std::clamp(size, std::max(1L, left - 19 * rest), left - rest);
      const auto shape = tree_tour::kShapes[rng() % std::size(tree_tour::kShapes)];
      trees.push_back(tree_tour::make_tree(shape, static_cast<int>(size), rng));
      left -= size;
    }
    inputs.push_back(write_input(dir, std::to_string(small_count) + " small", trees));
  }

  // bytes/vertex is the whole peak over the vertex count; net/vertex leaves out what the
  // floor's process holds too (the runtime's own few MiB).
  Table table({"input", "program", "median", "floor", "ratio", "peak RSS", "bytes/vertex", "floor RSS", "net/vertex"});
  for (const auto& input : inputs) {
    for (const auto& p : kPrograms) {
      std::cerr << "measuring " << p.name << " on " << input.name << " (" << args.runs << " runs)...\n";
      const std::string argv[] = {sibling(p.name)};
      const auto [m, floor] = measure_beside_floor(argv, input.file, p.floor_setup, args.runs);
      table.add({input.name, p.name, millis(m.median_seconds), millis(floor.median_seconds) + " (" + p.floor_setup + ")",
                 fixed(m.median_seconds / floor.median_seconds, 2) + "x", mib(m.peak_rss_kib),
                 per_vertex(m.peak_rss_kib, input), mib(floor.peak_rss_kib),
                 per_vertex(m.peak_rss_kib - floor.peak_rss_kib, input)});
    }
  }
  table.print();
  std::cout << "\nmedian of " << args.runs << " run(s); ratio = median / floor of the same file\n"
            << "targets, from a straightforward implementation of each method measured on this machine:\n"
            << "  random tree: tree_tour_farthest <= 11x the floor and about 60 bytes/vertex,\n"
            << "               tree_tour_depths <= 8.5x the floor and about 87 bytes/vertex\n"
            << "  path: about 120 (tree_tour_farthest) and 128 (tree_tour_depths) bytes/vertex\n";
  if (args.plotting()) {
    std::cout << "\nscaling (--plot)\n";
    scaling(args, dir, big, rng);
  }
  return 0;
}

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "tree_tour_perftest: " << e.what() << '\n';
    return 1;
  }
}
