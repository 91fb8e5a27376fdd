// The input layout a definition declares under `input:`, and a test file seen through it.
//
// read_input_layout checks the declaration against the limits (the definition loader calls
// it). Format reads a test file in the layout as the shrinker sees it: a list of cases, each
// a list of items (an array value, an edge, an item's pair of costs: the values of the case's
// lists and lines of one length, column by column) and the case's other values, and writes it
// back in the canonical text. The shrinker removes cases and items and lowers values; the
// format puts a case back into shape afterwards (the sizes follow the items, a tree's vertices
// are renumbered 1..n, values bounded by the size are lowered to it) and says which values a
// bound name refers to, for the domains of declared divergences.
// Tested by shrink_test (the four problems' layouts) and definition_test (broken layouts).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "problem/definition.h"

namespace YAML {
class Node;
}

namespace jury {

// Reports a fault of the declaration at a node: "KEY: why". It must throw.
using LayoutFault = std::function<void(const YAML::Node& at, const std::string& key, const std::string& why)>;

// The `input:` map, checked: every name a bound, every length over a size on an earlier line,
// one length for the items of a case, a tree's edge count one less than its size.
InputLayout read_input_layout(const YAML::Node& node, const std::vector<Bound>& limits, const LayoutFault& fail);

struct TestCase {
  std::vector<std::vector<long long>> items;  // each item's values, one per column
  std::vector<long long> fixed;               // the case's other values (not sizes), in file order
  bool operator==(const TestCase&) const = default;
};

struct TestFile {
  std::vector<TestCase> cases;
  bool operator==(const TestFile&) const = default;
};

class Format {
 public:
  // `def.input` must hold the layout.
  explicit Format(const Definition& def);

  // The structure of a test file in the canonical layout, or nullopt when it is not one (a
  // word where a number should be included).
  std::optional<TestFile> parse(std::string_view text) const;
  // The canonical text, or nullopt when the structure cannot be written (an item count that
  // is no k * size + c, say three items where they come in pairs).
  std::optional<std::string> print(const TestFile& file) const;
  // Brings a case back into shape after items were removed: a tree's vertices renumbered
  // 1..k in the order of their old numbers, values whose max is the size lowered to it.
  void tidy(TestCase& c) const;
  // How many items a case loses at least in one step (k of the length k * size + c: 2 for
  // pair-split items, which come in pairs); the shrinker then also tries every pair.
  std::size_t item_step() const { return step_; }
  // Whether the values of an item column may be lowered (a tree's vertices may not).
  bool lowers(std::size_t column) const { return column < columns_.size() && !columns_[column].vertex; }
  // The values of a case that a bound name refers to: the size, or the values of that bound.
  std::vector<long long> values(const TestCase& c, std::string_view bound) const;

 private:
  struct Column {
    std::string bound;
    bool vertex = false;  // an end of a tree's edge
    bool capped = false;  // its bound's max is the size
  };
  std::optional<long long> size_of(const TestCase& c) const;  // from the item count

  InputLayout layout_;
  std::string size_;  // the size the items are counted by ("" without items)
  LayoutLength length_;
  std::size_t step_ = 1;
  std::vector<Column> columns_;
  // The bounds of the fixed values, in file order: each run's names `times` over (a fixed count
  // of values is not spelt out value by value).
  struct FixedRun {
    std::vector<std::string> names;
    unsigned long long times = 1;
  };
  std::vector<FixedRun> fixed_runs_;
};

// The format of a definition that declares its input layout, or nullptr.
std::unique_ptr<Format> format_for(const Definition& def);

// The integer tokens of a file, whitespace-separated; nullopt on any other token.
std::optional<std::vector<long long>> integer_tokens(std::string_view text);

// k * size + c, or nullopt when it overflows.
std::optional<long long> eval_length(const LayoutLength& l, long long size);

}  // namespace jury
