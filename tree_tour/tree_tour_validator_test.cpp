// The tree-tour validator and generators, through the built executables: a table of invalid
// files (each with the rule its message must name), seeded mutations of generated files
// judged against an independent plain check (breadth-first connectivity, not union-find),
// every generator call of the definition valid and together reaching every bound, the
// generators' shapes checked, and the requests the generators must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing.h"
#include "validator_testing.h"
#include "tree_tour_limits.h"

namespace {

using ck::testing::cat;
using ck::testing::words;

const ck::testing::ProblemTools tools{"tree_tour", "tree_tour_validator", "tree_tour_gen"};

std::vector<std::string> answers(std::string_view input) {
  const auto r = ck::testing::run_program("tree_tour_farthest", input);
  EXPECT_TRUE(r.status.success()) << r.err;
  return words(r.out);
}

// One tree of a file, read back by the tests (the file is known to be valid).
struct Tree {
  long long n = 0;
  std::vector<std::pair<long long, long long>> edges;
};

std::vector<Tree> trees_of(const std::string& text) {
  std::istringstream in(text);
  long long t = 0;
  in >> t;
  std::vector<Tree> out(t);
  for (auto& tree : out) {
    in >> tree.n;
    tree.edges.resize(tree.n - 1);
    for (auto& [u, v] : tree.edges) in >> u >> v;
  }
  return out;
}

// Distances from `from` by breadth-first search; -1 for vertices not reached.
std::vector<long long> distances(const Tree& tree, long long from) {
  std::vector<std::vector<long long>> adj(tree.n + 1);
  for (auto [u, v] : tree.edges) adj[u].push_back(v), adj[v].push_back(u);
  std::vector<long long> dist(tree.n + 1, -1), queue = {from};
  dist[from] = 0;
  for (std::size_t head = 0; head < queue.size(); ++head)
    for (long long y : adj[queue[head]])
      if (dist[y] < 0) dist[y] = dist[queue[head]] + 1, queue.push_back(y);
  return dist;
}

// An independent plain reading of the format: lines split at line feeds, tokens at single
// spaces, numbers as plain digit strings, the tree checked as n - 1 edges without loops that
// connect all n vertices. True when the file is valid.
bool plain_check(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  const auto lines = ck::testing::lines_of(text);
  auto number = [](const std::string& s, long long lo, long long hi, long long& v) {
    if (s.empty() || s.size() > 7 || (s[0] == '0' && s.size() > 1)) return false;
    if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    v = std::stoll(s);
    return v >= lo && v <= hi;
  };
  long long t = 0;
  if (!number(lines[0], limits::t_min, limits::t_max, t)) return false;
  std::size_t line = 1;
  long long sum = 0;
  for (long long k = 0; k < t; ++k) {
    Tree tree;
    if (line >= lines.size() || !number(lines[line++], limits::n_min, limits::n_max, tree.n)) return false;
    sum += tree.n;
    if (sum > limits::sum_n_max) return false;
    for (long long e = 1; e < tree.n; ++e) {
      if (line >= lines.size()) return false;
      const std::string& row = lines[line++];
      const auto space = row.find(' ');
      long long u = 0, v = 0;
      if (space == std::string::npos || !number(row.substr(0, space), 1, tree.n, u) ||
          !number(row.substr(space + 1), 1, tree.n, v) || u == v)
        return false;
      tree.edges.emplace_back(u, v);
    }
    const auto dist = distances(tree, 1);
    if (std::count(dist.begin() + 1, dist.end(), -1) > 0) return false;
  }
  return line == lines.size();
}

TEST(TreeTourValidator, RejectsEachBrokenRuleWithItsMessage) {
  std::string long_path = cat("2\n", limits::n_max, "\n");
  for (long long v = 1; v < limits::n_max; ++v) long_path += cat(v, " ", v + 1, "\n");
  const std::vector<ck::testing::Invalid> cases = {
      {"empty file", "", "line 1, token 1: the input ends where t should be"},
      {"junk", "tree\n", "line 1, token 1 \"tree\": t is not a canonical"},
      {"t below its minimum", "0\n", "t = 0 is below 1 (t_min)"},
      {"t above its maximum", cat(limits::t_max + 1, "\n"), cat("is above ", limits::t_max, " (t_max)")},
      {"leading zero", "1\n02\n1 2\n", "test 1: line 2, token 1 \"02\": n is not a canonical"},
      {"plus sign", "1\n2\n1 +2\n", "test 1: line 3, token 2 \"+2\": edge 1 v is not a canonical"},
      {"n below its minimum", "1\n0\n", "test 1: line 2, token 1 \"0\": n = 0 is below 1 (n_min)"},
      {"n above its maximum", cat("1\n", limits::n_max + 1, "\n"),
       cat("n = ", limits::n_max + 1, " is above ", limits::n_max, " (n_max)")},
      {"vertex 0", "1\n3\n1 2\n0 3\n", "test 1: line 4, token 1 \"0\": edge 2 u = 0 is below 1 (vertex_min)"},
      {"vertex above n", "2\n1\n3\n1 2\n2 4\n",
       "test 2: line 5, token 2 \"4\": edge 2 v = 4 is above 3 (the n of this test)"},
      {"a loop", "1\n3\n1 2\n3 3\n", "test 1: line 4, token 2 \"3\": edge 2 joins vertex 3 to itself"},
      {"a repeated edge", "1\n3\n1 2\n1 2\n", "test 1: line 4, token 2 \"2\": edge 2 repeats edge 1 (1 2)"},
      {"a repeated edge, ends swapped", "1\n4\n1 2\n3 4\n4 3\n", "edge 3 repeats edge 2 (4 3)"},
      {"a cycle", "1\n4\n1 2\n2 3\n3 1\n", "test 1: line 5, token 2 \"1\": edge 3 closes a cycle: 3 and 1 are already connected"},
      {"a cycle leaving a vertex out", "1\n5\n1 2\n3 4\n4 5\n5 3\n", "edge 4 closes a cycle"},
      {"double space", "1\n2\n1  2\n", "test 1: line 3, token 2: expected edge 1 v, found a blank"},
      {"trailing blank", "1\n2\n1 2 \n", "test 1: line 3, token 2 \" \": expected a line feed here"},
      {"three numbers on an edge line", "1\n2\n1 2 1\n", "expected a line feed here"},
      {"edge on one line per vertex", "1\n2\n1\n2\n", "test 1: line 3, token 1 \"\\x0a\": expected one space here"},
      {"tab", "1\n2\n1\t2\n", "unexpected byte in edge 1 u"},
      {"carriage return", "1\n1\r\n", "unexpected byte in n"},
      {"missing final line feed", "1\n2\n1 2", "the input ends where a line feed should be"},
      {"too few edges", "2\n3\n1 2\n1\n", "test 1: line 4, token 1 \"\\x0a\": expected one space here"},
      {"edges missing at the end", "1\n3\n1 2\n", "test 1: line 4, token 1: the input ends where edge 2 u should be"},
      {"an edge after n = 1", "1\n1\n1 2\n", "line 3: unexpected bytes after the last test"},
      {"a test missing", "2\n1\n", "test 2: line 3, token 1: the input ends where n should be"},
      {"an empty line at the end", "1\n1\n\n", "unexpected bytes after the last test"},
      {"sum of n above its maximum", long_path + "1\n",
       cat("test 2: line ", limits::n_max + 2, ", token 1 \"1\": the sum of n reaches ", limits::n_max + 1, ", above ",
           limits::sum_n_max, " (sum_n_max)")},
  };
  ck::testing::expect_rejected(tools, cases);
}

TEST(TreeTourValidator, AcceptsTheBoundsAndReportsWhichWereReached) {
  // One vertex: no edge, so no vertex number is seen at all.
  auto r = tools.validate("1\n1\n", true);
  EXPECT_EQ(r.status.code, 42) << r.err;
  EXPECT_EQ(r.out, "t 1 0\nn 1 0\nvertex 0 0\nsum_n 1 0\n");
  // The largest tree, a path: n and the sum at their maximum.
  std::string big = cat("1\n", limits::n_max, "\n");
  for (long long v = limits::n_max; v > 1; --v) big += cat(v, " ", v - 1, "\n");
  r = tools.validate(big, true);
  EXPECT_EQ(r.status.code, 42) << r.err;
  EXPECT_EQ(r.out, "t 1 0\nn 0 1\nvertex 1 1\nsum_n 0 1\n");
  // The largest t, each test a path of three vertices (vertex 1 and vertex n both seen);
  // without --coverage nothing is printed.
  std::string many = cat(limits::t_max, "\n");
  for (long long i = 0; i < limits::t_max; ++i) many += "3\n2 1\n3 2\n";
  r = tools.validate(many);
  EXPECT_EQ(r.status.code, 42) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(tools.validate(many, true).out, "t 0 1\nn 0 0\nvertex 1 1\nsum_n 0 0\n");
}

// The tokens of a valid file, with the n of the test each stands in (0 for t).
struct Token {
  std::size_t at, len;
  long long n;
  bool vertex;
};

std::vector<Token> tokens_of(const std::string& s) {
  std::vector<Token> out;
  long long n = 0, edges_left = 0;
  bool first = true;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == ' ' || s[i] == '\n') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\n') ++j;
    const bool vertex = !first && edges_left > 0;
    if (!first && !vertex) {
      n = std::stoll(s.substr(i, j - i));
      edges_left = 2 * (n - 1);
    } else if (vertex) {
      --edges_left;
    }
    out.push_back({i, j - i, first ? 0 : n, vertex});
    first = false;
    i = j;
  }
  return out;
}

