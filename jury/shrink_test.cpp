// The shrinker on planted faults: from a large random failing file it must reach the least
// failing input each fault has. Validity here is the problems' rules checked in process
// (values 1..n, a tree, costs within the limits), so the test needs no built program; the
// stress command uses the real validators.
#include "shrink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "test_format.h"

namespace {

using jury::TestCase;
using jury::TestFile;

// --- pass counting: a literal simulation, and its planted faults -----------------------------
enum class PassFault { none, collects_below_limit, never_minus_one, equal_counts_as_short };

// Simulates the passes literally: each one scans left to right, and an item is collected as soon
// as its value is at most one more than the number collected so far. For 3 1 2 the first pass
// takes 1 and then 2, the second takes 3, so the answer is 2.
long long passes(const std::vector<long long>& a, PassFault fault) {
  const long long n = static_cast<long long>(a.size());
  // After sorting, all items can be collected only if the value at 0-based i is at most i + 1.
  // With >= the valid case {1} already gives -1 where 1 is right. Valid values are at least 1, so
  // b[0] alone triggers this fault.
  if (fault == PassFault::equal_counts_as_short) {  // the sorted -1 test with >= for >
    std::vector<long long> b = a;
    std::sort(b.begin(), b.end());
    for (long long i = 0; i < n; ++i)
      if (b[i] >= i + 1) return -1;
  }
  std::vector<bool> got(a.size(), false);
  long long k = 0, count = 0;
  while (k < n) {
    bool any = false;
    for (long long i = 0; i < n; ++i) {
      // Computed for each item because k grows during the pass: an item further right profits from
      // those just taken. Under the planted limit k stays 0, since no valid value is at most 0.
      const long long allowed = fault == PassFault::collects_below_limit ? k : k + 1;
      if (!got[i] && a[i] <= allowed) got[i] = true, ++k, any = true;
    }
    // A pass that takes nothing leaves k as it was, so every later pass would fail too; without
    // this return the loop would not end. For 2 2 the right answer is -1, while never_minus_one
    // returns the 0 passes counted.
    if (!any) return fault == PassFault::never_minus_one ? count : -1;
    ++count;
  }
  return count;
}

// The upper bound is the case's own size, so removing an item can make the rest invalid: 3 1 2 is
// allowed, 3 1 is not. Such candidates must be refused, or the shrinker would settle on input the
// problem rules out.
bool passes_valid(const TestFile& f) {
  if (f.cases.empty()) return false;
  for (const auto& c : f.cases) {
    if (c.items.empty()) return false;
    for (const auto& v : c.items)
      if (v[0] < 1 || v[0] > static_cast<long long>(c.items.size())) return false;
  }
  return true;
}

// --- pair split: the least total, exact or in wrapping 32-bit arithmetic ---------------------
long long least_total(const TestCase& c, bool wrap32) {
  // Starts with every item at its second cost, then moves the half with the smallest differences
  // to the first. Items (3,5) and (1,9) start at 14 with differences -2 and -8; moving the second
  // gives 6, which is 5 + 1.
  std::vector<long long> diff;
  long long total = 0;
  for (const auto& item : c.items) total += item[1], diff.push_back(item[0] - item[1]);
  std::sort(diff.begin(), diff.end());
  for (std::size_t k = 0; k < c.items.size() / 2; ++k) total += diff[k];
  // Reducing the exact sum once modulo 2^32 gives the same result as wrapping at each addition.
  // 3,200,000,000 becomes -1,094,967,296.
  return wrap32 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(total)) : total;
}

// A single cost still fits in 32 signed bits, whose maximum is 2,147,483,647; only sums can leave
// the range.
constexpr long long kCost = 2'000'000'000;

bool pairs_valid(const TestFile& f) {
  if (f.cases.empty()) return false;
  for (const auto& c : f.cases) {
    if (c.items.empty() || c.items.size() % 2) return false;
    for (const auto& item : c.items)
      for (long long v : item)
        if (v < -kCost || v > kCost) return false;
  }
  return true;
}

