// The shrinker on planted faults: from a large random failing file it must reach the least
// failing input each fault has, seeing the file through the layout the problem declares in
// its problem.yaml. Validity here is the problems' rules checked in process (values 1..n, a
// tree, costs within the limits), so the test needs no built program; the stress command uses
// the real validators. Also: the layouts read and write their files, and the progress meter.
#include "stress/shrink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "problem/definition.h"
#include "problem/input_layout.h"

namespace {

using jury::TestCase;
using jury::TestFile;

// The format of a problem of the repository, from its declared layout.
std::unique_ptr<jury::Format> format_of(const std::string& id) {
  return jury::format_for(jury::load_definition(std::filesystem::path(CK_SOURCE_DIR) / id / "problem.yaml"));
}

// --- pass counting: a literal simulation, and its planted faults -----------------------------
enum class PassFault { none, collects_below_limit, never_minus_one, equal_counts_as_short };

long long passes(const std::vector<long long>& a, PassFault fault) {
  const long long n = static_cast<long long>(a.size());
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
      const long long allowed = fault == PassFault::collects_below_limit ? k : k + 1;
      if (!got[i] && a[i] <= allowed) got[i] = true, ++k, any = true;
    }
    if (!any) return fault == PassFault::never_minus_one ? count : -1;
    ++count;
  }
  return count;
}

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
  std::vector<long long> diff;
  long long total = 0;
  for (const auto& item : c.items) total += item[1], diff.push_back(item[0] - item[1]);
  std::sort(diff.begin(), diff.end());
  for (std::size_t k = 0; k < c.items.size() / 2; ++k) total += diff[k];
  return wrap32 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(total)) : total;
}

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
  const std::size_t n = c.items.size() + 1;
  std::vector<std::vector<long long>> adj(n + 1);
  for (const auto& e : c.items) adj[e[0]].push_back(e[1]), adj[e[1]].push_back(e[0]);
  std::vector<long long> d(n + 1, -1), queue{from};
  d[from] = 0;
  for (std::size_t i = 0; i < queue.size(); ++i)
    for (long long y : adj[queue[i]])
      if (d[y] < 0) d[y] = d[queue[i]] + 1, queue.push_back(y);
  return d;
}

long long tour(const TestCase& c, bool from_one_only) {
  const long long n = static_cast<long long>(c.items.size()) + 1;
  auto d = distances(c, 1);
  const long long w = std::max_element(d.begin() + 1, d.end()) - d.begin();
  if (from_one_only) return 2 * (n - 1) - d[w];
  d = distances(c, w);
  return 2 * (n - 1) - *std::max_element(d.begin() + 1, d.end());
}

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
  const auto format = format_of("passes");
  const PassFault fault = GetParam().fault;
  auto answer = [](PassFault f) {
    return std::function<long long(const TestCase&)>([f](const TestCase& c) {
      std::vector<long long> a;
      for (const auto& v : c.items) a.push_back(v[0]);
      return passes(a, f);
    });
  };
  const auto keep = differs(*format, passes_valid, answer(PassFault::none), answer(fault));
  std::mt19937 rng(5);
  const std::string input = random_passes(rng);
  ASSERT_TRUE(keep(input));
  const jury::Shrunk s = jury::shrink(*format, input, keep);
  EXPECT_EQ(s.input, GetParam().least);
  EXPECT_GT(s.steps, 0u);
  EXPECT_GE(s.tries, s.steps);
}