// Mutations of generated files. Those invalid by construction (a token given a leading zero or
// a sign, a number set to 0 or an end set to n + 1, an edge turned into a loop, a blank
// doubled or added at a line's end, the final line feed dropped) must be rejected; lines
// duplicated or removed, one end of an edge moved to another vertex (a tree or not), a deleted
// token, a number moved by one and changed bytes must get the plain check's verdict.
TEST(TreeTourValidator, RejectsMutatedGeneratedFiles) {
  const std::vector<std::string> bases = {
      tools.generated("many_small seed=201 t=30 n_max=9"),
      tools.generated("random seed=202 t=4 n_min=2 n_max=40"),
      tools.generated("offside seed=203 t=2 n=12"),
      tools.generated("example seed=1 which=2"),
  };
  ck::testing::expect_mutation_verdicts(
      tools, bases, 2025, 400, plain_check, [](std::string& s, std::mt19937_64& rng) -> ck::testing::Mutation {
        auto below = [&](std::size_t k) { return static_cast<std::size_t>(rng() % k); };
        const auto tokens = tokens_of(s);
        const Token tok = tokens[below(tokens.size())];
        const int kind = static_cast<int>(below(11));
        bool broken = true;  // invalid by construction
        std::string what;
        switch (kind) {
          case 0: {  // a whole line duplicated or removed
            const auto lines = std::count(s.begin(), s.end(), '\n');
            const std::size_t line = below(static_cast<std::size_t>(lines));
            what = ck::testing::duplicate_or_remove_line(s, line, rng() & 1);
            broken = false;
            break;
          }
          case 1:
            s.insert(tok.at, "0"), what = "leading zero";
            break;
          case 2:
            s.insert(tok.at, rng() & 1 ? "+" : "-"), what = "sign";
            break;
          case 3: {
            const std::string by = !tok.vertex || (rng() & 1) ? "0" : std::to_string(tok.n + 1);
            s.replace(tok.at, tok.len, by), what = "set to " + by;
            break;
          }
          case 4:
            s.insert(tok.at + tok.len, " "), what = "blank after a token";
            break;
          case 5:
            if (rng() & 1)
              s.pop_back(), what = "final line feed dropped";
            else
              s.insert(tok.at, " "), what = "blank before a token";
            break;
          case 6: {  // an edge made a loop: its other end copied over this one
            if (!tok.vertex) {
              s.insert(tok.at, "0"), what = "leading zero";
              break;
            }
            const bool is_u = s[tok.at + tok.len] == ' ';
            const std::size_t other_at = is_u ? tok.at + tok.len + 1 : s.rfind('\n', tok.at) + 1;
            const std::size_t other_len = is_u ? s.find('\n', other_at) - other_at : tok.at - 1 - other_at;
            s.replace(tok.at, tok.len, s.substr(other_at, other_len)), what = "edge made a loop";
            break;
          }
          case 7: {  // one end of an edge moved to another vertex of its tree: a tree again or not
            if (!tok.vertex || tok.n < 3) {
              s.insert(tok.at, "0"), what = "leading zero";
              break;
            }
            s.replace(tok.at, tok.len, std::to_string(1 + below(static_cast<std::size_t>(tok.n)))), what = "end moved";
            broken = false;
            break;
          }
          case 9:  // a token deleted with the blank or line feed after it
            s.erase(tok.at, tok.len + 1), what = "token deleted";
            broken = false;
            break;
          case 10: {  // a number moved by one, either way
            const long long v = std::stoll(s.substr(tok.at, tok.len)) + (rng() & 1 ? 1 : -1);
            s.replace(tok.at, tok.len, std::to_string(v)), what = "moved by one to " + std::to_string(v);
            broken = false;
            break;
          }
          default: {  // one byte changed to any other byte
            ck::testing::change_byte(s, rng);
            what = "byte changed";
            broken = false;
            break;
          }
        }
        return {broken, what};
      });
}