// --- tree tour: the answer, and the planted fault that measures from vertex 1 only -----------
std::vector<long long> distances(const TestCase& c, long long from) {
  // A tree is stored as its edges, hence one more vertex than items. Slot 0 stays unused, and the
  // endpoints index adj unchecked, so they must already lie in 1..n.
  const std::size_t n = c.items.size() + 1;
  std::vector<std::vector<long long>> adj(n + 1);
  for (const auto& e : c.items) adj[e[0]].push_back(e[1]), adj[e[1]].push_back(e[0]);
  // Here -1 means not reached yet, and queue starts with the single element from. The search walks
  // it by index because it grows during the loop.
  std::vector<long long> d(n + 1, -1), queue{from};
  d[from] = 0;
  for (std::size_t i = 0; i < queue.size(); ++i)
    for (long long y : adj[queue[i]])
      if (d[y] < 0) d[y] = d[queue[i]] + 1, queue.push_back(y);
  return d;
}

// A walk through all vertices uses each edge twice except those on its longest path, which it need
// not walk back. The vertex farthest from any start is an end of a longest path, so a second
// search from w measures that path.
long long tour(const TestCase& c, bool from_one_only) {
  const long long n = static_cast<long long>(c.items.size()) + 1;
  auto d = distances(c, 1);
  const long long w = std::max_element(d.begin() + 1, d.end()) - d.begin();
  if (from_one_only) return 2 * (n - 1) - d[w];
  d = distances(c, w);
  return 2 * (n - 1) - *std::max_element(d.begin() + 1, d.end());
}

// The range check must come before distances, which indexes by endpoint. A repeated edge leaves
// some vertex unreached and is refused by the count; a case without edges is the valid tree of one
// vertex.
bool tree_valid(const TestFile& f) {
  if (f.cases.empty()) return false;
  for (const auto& c : f.cases) {
    const long long n = static_cast<long long>(c.items.size()) + 1;
    for (const auto& e : c.items)
      if (e[0] < 1 || e[0] > n || e[1] < 1 || e[1] > n || e[0] == e[1]) return false;
    const auto d = distances(c, 1);
    if (std::count(d.begin() + 1, d.end(), -1) != 0) return false;  // n - 1 edges, connected
  }
  return true;
}

// Keeps a candidate that is valid and on which the faulty answer differs for some case.
template <class Answer>
std::function<bool(const std::string&)> differs(const jury::Format& format, std::function<bool(const TestFile&)> valid,
                                                Answer right, Answer wrong) {
  // The format is captured by reference and must outlive the predicate; the rest is copied. Text
  // that does not parse is refused, not treated as a failure.
  return [&format, valid, right, wrong](const std::string& text) {
    const auto f = format.parse(text);
    if (!f || !valid(*f)) return false;
    for (const auto& c : f->cases)
      if (right(c) != wrong(c)) return true;
    return false;
  };
}

std::string random_passes(std::mt19937& rng) {
  std::string s = "200\n";
  for (int t = 0; t < 200; ++t) {
    const int n = 1 + static_cast<int>(rng() % 12);
    s += std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) s += std::to_string(1 + rng() % n) + (i + 1 < n ? " " : "\n");
  }
  return s;
}

struct PassCase {
  const char* name;
  PassFault fault;
  const char* least;
};

class ShrinkPasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(ShrinkPasses, ReachesTheLeastFailingInput) {
  const auto format = jury::format_for("passes");
  const PassFault fault = GetParam().fault;
  auto answer = [](PassFault f) {
    return std::function<long long(const TestCase&)>([f](const TestCase& c) {
      std::vector<long long> a;
      for (const auto& v : c.items) a.push_back(v[0]);
      return passes(a, f);
    });
  };
  const auto keep = differs(*format, passes_valid, answer(PassFault::none), answer(fault));
  // The seed is fixed and the values come from rng() by remainder, not from a library
  // distribution, so the same input arises on every platform.
  std::mt19937 rng(5);
  const std::string input = random_passes(rng);
  ASSERT_TRUE(keep(input));
  const jury::Shrunk s = jury::shrink(*format, input, keep);
  EXPECT_EQ(s.input, GetParam().least);
  EXPECT_GT(s.steps, 0u);
  EXPECT_GE(s.tries, s.steps);
}

