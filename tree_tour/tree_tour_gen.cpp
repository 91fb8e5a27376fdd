// tree_tour_gen: the generators of the tree-tour tests, one executable.
//
//   tree_tour_gen GENERATOR seed=S [key=value ...] > case.in
//   tree_tour_gen --list | --help
//
// Every generator writes one canonical test file (the format the validator checks) and is
// deterministic from its arguments: the draws come from gen::Random, whose distributions are
// written out in gen_random.h. A shape is built on positions 0..n-1 as a parent for every
// position but the first; unless asked otherwise the positions then get random labels 1..n,
// the edges a random order and each edge's two ends a random order. Every parameter is checked
// against the problem's limits before anything is written; a request outside them is refused
// with one line and exit status 2.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gen_random.h"
#include "tree_tour_limits.h"

namespace {

struct Tree {
  long long n = 1;
  std::vector<std::pair<long long, long long>> edges;  // labels 1..n
};

void write_file(const std::vector<Tree>& tests) {
  std::string out = std::to_string(tests.size()) + "\n";
  for (const auto& t : tests) {
    out += std::to_string(t.n);
    out += '\n';
    for (const auto& [u, v] : t.edges) {
      out += std::to_string(u);
      out += ' ';
      out += std::to_string(v);
      out += '\n';
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// The tree of parent[i] (i >= 1, parent[i] < n) on positions 0..n-1. relabel: random labels,
// edge order and end order; `one_at` (when >= 0) is the position that gets the label 1.
// Without relabelling position i is vertex i + 1 and the edges come as "parent child" in
// order of the child.
Tree finish(gen::Random& rng, const std::vector<long long>& parent, bool relabel, long long one_at = -1) {
  const auto n = static_cast<long long>(parent.size());
  std::vector<long long> label(n);
  for (long long i = 0; i < n; ++i) label[i] = i + 1;
  if (relabel) {
    rng.shuffle(label);
    if (one_at >= 0) std::swap(label[one_at], *std::find(label.begin(), label.end(), 1));
  }
  Tree t{n, {}};
  t.edges.reserve(n > 0 ? n - 1 : 0);
  for (long long i = 1; i < n; ++i) {
    long long u = label[parent[i]], v = label[i];
    if (relabel && rng.chance(1, 2)) std::swap(u, v);
    t.edges.emplace_back(u, v);
  }
  if (relabel) rng.shuffle(t.edges);
  return t;
}

// A uniformly random labelled tree: a random Pruefer sequence, decoded in linear time.
Tree uniform_tree(gen::Random& rng, long long n) {
  Tree t{n, {}};
  if (n == 1) return t;
  std::vector<long long> code(n - 2), degree(n, 1);
  for (auto& x : code) x = static_cast<long long>(rng.below(static_cast<std::uint64_t>(n)));
  for (long long x : code) ++degree[x];
  long long ptr = 0;
  while (degree[ptr] != 1) ++ptr;
  long long leaf = ptr;
  for (long long x : code) {
    t.edges.emplace_back(leaf + 1, x + 1);
    if (--degree[x] == 1 && x < ptr) {
      leaf = x;
    } else {
      ++ptr;
      while (degree[ptr] != 1) ++ptr;
      leaf = ptr;
    }
  }
  t.edges.emplace_back(leaf + 1, n);
  for (auto& [u, v] : t.edges)
    if (rng.chance(1, 2)) std::swap(u, v);
  rng.shuffle(t.edges);
  return t;
}

std::vector<long long> path_parents(long long n) {
  std::vector<long long> p(n, 0);
  for (long long i = 1; i < n; ++i) p[i] = i - 1;
  return p;
}

// A chain of `spine` positions with every other position hung on a chain position in lo..hi.
std::vector<long long> chain_with_leaves(gen::Random& rng, long long n, long long spine, long long lo, long long hi) {
  std::vector<long long> p = path_parents(n);
  for (long long i = spine; i < n; ++i) p[i] = rng.uniform(lo, hi);
  return p;
}

// Vertex 1 off the middle of a chain of `chain` >= 5 positions, the rest hung on the chain's
// inner positions: every longest path runs along the chain, and vertex 1 is at most
// 1 + chain / 2 edges from anything, below the chain's chain - 1 edges.
Tree offside_tree(gen::Random& rng, long long n, long long chain) {
  std::vector<long long> p = chain_with_leaves(rng, n, chain, 1, chain - 2);
  p[n - 1] = chain / 2;
  return finish(rng, p, true, n - 1);
}

// The complete binary tree in heap order.
std::vector<long long> binary_parents(long long n) {
  std::vector<long long> p(n, 0);
  for (long long i = 1; i < n; ++i) p[i] = (i - 1) / 2;
  return p;
}

long long read_t(gen::Args& args) { return args.integer("t", 1, limits::t_min, limits::t_max, "t_min..t_max"); }

// The n of every test of a fixed-size generator, n= (default: the largest that t tests of that
// size allow), checked against lo..n_max and against the sum of n over the file.
long long read_n(gen::Args& args, long long t, long long lo = limits::n_min) {
  const long long fallback = std::min(limits::n_max, limits::sum_n_max / t);
  const long long n = args.integer("n", fallback, lo, limits::n_max, "n_min..n_max");
  if (n * t > limits::sum_n_max)
    args.refuse("t=" + std::to_string(t) + " trees of n=" + std::to_string(n) + " exceed sum_n_max = " +
                std::to_string(limits::sum_n_max));
  return n;
}

bool read_relabel(gen::Args& args) { return args.integer("relabel", 1, 0, 1, "0 or 1") == 1; }

// Each test of a fixed-size generator from one builder.
template <class Build>
std::vector<Tree> repeat(long long t, Build build) {
  std::vector<Tree> tests;
  for (long long k = 0; k < t; ++k) tests.push_back(build());
  return tests;
}

Tree parse(long long n, std::initializer_list<std::pair<long long, long long>> edges) { return Tree{n, edges}; }

// ---- the generators ----------------------------------------------------------------------

// The statement's examples (which=1) and the other small cases worth showing (which=2).
std::vector<Tree> example(gen::Args& args, gen::Random&) {
  const long long which = args.required("which", 1, 2, "1: the statement's examples, 2: more small cases");
  args.done();
  if (which == 1)
    return {parse(5, {{3, 4}, {2, 1}, {5, 4}, {2, 3}}), parse(4, {{1, 2}, {1, 3}, {1, 4}}),
            parse(6, {{1, 4}, {2, 3}, {3, 4}, {4, 5}, {5, 6}})};
  return {parse(1, {}), parse(2, {{2, 1}}), parse(3, {{3, 1}, {1, 2}}),
          parse(6, {{6, 5}, {4, 1}, {3, 2}, {5, 4}, {4, 3}}), parse(7, {{1, 2}, {1, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 7}})};
}

// t uniformly random labelled trees with n drawn in n_min..n_max (the sum kept within the limit).
std::vector<Tree> random_trees(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args);
  const long long lo = args.integer("n_min", limits::n_min, limits::n_min, limits::n_max, "n_min..n_max");
  const long long hi = args.integer("n_max", limits::n_max, lo, limits::n_max, "n_min given..n_max");
  args.done();
  const auto sizes = gen::sizes(rng, t, lo, hi, limits::sum_n_max);
  if (sizes.empty()) args.refuse("t=" + std::to_string(t) + " trees of n >= " + std::to_string(lo) + " exceed sum_n_max");
  std::vector<Tree> tests;
  for (long long n : sizes) tests.push_back(uniform_tree(rng, n));
  return tests;
}

// One uniformly random tree of n vertices (default n_max).
std::vector<Tree> max_random(gen::Args& args, gen::Random& rng) {
  const long long n = args.integer("n", limits::n_max, limits::n_min, limits::n_max, "n_min..n_max");
  args.done();
  return {uniform_tree(rng, n)};
}

std::vector<Tree> path(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t);
  const bool relabel = read_relabel(args);
  args.done();
  return repeat(t, [&] { return finish(rng, path_parents(n), relabel); });
}

// The path 1-2-...-n (default n_max) with its edges "i i+1" in order: both traversals of a
// depth-first program start at an end and nest n - 1 levels deep.
std::vector<Tree> max_path(gen::Args& args, gen::Random& rng) {
  const long long n = args.integer("n", limits::n_max, limits::n_min, limits::n_max, "n_min..n_max");
  args.done();
  return {finish(rng, path_parents(n), false)};
}

std::vector<Tree> star(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t);
  const bool relabel = read_relabel(args);
  args.done();
  return repeat(t, [&] { return finish(rng, std::vector<long long>(n, 0), relabel); });
}

// A chain of `spine` vertices (default drawn in n/10..n/2) with the others hung on it as legs
// of at most leg_max (1 or 2, default 1) edges: with 2, each vertex off the chain goes, with
// even chances, on a chain vertex or on a vertex of a leg that is still one edge long.
std::vector<Tree> caterpillar(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t);
  const long long fallback = rng.uniform(std::max(1LL, n / 10), std::max(1LL, n / 2));
  const long long spine = args.integer("spine", fallback, 1, n, "1..n");
  const long long leg_max = args.integer("leg_max", 1, 1, 2, "1 or 2");
  const bool relabel = read_relabel(args);
  args.done();
  if (leg_max == 1)
    return repeat(t, [&] { return finish(rng, chain_with_leaves(rng, n, spine, 0, spine - 1), relabel); });
  return repeat(t, [&] {
    std::vector<long long> p = path_parents(n), first_edge;  // first_edge: leg vertices next to the chain
    for (long long i = spine; i < n; ++i) {
      if (first_edge.empty() || rng.chance(1, 2)) {
        p[i] = rng.uniform(0, spine - 1);
        first_edge.push_back(i);
      } else {
        p[i] = first_edge[rng.below(first_edge.size())];
      }
    }
    return finish(rng, p, relabel);
  });
}