TEST(TreeTourGenerators, EveryCallOfTheDefinitionIsValidAndTheyReachEveryBound) {
  ck::testing::expect_calls_valid_reaching(tools, {"t", "n", "vertex", "sum_n"});
}

std::vector<long long> degrees(const Tree& tree) {
  std::vector<long long> d(tree.n + 1, 0);
  for (auto [u, v] : tree.edges) ++d[u], ++d[v];
  return d;
}

long long eccentricity(const Tree& tree, long long from) {
  const auto d = distances(tree, from);
  return *std::max_element(d.begin() + 1, d.end());
}

long long diameter(const Tree& tree) {
  const auto d = distances(tree, 1);
  return eccentricity(tree, std::max_element(d.begin() + 1, d.end()) - d.begin());
}

TEST(TreeTourGenerators, MakeTheShapesTheirNamesPromise) {
  // path: degrees at most 2, answer n - 1; star: one vertex of degree n - 1, answer 2n - 4.
  for (const auto& tree : trees_of(tools.generated("path seed=1 t=3 n=50"))) {
    const auto d = degrees(tree);
    EXPECT_LE(*std::max_element(d.begin(), d.end()), 2);
    EXPECT_EQ(diameter(tree), 49);
  }
  EXPECT_EQ(answers(tools.generated("star seed=1 t=2 n=40")), (std::vector<std::string>{"76", "76"}));
  // max_path and binary relabel=0 keep their construction order: the deepest recursion from 1.
  EXPECT_EQ(tools.generated("max_path seed=1 n=4"), "1\n4\n1 2\n2 3\n3 4\n");
  EXPECT_EQ(tools.generated("binary seed=1 n=5 relabel=0"), "1\n5\n1 2\n1 3\n2 4\n2 5\n");
  // caterpillar: without its leaves a path of `spine` vertices (the ends of the spine may be
  // leaves themselves); broom: a handle of `handle` vertices ending in a star, D = handle.
  for (const auto& tree : trees_of(tools.generated("caterpillar seed=2 t=3 n=60 spine=20"))) {
    const auto d = degrees(tree);
    long long inner = 0;
    for (long long v = 1; v <= tree.n; ++v) inner += d[v] > 1 ? 1 : 0;
    EXPECT_GE(inner, 18);
    EXPECT_LE(inner, 20);
    std::vector<long long> spine_degree(tree.n + 1, 0);
    for (auto [u, v] : tree.edges)
      if (d[u] > 1 && d[v] > 1) ++spine_degree[u], ++spine_degree[v];
    EXPECT_LE(*std::max_element(spine_degree.begin(), spine_degree.end()), 2);
    EXPECT_GE(diameter(tree), 19);
    EXPECT_LE(diameter(tree), 21);
  }
  // caterpillar leg_max=2: two rounds of leaf removal leave a path of at most `spine` vertices
  // (the outer chain vertices may go too), one round does not always.
  bool some_leg_of_two = false;
  for (const auto& tree : trees_of(tools.generated("caterpillar seed=2 t=3 n=200 spine=40 leg_max=2"))) {
    std::vector<bool> gone(tree.n + 1, false);
    for (int round = 0; round < 2; ++round) {
      std::vector<long long> d(tree.n + 1, 0);
      for (auto [u, v] : tree.edges)
        if (!gone[u] && !gone[v]) ++d[u], ++d[v];
      for (long long v = 1; v <= tree.n; ++v) gone[v] = gone[v] || d[v] <= 1;
      if (round == 0) {
        std::vector<long long> left(tree.n + 1, 0);
        for (auto [u, v] : tree.edges)
          if (!gone[u] && !gone[v]) ++left[u], ++left[v];
        some_leg_of_two = some_leg_of_two || *std::max_element(left.begin(), left.end()) > 2;
      }
    }
    std::vector<long long> d(tree.n + 1, 0);
    long long kept = 0;
    for (auto [u, v] : tree.edges)
      if (!gone[u] && !gone[v]) ++d[u], ++d[v];
    for (long long v = 1; v <= tree.n; ++v) kept += gone[v] ? 0 : 1;
    EXPECT_LE(*std::max_element(d.begin(), d.end()), 2);
    EXPECT_GE(kept, 36);
    EXPECT_LE(kept, 40);
  }
  EXPECT_TRUE(some_leg_of_two);
  // deep_random relabel=0: vertex i + 1 hangs on one of the `last` vertices before it, and the
  // tree is deep (about n / 2 levels for last = 3).
  for (const auto& tree : trees_of(tools.generated("deep_random seed=3 t=2 n=4000 last=3 relabel=0"))) {
    for (long long i = 0; i < tree.n - 1; ++i) {
      const auto [u, v] = tree.edges[static_cast<std::size_t>(i)];
      EXPECT_EQ(v, i + 2);
      EXPECT_TRUE(u >= v - 3 && u <= v - 1) << u << " " << v;
    }
    EXPECT_GT(eccentricity(tree, 1), 1500);
  }
  // spider: one centre of degree `legs`, every other vertex on one leg; one=centre puts 1 there.
  for (const auto& [call, centre_one] : {std::pair{"spider seed=4 t=3 n=500 legs=6", false},
                                          std::pair{"spider seed=5 t=3 n=500 legs=4 one=centre", true}}) {
    const long long legs = std::string_view(call).find("legs=6") != std::string_view::npos ? 6 : 4;
    for (const auto& tree : trees_of(tools.generated(call))) {
      const auto d = degrees(tree);
      EXPECT_EQ(std::count(d.begin(), d.end(), legs), 1) << call;
      EXPECT_EQ(std::count(d.begin(), d.end(), 1), legs) << call;
      EXPECT_EQ(std::count_if(d.begin() + 1, d.end(), [](long long x) { return x == 2; }), tree.n - 1 - legs) << call;
      if (centre_one) {
        EXPECT_EQ(d[1], legs) << call;
      }
    }
  }
  for (const auto& tree : trees_of(tools.generated("broom seed=3 t=3 n=60 handle=25"))) {
    EXPECT_EQ(diameter(tree), 25);
    const auto d = degrees(tree);
    EXPECT_EQ(*std::max_element(d.begin(), d.end()), 60 - 25 + 1);
  }
  // offside: the answer is below 2(n - 1) minus the greatest distance from vertex 1.
  for (const auto& call : {"offside seed=4 t=50 n=6", "offside seed=5 t=20 n=200", "offside seed=6 n=5000 chain=4999",
                           "many_small seed=7 t=300 n_max=12"}) {
    const std::string file = tools.generated(call);
    const auto got = answers(file);
    const auto trees = trees_of(file);
    ASSERT_EQ(got.size(), trees.size());
    for (std::size_t i = 0; i < trees.size(); ++i) {
      const Tree& tree = trees[i];
      EXPECT_EQ(std::stoll(got[i]), 2 * (tree.n - 1) - diameter(tree)) << call;
      if (std::string_view(call).starts_with("offside")) {
        EXPECT_LT(eccentricity(tree, 1), diameter(tree)) << call << ", test " << i + 1;
      }
    }
  }
  // many_small: t_max trees by default, of at most n_max vertices.
  const auto small = trees_of(tools.generated("many_small seed=8"));
  EXPECT_EQ(static_cast<long long>(small.size()), limits::t_max);
  for (const auto& tree : small) EXPECT_LE(tree.n, 8);
  // The same call gives the same bytes; another seed another test.
  EXPECT_EQ(tools.generated("random seed=3 t=20 n_max=50"), tools.generated("random seed=3 t=20 n_max=50"));
  EXPECT_NE(tools.generated("random seed=3 t=20 n_max=50"), tools.generated("random seed=4 t=20 n_max=50"));
}

