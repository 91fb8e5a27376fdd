// Trees for the tree-tour tests and benchmark: shape generators, the input format, and an
// answer computed without recursion (two breadth-first sweeps) to check the programs by.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tree_tour {

// A tree on vertices 1..n as its n - 1 edges, in input order.
struct Tree {
  int n = 1;
  std::vector<std::pair<int, int>> edges;
};

enum class Shape {
  path,          // one chain
  star,          // one centre joined to every other vertex
  caterpillar,   // a chain with leaves hung on it
  broom,         // a chain ending in a star
  random,        // every vertex joined to a uniformly drawn earlier one
  far_from_one,  // vertex 1 is a leaf off the middle of a chain: no longest path touches it
};
inline constexpr Shape kShapes[] = {Shape::path,   Shape::star,   Shape::caterpillar,
                                    Shape::broom,  Shape::random, Shape::far_from_one};
std::string_view name(Shape shape);

// A tree of the given shape on n vertices (far_from_one needs n >= 6 and falls back to random
// below that), with the labels drawn at random (vertex 1 kept where the shape puts it), the
// edges shuffled and the two ends of each edge swapped at random.
Tree make_tree(Shape shape, int n, std::mt19937_64& rng);

// The path 1-2-...-n with its edges in that order: the start at vertex 1 and then at vertex n
// makes every depth-first traversal nest n - 1 levels deep.
Tree deep_path(int n);

// The input text of a whole run: the test count, then every tree.
std::string format(std::span<const Tree> trees);
// The expected output of the same run: one answer line per tree.
std::string answers(std::span<const Tree> trees);

// The distance of every vertex from `from` (both 1-based; entry 0 unused), breadth-first.
// Throws std::invalid_argument when the edges leave a vertex unreached.
std::vector<int> distances(const Tree& tree, int from);

// 2(n - 1) - D, D the diameter, found by two breadth-first sweeps (no recursion): a vertex
// farthest from vertex 1 is an end of a longest path.
std::int64_t tour_length(const Tree& tree);

}  // namespace tree_tour
