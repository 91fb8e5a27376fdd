#include "test_format.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace jury {
namespace {

// Whitespace-separated integers; nullopt on anything else.
std::optional<std::vector<long long>> tokens(std::string_view text) {
  std::vector<long long> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\n') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + j, v);
    if (ec != std::errc{} || end != text.data() + j) return std::nullopt;
    out.push_back(v);
    i = j;
  }
  return out;
}

// A file of t cases: the count, then each case as `read_case` takes it from the tokens
// (advancing `at`); nullopt when the file is not in the layout.
template <class ReadCase>
std::optional<TestFile> read_cases(std::string_view text, ReadCase read_case) {
  const auto v = tokens(text);
  if (!v || v->empty() || (*v)[0] < 0) return std::nullopt;
  std::size_t at = 1;
  TestFile f;
  for (long long c = 0; c < (*v)[0]; ++c) {
    if (at >= v->size()) return std::nullopt;
    const long long n = (*v)[at++];
    const std::size_t left = v->size() - at;
    auto tc = read_case(*v, at, n, left);
    if (!tc) return std::nullopt;
    f.cases.push_back(std::move(*tc));
  }
  return f;
}

std::string line(const std::vector<long long>& values) {
  std::string s;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) s += ' ';
    s += std::to_string(values[i]);
  }
  return s + '\n';
}

// t, then per case n and n values on one line.
class PassesFormat final : public Format {
 public:
  std::optional<TestFile> parse(std::string_view text) const override {
    return read_cases(text, [](const std::vector<long long>& v, std::size_t& at, long long n,
                               std::size_t left) -> std::optional<TestCase> {
      if (n < 0 || static_cast<unsigned long long>(n) > left) return std::nullopt;
      TestCase tc;
      for (long long k = 0; k < n; ++k) tc.items.push_back({v[at++]});
      return tc;
    });
  }
  std::optional<std::string> print(const TestFile& f) const override {
    std::string s = std::to_string(f.cases.size()) + '\n';
    for (const auto& c : f.cases) {
      std::vector<long long> a;
      for (const auto& item : c.items) a.push_back(item.at(0));
      s += std::to_string(a.size()) + '\n' + line(a);
    }
    return s;
  }
  // Values above the new n are lowered to it, so that removing an element leaves a valid case
  // more often.
  void tidy(TestCase& c) const override {
    const auto n = static_cast<long long>(c.items.size());
    for (auto& item : c.items) item.at(0) = std::min(item.at(0), n);
  }
  bool values_shrink() const override { return true; }
  std::vector<long long> values(const TestCase& c, std::string_view bound) const override {
    if (bound == "n") return {static_cast<long long>(c.items.size())};
    std::vector<long long> out;
    for (const auto& item : c.items) out.push_back(item.at(0));
    return out;
  }
};

// t, then per case n and n - 1 lines "u v".
class TreeFormat final : public Format {
 public:
  std::optional<TestFile> parse(std::string_view text) const override {
    return read_cases(text, [](const std::vector<long long>& v, std::size_t& at, long long n,
                               std::size_t left) -> std::optional<TestCase> {
      if (n < 1 || static_cast<unsigned long long>(n - 1) > left / 2) return std::nullopt;
      TestCase tc;
      for (long long k = 0; k + 1 < n; ++k, at += 2) tc.items.push_back({v[at], v[at + 1]});
      return tc;
    });
  }
  std::optional<std::string> print(const TestFile& f) const override {
    std::string s = std::to_string(f.cases.size()) + '\n';
    for (const auto& c : f.cases) {
      s += std::to_string(c.items.size() + 1) + '\n';
      for (const auto& e : c.items) s += line(e);
    }
    return s;
  }
  // Vertices renumbered 1..k in ascending order of their old numbers, so that vertex 1 stays
  // first; a tree left with k vertices has k - 1 edges only if it is still a tree, which the
  // validator decides.
  void tidy(TestCase& c) const override {
    std::map<long long, long long> number;
    for (const auto& e : c.items)
      for (long long x : e) number.emplace(x, 0);
    long long next = 1;
    for (auto& [old, fresh] : number) fresh = next++;
    for (auto& e : c.items)
      for (long long& x : e) x = number[x];
  }
  bool values_shrink() const override { return false; }
  std::vector<long long> values(const TestCase& c, std::string_view) const override {
    return {static_cast<long long>(c.items.size() + 1)};
  }
};

// t, then per case n, a line of the 2n first-kind costs and a line of the 2n second-kind
// costs; an item holds its two costs.
class PairSplitFormat final : public Format {
 public:
  std::optional<TestFile> parse(std::string_view text) const override {
    return read_cases(text, [](const std::vector<long long>& v, std::size_t& at, long long n,
                               std::size_t left) -> std::optional<TestCase> {
      if (n < 0 || static_cast<unsigned long long>(n) > left / 4) return std::nullopt;
      const auto items = static_cast<std::size_t>(2 * n);
      TestCase tc;
      for (std::size_t k = 0; k < items; ++k) tc.items.push_back({v[at + k], v[at + items + k]});
      at += 2 * items;
      return tc;
    });
  }
  std::optional<std::string> print(const TestFile& f) const override {
    std::string s = std::to_string(f.cases.size()) + '\n';
    for (const auto& c : f.cases) {
      if (c.items.size() % 2 != 0) return std::nullopt;
      std::vector<long long> first, second;
      for (const auto& item : c.items) first.push_back(item.at(0)), second.push_back(item.at(1));
      s += std::to_string(c.items.size() / 2) + '\n' + line(first) + line(second);
    }
    return s;
  }
  std::size_t item_step() const override { return 2; }
  bool values_shrink() const override { return true; }
  std::vector<long long> values(const TestCase& c, std::string_view bound) const override {
    if (bound == "n") return {static_cast<long long>(c.items.size() / 2)};
    std::vector<long long> out;
    for (const auto& item : c.items) out.insert(out.end(), item.begin(), item.end());
    return out;
  }
};

}  // namespace

std::unique_ptr<Format> format_for(std::string_view problem) {
  if (problem == "passes") return std::make_unique<PassesFormat>();
  if (problem == "tree_tour") return std::make_unique<TreeFormat>();
  if (problem == "pair_split") return std::make_unique<PairSplitFormat>();
  return nullptr;
}

}  // namespace jury