TEST(TreeTourGenerators, RefuseRequestsOutsideTheLimits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {cat("random seed=1 t=", limits::t_max + 1), cat("t=", limits::t_max + 1, " is outside")},
      {"path seed=1 t=0", "t=0 is outside"},
      {cat("path seed=1 n=", limits::n_max + 1), cat("n=", limits::n_max + 1, " is outside")},
      {"max_random seed=1 n=0", "n=0 is outside"},
      {"star seed=1 t=2 n=150001", "exceed sum_n_max"},
      {"random seed=1 t=10000 n_min=31", "exceed sum_n_max"},
      {"random seed=1 n_min=10 n_max=5", "n_max=5 is outside 10.."},
      {"offside seed=1 n=5", "n=5 is outside 6.."},
      {"offside seed=1 n=10 chain=10", "chain=10 is outside 5..9"},
      {"caterpillar seed=1 n=10 spine=11", "spine=11 is outside 1..10"},
      {"broom seed=1 n=10 handle=0", "handle=0 is outside 1..10"},
      {"caterpillar seed=1 n=10 leg_max=3", "leg_max=3 is outside 1..2"},
      {"deep_random seed=1 n=10 last=0", "last=0 is outside 1..9"},
      {"spider seed=1 n=3", "n=3 is outside 4.."},
      {"spider seed=1 n=10 legs=1", "legs=1 is outside 2..9"},
      {"spider seed=1 n=10 legs=10", "legs=10 is outside 2..9"},
      {"spider seed=1 n=10 one=leaf", "one=leaf is not one of random|centre"},
      {"path seed=1 relabel=2", "relabel=2 is outside 0..1"},
      {"example seed=1 which=0", "which=0 is outside 1..2"},
      {"max_path n=5", "seed=S is needed"},
      {"max_path seed=1 relabel=0", "unknown parameter 'relabel'"},
      {"big_among_small seed=1 t=3 small_max=10 n=299981", "with 2 trees of up to small_max=10 exceeds sum_n_max"},
      {"big_among_small seed=1 t=1", "t=1 is outside 2.."},
      {"nosuch seed=1", "unknown generator 'nosuch'"},
      {"", "usage: tree_tour_gen"},
  };
  ck::testing::expect_refused(tools, cases, "usage: tree_tour_gen GENERATOR seed=S");
}

}  // namespace
