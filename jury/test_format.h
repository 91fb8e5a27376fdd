// A batch test file as the shrinker sees it: a list of cases, each a list of items (an array
// value, an edge, an item's pair of costs), each item a few integers, read from and written
// back to the problem's canonical layout. The shrinker removes cases and items and lowers
// values; the format puts a case back into shape afterwards (n follows the items, vertex
// numbers are renumbered 1..n) and says which values a bound name of the definition refers
// to, for the domains of declared divergences.
// Tested by shrink_test.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jury {

struct TestCase {
  std::vector<std::vector<long long>> items;
  bool operator==(const TestCase&) const = default;
};

struct TestFile {
  std::vector<TestCase> cases;
  bool operator==(const TestFile&) const = default;
};

class Format {
 public:
  virtual ~Format() = default;
  // The structure of a test file in the canonical layout, or nullopt when it is not one.
  virtual std::optional<TestFile> parse(std::string_view text) const = 0;
  // The canonical text, or nullopt when the structure cannot be written (an odd number of
  // pair-split items, say).
  virtual std::optional<std::string> print(const TestFile& file) const = 0;
  // Brings a case back into shape after items were removed (renumbers vertices).
  virtual void tidy(TestCase&) const {}
  // How many items a case loses at least in one step (2 for pair-split items, which come in
  // pairs); the shrinker then also tries every pair of items.
  virtual std::size_t item_step() const { return 1; }
  // Whether the items' values may be lowered (vertex numbers may not).
  virtual bool values_shrink() const = 0;
  // The values of a case that a bound name refers to: "n" the case's size, any other name the
  // items' values.
  virtual std::vector<long long> values(const TestCase& c, std::string_view bound) const = 0;
};

// The format of a batch problem (passes, tree_tour, pair_split), or nullptr.
std::unique_ptr<Format> format_for(std::string_view problem);

}  // namespace jury
