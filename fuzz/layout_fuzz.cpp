// Fuzz target for the declared input layout and the shrinker, in process. The input is four
// bytes and a test file's text: byte 0 picks a layout (the four problems' and a few odd ones),
// bytes 1 to 3 pick the predicate that plays "still failing" while shrinking and its figures.
// For any text:
//   - Format::parse never faults; a file it reads prints back (print), and the printed text
//     reads to the same structure and prints to itself (the canonical text);
//   - values() and tidy() hold on each case read, and a tidied case still prints and reads back;
//   - shrink() with that predicate ends (within a bound of candidates that no real shrinking
//     comes near), asks about nothing but texts that parse, and returns a text that parses and
//     that the predicate holds for (or the input itself);
//   - no sanitizer report (UBSan: no signed overflow in the lengths, sizes and lowered values).
// Seeds: fuzz/corpus/layout; regressions in fuzz/regressions/layout.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "problem/definition.h"
#include "fuzz_failure.h"
#include "problem/input_layout.h"
#include "stress/shrink.h"

namespace fs = std::filesystem;

namespace {

// A definition around an odd layout: its bounds and its `input:` map, as YAML lines.
std::string odd_definition(std::string_view limits, std::string_view input) {
  return std::string("name: Odd\npackage: odd\nuuid: 00000000-0000-4000-8000-000000000000\ntype: batch\n"
                     "statement: odd\nlimits:\n") +
         std::string(limits) +
         "time_limit: {seconds: 1, ac_to_time_limit: 2, time_limit_to_tle: 1.5, resolution: 1, repeats: 5}\n"
         "memory_mib: 256\nreference: right\nvalidator: v\ngenerator: g\n"
         "programs:\n  right: {expected: accepted, why: the reference}\n"
         "tests:\n  sample: []\n  groups:\n    all: [random seed=1]\n"
         "input:\n" +
         std::string(input);
}

struct Odd {
  std::string_view limits, input;
  bool refused = false;  // the loader must refuse it
};

// Layouts none of the problems has (and one the loader must refuse).
constexpr std::array<Odd, 6> kOdd{{
    // 0: no count; a value beside the size; a fixed count of values; two values per item line.
    {"  n: {min: 0, max: 100, doc: d}\n  k: {min: 1, max: 100, doc: d}\n  w: {min: 0, max: k, doc: d}\n"
     "  a: {min: 1, max: n, doc: d}\n  b: {min: 1, max: k, doc: d}\n",
     "  case:\n    - [n, k]\n    - {values: w, length: 3}\n    - {lines: n, each: [a, b]}\n"},
    // 1: 2n + 1 lines of three values, the first capped by the size, the last of any sign.
    {"  t: {min: 1, max: 10, doc: d}\n  n: {min: 0, max: 100, doc: d}\n  m: {min: 0, max: 5, doc: d}\n"
     "  u: {min: 1, max: n, doc: d}\n  v: {min: 0, max: m, doc: d}\n"
     "  w: {min: -1000000000000000000, max: 1000000000000000000, doc: d}\n",
     "  count: t\n  case:\n    - [n, m]\n    - {lines: 2n + 1, each: [u, v, w]}\n"},
    // 2: a list and lines of one length, a single after them, and a fixed pair.
    {"  t: {min: 1, max: 10, doc: d}\n  n: {min: 1, max: 100, doc: d}\n  a: {min: 0, max: n, doc: d}\n"
     "  b: {min: 0, max: 9, doc: d}\n  q: {min: 0, max: 9, doc: d}\n  c: {min: 0, max: 9, doc: d}\n",
     "  count: t\n  case:\n    - [n]\n    - {values: a, length: n}\n    - {lines: n, each: [b]}\n    - [q]\n"
     "    - {values: c, length: 2}\n"},
    // 3: a tree whose edges carry a weight at most the size.
    {"  t: {min: 1, max: 10, doc: d}\n  n: {min: 1, max: 100, doc: d}\n  vertex: {min: 1, max: n, doc: d}\n"
     "  w: {min: 1, max: n, doc: d}\n",
     "  count: t\n  case:\n    - [n]\n    - {lines: n - 1, each: [vertex, vertex, w], graph: tree}\n"},
    // 4: the most values a fixed count may hold, far above the files here.
    {"  n: {min: 1, max: 10, doc: d}\n  w: {min: 0, max: 9, doc: d}\n",
     "  case:\n    - [n]\n    - {values: w, length: 1000000}\n"},
    // 5: a case of no values at all (only an empty list), where "99999" would be as many cases.
    {"  t: {min: 1, max: 10, doc: d}\n  z: {min: 0, max: 9, doc: d}\n",
     "  count: t\n  case:\n    - {values: z, length: 0}\n", true},
}};

struct Layouts {
  std::vector<std::unique_ptr<jury::Format>> formats;
};

const Layouts& layouts() {
  static const Layouts all = [] {
    Layouts l;
    const fs::path root(CK_ROOT_DIR);
    for (const char* id : {"passes", "tree_tour", "prime_guess", "pair_split"}) {
      l.formats.push_back(jury::format_for(jury::load_definition(root / id / "problem.yaml")));
    }
    for (std::size_t i = 0; i < kOdd.size(); ++i) {
      const std::string name = "odd layout " + std::to_string(i);
      try {
        const jury::Definition d =
            jury::load_definition_text(odd_definition(kOdd[i].limits, kOdd[i].input), root / "odd" / "problem.yaml");
        if (kOdd[i].refused) fail("the loader accepts a layout it must refuse", name);
        l.formats.push_back(jury::format_for(d));
      } catch (const jury::DefinitionError& e) {
        if (!kOdd[i].refused) fail("the loader refuses a layout", name + ": " + e.what());
      }
    }
    for (const auto& f : l.formats)
      if (!f) fail("a layout without a format");
    return l;
  }();
  return all;
}

std::uint64_t hash(std::string_view s, std::uint64_t seed) {
  std::uint64_t h = 1469598103934665603ull ^ (seed * 0x9e3779b97f4a7c15ull);
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h ^ (h >> 29);
}

// "Still failing", as the fuzzer's bytes decide: kind, a figure and a seed.
struct Predicate {
  std::uint8_t kind = 0, figure = 0, seed = 0;
  bool operator()(std::string_view text) const {
    switch (kind % 6) {
      case 0:  // no rule: a hash of the text under the figure
        return (hash(text, seed) & 0xff) < figure;
      case 1: {  // a value at least figure^2 (minus, with the seed's low bit) is there
        const auto v = jury::integer_tokens(text);
        const long long t = static_cast<long long>(figure) * figure;
        for (long long x : v.value_or(std::vector<long long>{}))
          if ((seed & 1) ? x <= -t : x >= t) return true;
        return false;
      }
      case 2: {  // at least figure % 16 values
        const auto v = jury::integer_tokens(text);
        return v && v->size() >= static_cast<std::size_t>(figure % 16);
      }
      case 3:  // a digit is there
        return text.find(static_cast<char>('0' + figure % 10)) != std::string_view::npos;
      case 4:  // anything fails: the shrinker reaches its least file
        return true;
      default:  // a hash, and at least one value of the figure's parity
        if ((hash(text, seed) & 0xff) >= figure) return false;
        for (long long x : jury::integer_tokens(text).value_or(std::vector<long long>{}))
          if ((x & 1) == (figure & 1)) return true;
        return false;
    }
  }
};

// No real shrinking of a file of a few hundred bytes tries this many candidates.
constexpr std::size_t kMostTries = 2'000'000;

void check_file(const jury::Format& format, const jury::TestFile& file, std::string_view text) {
  const auto printed = format.print(file);
  check(printed.has_value(), "a file read does not print", text);
  const auto again = format.parse(*printed);
  check(again && *again == file, "a printed file reads to another structure", *printed);
  check(format.print(*again) == printed, "the canonical text is not printed to itself", *printed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const Layouts& all = layouts();
  const jury::Format& format = *all.formats[data[0] % all.formats.size()];
  const Predicate keep_rule{data[1], data[2], data[3]};
  const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);

  const auto file = format.parse(text);
  if (!file) return 0;
  check_file(format, *file, text);
  for (const auto& c : file->cases) {
    for (const char* bound : {"n", "t", "a", "x", "cost", "vertex", "w", "k", "u", "q", "z", "nothing"}) {
      const auto values = format.values(c, bound);
      check(values.size() <= c.fixed.size() + c.items.size() * (c.items.empty() ? 0 : c.items[0].size()) + 1,
            "more values of a bound than the case holds", text);
    }
    jury::TestCase tidied = c;
    format.tidy(tidied);
    check(tidied.items.size() == c.items.size() && tidied.fixed == c.fixed, "tidy changed the case's shape", text);
    jury::TestFile one = *file;
    one.cases = {tidied};
    if (format.print(one)) check_file(format, one, text);
  }

  std::size_t asked = 0;
  const std::function<bool(const std::string&)> keep = [&](const std::string& candidate) {
    ++asked;
    check(asked <= kMostTries, "shrinking does not end", text);
    check(format.parse(candidate).has_value(), "the shrinker asked about a text that does not parse", candidate);
    return keep_rule(candidate);
  };
  if (!keep_rule(text)) return 0;  // shrinking starts from a failing input
  std::size_t watched = 0;
  const jury::ShrinkWatch watch = [&](const jury::ShrinkProgress& p) {
    ++watched;
    check(p.tries == watched && p.steps <= p.tries, "the shrinker's progress miscounts");
  };
  jury::Shrunk s;
  try {
    s = jury::shrink(format, text, keep, watch);
  } catch (const std::exception& e) {
    fail("shrink threw", e.what());
  }
  check(s.tries == asked && s.steps <= s.tries, "the shrinker's counts differ from the candidates asked");
  check(format.parse(s.input).has_value(), "shrinking returned a text that does not parse", s.input);
  check(s.input == text || keep_rule(s.input), "shrinking returned a text that does not fail", s.input);
  return 0;
}
