// Keeping a test, the text edits: the entry added as the last item of its group's list in
// problem.yaml with comments and layout left as they were, the refusals where the list cannot
// be found or is written inline, and the pinned hash placed after the group's other tests.
#include <gtest/gtest.h>

#include <string>

#include "stress/keep.h"

namespace {

using jury::add_pin;
using jury::add_to_group;
using jury::fixed_test_entry;

const std::string kYaml = R"(name: X
tests:
  sample:
    - example seed=1
  groups:
    # the small ones
    small:
      - random seed=1 t=3   # three tests
      - {file: tests/small_kept_01.in,
         why: "kept before"}

      # the next group is big
    big:
    - max seed=3
stress:
  - random seed=0
)";

TEST(Keep, TheEntryGoesLastInItsGroupAndNothingElseMoves) {
  struct Case {
    std::string group;
    std::string after;      // the line the entry follows
    std::string indent;     // of the new item
    std::size_t position;   // its place in the list
  };
  const Case cases[] = {
      {"small", "         why: \"kept before\"}\n", "      ", 3},
      {"big", "    - max seed=3\n", "    ", 2},  // a list at its key's own indent
  };
  for (const Case& c : cases) {
    std::size_t position = 0;
    const std::string out = add_to_group(kYaml, c.group, "{file: tests/x.in, why: \"w\"}", &position);
    const std::string line = c.indent + "- {file: tests/x.in, why: \"w\"}\n";
    std::string expected = kYaml;
    expected.insert(expected.find(c.after) + c.after.size(), line);
    EXPECT_EQ(out, expected) << c.group;
    EXPECT_EQ(position, c.position) << c.group;
  }
}

TEST(Keep, AGroupThatCannotTakeALineIsRefused) {
  const struct {
    std::string yaml, group, message;
  } cases[] = {
      {kYaml, "medium", "no group 'medium'"},
      {"tests:\n  groups:\n    small: [random seed=1, random seed=2]\n", "small", "written on its key's line"},
      {"name: X\n", "small", "no tests: key"},
      {"tests:\n  sample:\n    - a seed=1\n", "small", "no tests.groups"},
      // `small` under stress is not a group of tests.
      {"tests:\n  groups:\n    big:\n      - a seed=1\nstress:\n  small:\n    - b seed=1\n", "small", "no group 'small'"},
  };
  for (const auto& c : cases) {
    try {
      add_to_group(c.yaml, c.group, "{file: f}", nullptr);
      ADD_FAILURE() << "accepted: " << c.yaml;
    } catch (const jury::KeepUsage& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Keep, EntriesQuoteTheirWhyAndNameWhatTheyCatch) {
  EXPECT_EQ(fixed_test_entry("tests/a.in", "a \"b\" c\\d", {}), R"({file: tests/a.in, why: "a \"b\" c\\d"})");
  EXPECT_EQ(fixed_test_entry("tests/a.in", "why: x, y", {"p", "q"}), R"({file: tests/a.in, why: "why: x, y", catches: [p, q]})");
}

TEST(Keep, ThePinFollowsItsGroupsOtherTests) {
  const std::string pins = "h1  sample/01-a.in\nh2  secret/small/01-r.in\nh3  secret/small/02-r.in\nh4  secret/big/01-m.in\n";
  EXPECT_EQ(add_pin(pins, "small", "h5  secret/small/03-k.in"),
            "h1  sample/01-a.in\nh2  secret/small/01-r.in\nh3  secret/small/02-r.in\nh5  secret/small/03-k.in\n"
            "h4  secret/big/01-m.in\n");
  // A group with no pinned test yet: at the end.
  EXPECT_EQ(add_pin(pins, "new", "h6  secret/new/01-k.in"), pins + "h6  secret/new/01-k.in\n");
  // secret/small_two/ is not secret/small/.
  EXPECT_EQ(add_pin("h1  secret/small_two/01-a.in\n", "small", "h2  secret/small/01-k.in"),
            "h1  secret/small_two/01-a.in\nh2  secret/small/01-k.in\n");
}

}  // namespace