// Deep random trees: position i hangs on one of the `last` positions before it (default 3),
// drawn uniformly, so the depth grows by about one level per two positions (n / 2 levels for
// last = 3) and the tree is far from a path.
std::vector<Tree> deep_random(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t);
  const long long last = args.integer("last", 3, 1, std::max(1LL, n - 1), "1..n-1");
  const bool relabel = read_relabel(args);
  args.done();
  return repeat(t, [&] {
    std::vector<long long> p(n, 0);
    for (long long i = 1; i < n; ++i) p[i] = rng.uniform(std::max(0LL, i - last), i - 1);
    return finish(rng, p, relabel);
  });
}

// A spider: `legs` paths (default drawn in 3..10) of random lengths, at least one vertex each,
// joined at one centre. one=centre puts vertex 1 at the centre (every longest path runs
// through it, none ends there), one=random (the default) labels everything at random.
std::vector<Tree> spider(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t, 4);
  const long long fallback = std::min(n - 1, rng.uniform(3, 10));
  const long long legs = args.integer("legs", fallback, 2, n - 1, "2..n-1");
  const std::string one = args.word("one", "random", {"random", "centre"});
  args.done();
  return repeat(t, [&] {
    // The n - 1 positions off the centre cut into `legs` runs of at least one: legs - 1 cuts
    // drawn among the n - 2 gaps, each run a path from the centre outwards.
    std::vector<long long> gaps(n - 2);
    for (long long i = 0; i < n - 2; ++i) gaps[i] = i + 1;
    for (long long k = 0; k < legs - 1; ++k) std::swap(gaps[k], gaps[k + static_cast<long long>(rng.below(n - 2 - k))]);
    std::vector<bool> cut(n, false);
    for (long long k = 0; k < legs - 1; ++k) cut[gaps[k]] = true;
    std::vector<long long> p(n, 0);
    for (long long i = 2; i < n; ++i) p[i] = cut[i - 1] ? 0 : i - 1;  // a cut after position i - 1 starts a new leg
    return finish(rng, p, true, one == "centre" ? 0 : -1);
  });
}

