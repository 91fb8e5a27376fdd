/*
 * Supplies the expected answers and the comparison for tests that run a pass-counting program. The
 * reference answer comes from simulating the passes directly on the array. The runner joins many
 * cases into one input, starts the program once and compares its output line by line. Index i ties
 * a case, its expected answer and its output line together, so their order must agree.
 */
#include "passes_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

#include "pass_arrays.h"
#include "testing.h"

namespace passes_test {

int oracle(std::span<const int> a) {
  std::vector<bool> collected(a.size(), false);
  std::size_t k = 0;
  int passes = 0;
  while (k < a.size()) {
    const std::size_t before = k;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // k grows during the walk, so a later element already sees the higher limit: {1, 2, 3} takes
      // one pass, {2, 1} takes two.
      if (!collected[i] && a[i] <= static_cast<long long>(k) + 1) {
        collected[i] = true;
        ++k;
      }
    }
    // A pass that leaves k unchanged would repeat forever.
    if (k == before) return -1;
    ++passes;
  }
  return passes;
}

std::string input_of(std::span<const Case> cases) {
  std::string s = std::to_string(cases.size()) + "\n";
  for (const Case& c : cases) pass_arrays::append_test(s, c.values);
  return s;
}

namespace {

std::string shown(const std::vector<int>& values) {
  std::string s;
  const std::size_t shown_count = std::min<std::size_t>(values.size(), 40);
  for (std::size_t i = 0; i < shown_count; ++i) {
    if (i) s += ' ';
    s += std::to_string(values[i]);
  }
  if (shown_count < values.size()) s += " ... (n = " + std::to_string(values.size()) + ")";
  return s;
}

}  // namespace

void expect_answers(std::string_view program, std::span<const Case> cases, std::span<const int> expected) {
  ASSERT_EQ(cases.size(), expected.size());
  const ck::RunResult r = ck::testing::run_program(program, input_of(cases));
  ASSERT_TRUE(r.status.success()) << program << " ended with " << r.status.describe() << "; stderr: " << r.err;
  EXPECT_EQ(r.err, "") << program;
  ASSERT_FALSE(r.timed_out) << program;
  std::istringstream lines(r.out);
  std::string line;
  std::size_t i = 0;
  for (; std::getline(lines, line); ++i) {
    // Must come before expected[i] and cases[i], which an extra output line would index past the
    // end.
    ASSERT_LT(i, cases.size()) << program << " wrote more lines than tests, e.g. \"" << line << "\"";
    EXPECT_EQ(line, std::to_string(expected[i]))
        << program << ", test " << i + 1 << " (" << cases[i].name << "): " << shown(cases[i].values);
  }
  EXPECT_EQ(i, cases.size()) << program << " wrote fewer lines than tests";
  // getline also accepts a last line without a line feed, so that is checked separately.
  EXPECT_TRUE(r.out.empty() || r.out.back() == '\n') << program << ": last line not ended by a line feed";
}

std::vector<int> oracle_answers(std::span<const Case> cases) {
  std::vector<int> expected;
  expected.reserve(cases.size());
  for (const Case& c : cases) expected.push_back(oracle(c.values));
  return expected;
}

}  // namespace passes_test