INSTANTIATE_TEST_SUITE_P(
    PlantedFaults, ShrinkPasses,
    ::testing::Values(PassCase{"off_by_one_in_the_limit", PassFault::collects_below_limit, "1\n1\n1\n"},
                      PassCase{"missed_minus_one", PassFault::never_minus_one, "1\n2\n2 2\n"},
                      PassCase{"reversed_tie_in_the_sorted_test", PassFault::equal_counts_as_short, "1\n1\n1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shrink, OverflowOf32BitsEndsWithOneTestOfOnePair) {
  const auto format = format_of("pair_split");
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
  const auto f = format->parse(s.input);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->cases.size(), 1u) << s.input;
  EXPECT_EQ(f->cases[0].items.size(), 2u) << s.input;  // n = 1
  EXPECT_TRUE(keep(s.input));
}

TEST(Shrink, TreeMeasuredFromVertexOneEndsWithTheSixVertexCase) {
  const auto format = format_of("tree_tour");
  const auto keep =
      differs(*format, tree_valid, std::function<long long(const TestCase&)>([](const TestCase& c) { return tour(c, false); }),
              std::function<long long(const TestCase&)>([](const TestCase& c) { return tour(c, true); }));
  // A long path with vertex 1 hanging off its middle, among other trees.
  std::string input = "3\n2\n1 2\n";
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

TEST(InputLayout, ReadsAndWritesTheCanonicalLayouts) {
  const auto passes_format = format_of("passes");
  const std::string p = "2\n3\n3 1 2\n1\n1\n";
  ASSERT_TRUE(passes_format->parse(p));
  EXPECT_EQ(passes_format->print(*passes_format->parse(p)), p);
  EXPECT_FALSE(passes_format->parse("2\n3\n3 1\n"));      // ends inside a test
  EXPECT_FALSE(passes_format->parse("1\n2\n1 1\n1\n"));  // something after the last test
  EXPECT_FALSE(passes_format->parse("1\n-1\n"));           // no length -1
  EXPECT_FALSE(passes_format->parse("1\n9223372036854775807\n1\n"));  // more values than the file has
  TestCase shorter = passes_format->parse(p)->cases[0];
  shorter.items.pop_back();  // 3 1: the 3 is above the new n
  passes_format->tidy(shorter);
  EXPECT_EQ(shorter.items, (std::vector<std::vector<long long>>{{2}, {1}}));

  const auto pairs = format_of("pair_split");
  const std::string q = "1\n2\n3 1 4 1\n5 9 2 6\n";
  EXPECT_EQ(pairs->print(*pairs->parse(q)), q);
  EXPECT_EQ(pairs->parse(q)->cases[0].items[1], (std::vector<long long>{1, 9}));  // a column of the two lines
  TestFile odd = *pairs->parse(q);
  odd.cases[0].items.pop_back();
  EXPECT_FALSE(pairs->print(odd));  // 3 items cannot be written
  EXPECT_EQ(pairs->item_step(), 2u);
  EXPECT_EQ(pairs->values(pairs->parse(q)->cases[0], "n"), std::vector<long long>{2});
  EXPECT_EQ(pairs->values(pairs->parse(q)->cases[0], "cost").size(), 8u);

  const auto trees = format_of("tree_tour");
  const std::string r = "2\n1\n3\n1 2\n3 2\n";
  EXPECT_EQ(trees->print(*trees->parse(r)), r);  // n = 1 has no edge line
  TestCase c{{{5, 9}, {9, 2}}, {}};
  trees->tidy(c);
  EXPECT_EQ(c.items, (std::vector<std::vector<long long>>{{2, 3}, {3, 1}}));
  EXPECT_FALSE(trees->lowers(0));
  EXPECT_FALSE(trees->lowers(1));

  // One case per file, a value that is no size, and a word the shrinker cannot hold.
  const auto primes = format_of("prime_guess");
  ASSERT_TRUE(primes->parse("1721\n"));
  EXPECT_EQ(primes->parse("1721\n")->cases[0].fixed, std::vector<long long>{1721});
  EXPECT_EQ(primes->print(*primes->parse("1721\n")), "1721\n");
  EXPECT_EQ(primes->values(primes->parse("1721\n")->cases[0], "x"), std::vector<long long>{1721});
  EXPECT_FALSE(primes->parse("adaptive\n"));
  EXPECT_FALSE(primes->parse("2\n3\n"));
}

// A layout none of the problems has: a size beside another single value, a line of a fixed
// count of values, and lines of two values per item.
TEST(InputLayout, FixedValuesAndLinesOfSeveralValues) {
  jury::Definition d;
  const auto bound = [](std::string name, std::optional<long long> lo, std::string hi_ref) {
    jury::Bound b;
    b.name = std::move(name);
    if (lo) b.min = jury::BoundEnd{lo, ""};
    b.max = jury::BoundEnd{std::nullopt, std::move(hi_ref)};
    return b;
  };
  d.limits = {bound("n", 0, "k"), bound("k", 1, "n"), bound("w", 0, "k"), bound("a", 1, "n"), bound("b", 1, "k")};
  jury::InputLayout l;
  jury::LayoutLine sizes, weights, pairs;
  sizes.names = {"n", "k"};
  weights.kind = jury::LayoutLine::Kind::list;
  weights.names = {"w"};
  weights.length = {0, 3, "", "3"};
  pairs.kind = jury::LayoutLine::Kind::lines;
  pairs.names = {"a", "b"};
  pairs.length = {1, 0, "n", "n"};
  l.lines = {sizes, weights, pairs};
  d.input = l;
  const jury::Format f(d);
  const std::string text = "3 9\n4 5 6\n1 7\n3 8\n2 9\n";
  const auto file = f.parse(text);
  ASSERT_TRUE(file);
  const TestCase& c = file->cases.at(0);
  EXPECT_EQ(c.fixed, (std::vector<long long>{9, 4, 5, 6}));
  EXPECT_EQ(c.items, (std::vector<std::vector<long long>>{{1, 7}, {3, 8}, {2, 9}}));
  EXPECT_EQ(f.print(*file), text);
  EXPECT_EQ(f.values(c, "n"), std::vector<long long>{3});
  EXPECT_EQ(f.values(c, "w"), (std::vector<long long>{4, 5, 6}));
  EXPECT_EQ(f.values(c, "b"), (std::vector<long long>{7, 8, 9}));
  EXPECT_TRUE(f.lowers(0));
  TestCase fewer = c;
  fewer.items.erase(fewer.items.begin());  // n = 2: a = 3 is lowered to it, b (at most k) is not
  f.tidy(fewer);
  EXPECT_EQ(fewer.items, (std::vector<std::vector<long long>>{{2, 8}, {2, 9}}));
  EXPECT_EQ(f.print(TestFile{{fewer}}), "2 9\n4 5 6\n2 8\n2 9\n");
  EXPECT_FALSE(f.parse("3 9\n4 5\n"));  // the fixed count of values not there
  TestCase short_fixed = c;
  short_fixed.fixed.pop_back();
  EXPECT_FALSE(f.print(TestFile{{short_fixed}}));
  EXPECT_FALSE(f.print(TestFile{{c, c}}));  // one case per file
}

TEST(InputLayout, ADefinitionWithoutALayoutHasNoFormat) {
  jury::Definition d;
  EXPECT_EQ(jury::format_for(d), nullptr);
}

// The meter off a terminal: a line only when 10 s have passed and another tenth of the bytes
// is gone, each line with the elapsed time; on a terminal one line redrawn and cleared.
TEST(ShrinkMeter, PrintsLinesRarelyOffATerminalAndRedrawsOnOne) {
  using namespace std::chrono_literals;
  const auto t0 = jury::ShrinkMeter::Clock::time_point{};
  std::ostringstream lines;
  {
    jury::ShrinkMeter m(lines, false, 1000, t0);
    m.see({1, 1, 500}, t0 + 1s);    // half gone, but after 1 s: nothing
    m.see({40, 9, 450}, t0 + 11s);  // a line
    m.see({41, 9, 440}, t0 + 30s);  // only 1 % more gone: nothing
    m.see({90, 20, 300}, t0 + 31s);  // a line
    m.see({95, 21, 100}, t0 + 35s);  // 4 s after the last: nothing
  }
  EXPECT_EQ(lines.str(),
            "shrinking: 40 candidates tried, 9 kept, 450 of 1000 bytes left, 11.0 s\n"
            "shrinking: 90 candidates tried, 20 kept, 300 of 1000 bytes left, 31.0 s\n");
  std::ostringstream screen;
  {
    jury::ShrinkMeter m(screen, true, 100, t0);
    m.see({1, 0, 100}, t0 + 1s);
    m.see({2, 1, 90}, t0 + 1s + 50ms);  // within a tenth of a second: not redrawn
    m.see({3, 2, 80}, t0 + 2s);
  }
  EXPECT_EQ(screen.str(),
            "\rshrinking: 1 candidates tried, 0 kept, 100 of 100 bytes left, 1.0 s\033[K"
            "\rshrinking: 3 candidates tried, 2 kept, 80 of 100 bytes left, 2.0 s\033[K\r\033[K");
}

// The shrinker tells its watcher of every candidate, the last report matching the result.
TEST(Shrink, TellsTheWatcherOfEveryCandidate) {
  const auto format = format_of("passes");
  const std::string input = "3\n2\n1 2\n3\n1 1 1\n1\n1\n";
  const auto keep = [&](const std::string& text) { return text.find("1 1") != std::string::npos; };
  std::vector<jury::ShrinkProgress> seen;
  const jury::Shrunk s = jury::shrink(*format, input, keep, [&](const jury::ShrinkProgress& p) { seen.push_back(p); });
  ASSERT_EQ(seen.size(), s.tries);
  EXPECT_EQ(seen.back().steps, s.steps);
  EXPECT_EQ(seen.back().bytes, s.input.size());
  EXPECT_EQ(s.input, "1\n2\n1 1\n");
}

}  // namespace

// The result is a text `keep` said fails: a failing input written otherwise than the canonical
// text (blanks, leading zeros, no final line feed) comes back as it is when nothing smaller
// fails, not as its canonical text, which is another file that was never tried.
TEST(Shrink, ReturnsOnlyTextsThatFail) {
  const auto format = format_of("passes");
  for (const std::string input : {"1\n1\n01\n", "1\n1\n1", "1\n1\n1 \n", "1\n1\n1\n"}) {
    const auto keep = [&](const std::string& text) { return text == input; };
    const jury::Shrunk s = jury::shrink(*format, input, keep);
    EXPECT_EQ(s.input, input);
    EXPECT_EQ(s.steps, 0u);
  }
  // When the canonical text fails as well, shrinking goes on from there.
  const std::string spaced = "1\n2\n2  1\n";
  const jury::Shrunk s = jury::shrink(*format, spaced, [](const std::string& text) { return text.find('2') != std::string::npos; });
  EXPECT_EQ(s.input, "1\n2\n0 0\n");  // n = 2 keeps its digit; the values go to 0
}