// A chain of `handle` vertices (default drawn in n/4..3n/4) whose last one is the centre of a
// star holding the others.
std::vector<Tree> broom(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t);
  const long long fallback = rng.uniform(std::max(1LL, n / 4), std::max(1LL, 3 * n / 4));
  const long long handle = args.integer("handle", fallback, 1, n, "1..n");
  const bool relabel = read_relabel(args);
  args.done();
  return repeat(t, [&] { return finish(rng, chain_with_leaves(rng, n, handle, handle - 1, handle - 1), relabel); });
}

// No longest path touches vertex 1: the answer is below 2(n - 1) minus the greatest distance
// from vertex 1. `chain` (default drawn in 5..n-1) is the length of the longest path in vertices.
std::vector<Tree> offside(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t, 6);
  const long long chain = args.integer("chain", rng.uniform(5, n - 1), 5, n - 1, "5..n-1");
  args.done();
  return repeat(t, [&] { return offside_tree(rng, n, chain); });
}

// The complete binary tree on n vertices, relabelled unless relabel=0 (then vertex 1 is the root
// and the children of v are 2v and 2v + 1).
std::vector<Tree> binary(gen::Args& args, gen::Random& rng) {
  const long long t = read_t(args), n = read_n(args, t);
  const bool relabel = read_relabel(args);
  args.done();
  return repeat(t, [&] { return finish(rng, binary_parents(n), relabel); });
}

