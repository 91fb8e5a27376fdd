#include "tree_gen.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <stdexcept>

namespace tree_tour {
namespace {

int draw(std::mt19937_64& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Edges between 0-based positions; `parent[i]` for i >= 1 joins i to an earlier position.
std::vector<std::pair<int, int>> from_parents(std::span<const int> parent) {
  std::vector<std::pair<int, int>> edges;
  edges.reserve(parent.size());
  for (std::size_t i = 1; i < parent.size(); ++i) edges.emplace_back(parent[i], static_cast<int>(i));
  return edges;
}

// Parents of a chain of `len` positions followed by the other positions, each hung on a
// chain position drawn from [lo, hi].
std::vector<int> chain_with_leaves(int n, int len, int lo, int hi, std::mt19937_64& rng) {
  std::vector<int> parent(n, 0);
  for (int i = 1; i < len; ++i) parent[i] = i - 1;
  for (int i = len; i < n; ++i) parent[i] = draw(rng, lo, hi);
  return parent;
}

}  // namespace

std::string_view name(Shape shape) {
  switch (shape) {
    case Shape::path: return "path";
    case Shape::star: return "star";
    case Shape::caterpillar: return "caterpillar";
    case Shape::broom: return "broom";
    case Shape::random: return "random";
    case Shape::far_from_one: return "far_from_one";
  }
  return "?";
}

Tree make_tree(Shape shape, int n, std::mt19937_64& rng) {
  if (n < 1) throw std::invalid_argument("a tree needs at least one vertex");
  if (shape == Shape::far_from_one && n < 6) shape = Shape::random;
  std::vector<int> parent(n, 0);
  int keep_first = -1;  // the position that must be labelled 1, if any
  switch (shape) {
    case Shape::path:
      parent = chain_with_leaves(n, n, 0, 0, rng);
      break;
    case Shape::star:
      break;  // every parent is position 0
    case Shape::caterpillar: {
      const int len = draw(rng, 1, n);
      parent = chain_with_leaves(n, len, 0, len - 1, rng);
      break;
    }
    case Shape::broom: {
      const int len = draw(rng, 1, n);
      parent = chain_with_leaves(n, len, len - 1, len - 1, rng);
      break;
    }
    case Shape::random:
      for (int i = 1; i < n; ++i) parent[i] = draw(rng, 0, i - 1);
      break;
    case Shape::far_from_one: {
      // A chain of len >= 5 with the others hung on its inner positions 1..len-2; the last
      // position is a leaf on the middle one, 2..len-3 away from the chain's ends, so any
      // path through it is shorter than the chain.
      const int len = draw(rng, 5, std::max(5, n - 1));
      parent = chain_with_leaves(n, len, 1, len - 2, rng);
      parent[n - 1] = len / 2;
      keep_first = n - 1;
      break;
    }
  }
  std::vector<int> label(n);
  std::iota(label.begin(), label.end(), 1);
  std::shuffle(label.begin(), label.end(), rng);
  if (keep_first >= 0) std::swap(label[keep_first], *std::find(label.begin(), label.end(), 1));
  Tree tree{n, from_parents(parent)};
  for (auto& [u, v] : tree.edges) {
    u = label[u];
    v = label[v];
    if (rng() & 1) std::swap(u, v);
  }
  std::shuffle(tree.edges.begin(), tree.edges.end(), rng);
  return tree;
}

Tree deep_path(int n) {
  Tree tree{n, {}};
  tree.edges.reserve(n > 0 ? n - 1 : 0);
  for (int v = 1; v < n; ++v) tree.edges.emplace_back(v, v + 1);
  return tree;
}

namespace {

void put(std::string& out, std::int64_t value, char end) {
  char buf[24];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, ptr);
  out += end;
}

}  // namespace

std::string format(std::span<const Tree> trees) {
  std::size_t edges = 0;
  for (const auto& t : trees) edges += t.edges.size();
  std::string out;
  out.reserve(16 * edges + 8 * trees.size() + 16);
  put(out, static_cast<std::int64_t>(trees.size()), '\n');
  for (const auto& t : trees) {
    put(out, t.n, '\n');
    for (auto [u, v] : t.edges) {
      put(out, u, ' ');
      put(out, v, '\n');
    }
  }
  return out;
}

std::string answers(std::span<const Tree> trees) {
  std::string out;
  for (const auto& t : trees) put(out, tour_length(t), '\n');
  return out;
}

std::vector<int> distances(const Tree& tree, int from) {
  const int n = tree.n;
  // Neighbours in compressed rows: start[v]..start[v + 1] of `adj`.
  std::vector<int> start(n + 2, 0), adj(2 * tree.edges.size());
  for (auto [u, v] : tree.edges) ++start[u + 1], ++start[v + 1];
  for (int v = 1; v <= n; ++v) start[v + 1] += start[v];
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (auto [u, v] : tree.edges) adj[fill[u]++] = v, adj[fill[v]++] = u;
  std::vector<int> dist(n + 1, -1), queue;
  queue.reserve(n);
  queue.push_back(from);
  dist[from] = 0;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int v = queue[head];
    for (int k = start[v]; k < start[v + 1]; ++k) {
      const int y = adj[k];
      if (dist[y] < 0) dist[y] = dist[v] + 1, queue.push_back(y);
    }
  }
  if (queue.size() != static_cast<std::size_t>(n)) throw std::invalid_argument("the edges do not connect every vertex");
  return dist;
}

std::int64_t tour_length(const Tree& tree) {
  const auto from_one = distances(tree, 1);
  const auto w = std::max_element(from_one.begin() + 1, from_one.end()) - from_one.begin();
  const auto from_w = distances(tree, static_cast<int>(w));
  const int d = *std::max_element(from_w.begin() + 1, from_w.end());
  return 2 * (static_cast<std::int64_t>(tree.n) - 1) - d;
}

}  // namespace tree_tour