// A single valid item is always collectable, so missed_minus_one needs two, and 2 2 is the only
// stuck case of that size. The last argument turns each name into a test name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    PlantedFaults, ShrinkPasses,
    ::testing::Values(PassCase{"off_by_one_in_the_limit", PassFault::collects_below_limit, "1\n1\n1\n"},
                      PassCase{"missed_minus_one", PassFault::never_minus_one, "1\n2\n2 2\n"},
                      PassCase{"reversed_tie_in_the_sorted_test", PassFault::equal_counts_as_short, "1\n1\n1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shrink, OverflowOf32BitsEndsWithOneTestOfOnePair) {
  const auto format = jury::format_for("pair_split");
  // Both answers are wrapped in std::function because differs deduces one type for the two, and
  // two lambdas never share a type.
  const auto keep = differs(*format, pairs_valid, std::function<long long(const TestCase&)>([](const TestCase& c) {
                              return least_total(c, false);
                            }),
                            std::function<long long(const TestCase&)>([](const TestCase& c) { return least_total(c, true); }));
  // Random tests of up to six pairs, and in their middle one pair whose least total,
  // 3,200,000,000, leaves the 32-bit range by itself.
  std::mt19937 rng(9);
  std::string input = "31\n";
  for (int t = 0; t < 30; ++t) {
    if (t == 15) input += "1\n2000000000 1500000000\n1900000000 1200000000\n";
    const int n = 1 + static_cast<int>(rng() % 6);
    input += std::to_string(n) + "\n";
    for (int list = 0; list < 2; ++list)
      for (int i = 0; i < 2 * n; ++i)
        input += std::to_string(static_cast<long long>(rng() % 2'000'000'001)) + (i + 1 < 2 * n ? " " : "\n");
  }
  ASSERT_TRUE(keep(input));
  const jury::Shrunk s = jury::shrink(*format, input, keep);
  // Only the shape and the continued failure are checked, not the exact costs, as many single
  // pairs overflow.
  const auto f = format->parse(s.input);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->cases.size(), 1u) << s.input;
  EXPECT_EQ(f->cases[0].items.size(), 2u) << s.input;  // n = 1
  EXPECT_TRUE(keep(s.input));
}

TEST(Shrink, TreeMeasuredFromVertexOneEndsWithTheSixVertexCase) {
  const auto format = jury::format_for("tree_tour");
  const auto keep =
      differs(*format, tree_valid, std::function<long long(const TestCase&)>([](const TestCase& c) { return tour(c, false); }),
              std::function<long long(const TestCase&)>([](const TestCase& c) { return tour(c, true); }));
  // A long path with vertex 1 hanging off its middle, among other trees.
  std::string input = "3\n2\n1 2\n";
  // In this tree the longest path, 2 to 40, has 38 edges, but vertex 1 is at most 21 from any
  // other. The answers are 78 - 38 = 40 and 78 - 21 = 57; on the two small paths they agree.
  input += "40\n";
  for (int v = 2; v < 40; ++v) input += std::to_string(v) + " " + std::to_string(v + 1) + "\n";
  input += "1 20\n";
  input += "3\n1 2\n2 3\n";
  ASSERT_TRUE(keep(input));
  const jury::Shrunk s = jury::shrink(*format, input, keep);
  const auto f = format->parse(s.input);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->cases.size(), 1u) << s.input;
  EXPECT_EQ(f->cases[0].items.size(), 5u) << s.input;  // n = 6: the least tree where it shows
}

TEST(TestFormat, ReadsAndWritesTheCanonicalLayouts) {
  const auto passes_format = jury::format_for("passes");
  const std::string p = "2\n3\n3 1 2\n1\n1\n";
  ASSERT_TRUE(passes_format->parse(p));
  EXPECT_EQ(passes_format->print(*passes_format->parse(p)), p);
  EXPECT_FALSE(passes_format->parse("2\n3\n3 1\n"));  // ends inside a test
  const auto pairs = jury::format_for("pair_split");
  const std::string q = "1\n2\n3 1 4 1\n5 9 2 6\n";
  EXPECT_EQ(pairs->print(*pairs->parse(q)), q);
  TestFile odd = *pairs->parse(q);
  odd.cases[0].items.pop_back();
  EXPECT_FALSE(pairs->print(odd));  // 3 items cannot be written
  EXPECT_EQ(pairs->values(pairs->parse(q)->cases[0], "n"), std::vector<long long>{2});
  const auto trees = jury::format_for("tree_tour");
  // Tidying renumbers the vertices by rank, so 2, 5, 9 become 1, 2, 3, and keeps the order and
  // direction of the edges.
  TestCase c{{{5, 9}, {9, 2}}};
  trees->tidy(c);
  EXPECT_EQ(c.items, (std::vector<std::vector<long long>>{{2, 3}, {3, 1}}));
  EXPECT_EQ(jury::format_for("prime_guess"), nullptr);
}

}  // namespace