// t small trees (default 10,000) of n drawn in 1..n_max (default 8), each of a shape drawn
// among random, path, star, caterpillar, broom, binary and offside (from six vertices on).
std::vector<Tree> many_small(gen::Args& args, gen::Random& rng) {
  const long long t = args.integer("t", limits::t_max, limits::t_min, limits::t_max, "t_min..t_max");
  const long long hi = args.integer("n_max", 8, limits::n_min, limits::n_max, "n_min..n_max");
  args.done();
  const auto sizes = gen::sizes(rng, t, 1, hi, limits::sum_n_max);
  if (sizes.empty()) args.refuse("t=" + std::to_string(t) + " trees exceed sum_n_max");
  std::vector<Tree> tests;
  for (long long n : sizes) {
    const auto shape = rng.below(n >= 6 ? 7 : 6);
    switch (shape) {
      case 0: tests.push_back(uniform_tree(rng, n)); break;
      case 1: tests.push_back(finish(rng, path_parents(n), true)); break;
      case 2: tests.push_back(finish(rng, std::vector<long long>(n, 0), true)); break;
      case 3: {
        const long long spine = rng.uniform(1, n);
        tests.push_back(finish(rng, chain_with_leaves(rng, n, spine, 0, spine - 1), true));
        break;
      }
      case 4: {
        const long long handle = rng.uniform(1, n);
        tests.push_back(finish(rng, chain_with_leaves(rng, n, handle, handle - 1, handle - 1), true));
        break;
      }
      case 5: tests.push_back(finish(rng, binary_parents(n), true)); break;
      default: tests.push_back(offside_tree(rng, n, rng.uniform(5, n - 1))); break;
    }
  }
  return tests;
}

// One large random tree among small random ones.
std::vector<Tree> big_among_small(gen::Args& args, gen::Random& rng) {
  return gen::big_among_small(args, rng, {limits::t_max, limits::n_min, limits::n_max, limits::sum_n_max}, "trees",
                              [](gen::Random& r, long long n) { return uniform_tree(r, n); });
}

constexpr gen::Generator<std::vector<Tree>> kGenerators[] = {
    {"example", "which=1|2", "the statement's examples (1) and more small cases (2)", example},
    {"random", "[t=1] [n_min=1] [n_max=n_max]", "t uniformly random labelled trees of random size", random_trees},
    {"max_random", "[n=n_max]", "one uniformly random labelled tree", max_random},
    {"path", "[t=1] [n] [relabel=1]", "a chain of n vertices", path},
    {"max_path", "[n=n_max]", "the path 1-2-...-n in order: the deepest recursion from vertex 1", max_path},
    {"star", "[t=1] [n] [relabel=1]", "one centre joined to every other vertex", star},
    {"caterpillar", "[t=1] [n] [spine] [leg_max=1] [relabel=1]",
     "a chain of `spine` vertices with legs of at most leg_max (1|2) edges hung on it", caterpillar},
    {"deep_random", "[t=1] [n] [last=3] [relabel=1]", "each vertex on one of the `last` before it: deep and random",
     deep_random},
    {"spider", "[t=1] [n>=4] [legs] [one=random|centre]", "`legs` long paths joined at one centre", spider},
    {"broom", "[t=1] [n] [handle] [relabel=1]", "a chain of `handle` vertices ending in a star", broom},
    {"offside", "[t=1] [n>=6] [chain]", "no longest path touches vertex 1", offside},
    {"binary", "[t=1] [n] [relabel=1]", "the complete binary tree in heap order", binary},
    {"many_small", "[t=t_max] [n_max=8]", "many small trees of every shape", many_small},
    {"big_among_small", "[t=21] [small_max=10] [n]", "one large random tree in the middle of small ones",
     big_among_small},
};

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: tree_tour_gen GENERATOR seed=S [key=value ...] > case.in\n"
               "       tree_tour_gen --list    every generator with its parameters\n"
               "Writes one tree-tour test file, the same bytes for the same arguments. [t] and [n]\n"
               "default to 1 test and to the largest n the limits allow for t tests; every value is\n"
               "checked against the limits (t <= %lld, n <= %lld, sum of n <= %lld). Exit 2 on a bad request.\n",
               limits::t_max, limits::n_max, limits::sum_n_max);
}

}  // namespace

int main(int argc, char** argv) { return gen::run(argc, argv, "tree_tour_gen", kGenerators, usage, write_file); }
