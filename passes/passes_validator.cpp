// passes_validator: the strict validator of a pass-counting test file.
//
//   passes_validator [--coverage] < case.in
//
// The file is the test count t on its own line, then per test a line with n and a line with
// the n values separated by single spaces, every line ended by a line feed and nothing after
// the last test. Every bound of the limits header is checked, the values against the n of
// their own test and the running sum of n against sum_n_max (before the test's values are
// read, so an oversized file fails at the test that breaks the sum). Exit 42: valid; 43:
// invalid, with one line on stderr naming the test, the line, the token and the rule.
// With --coverage a valid file also prints, per bound, whether its minimum and its maximum
// were reached.
#include <string>

#include "passes_limits.h"
#include "validate.h"

int main(int argc, char** argv) {
  constexpr validate::TestCounts counts{limits::t_min,  limits::t_max,     limits::n_min,
                                        limits::n_max,  limits::sum_n_min, limits::sum_n_max};
  const auto test = [](validate::Reader& in, validate::Coverage& cov, long long n) {
    bool low = false, high = false;
    for (long long i = 1; i <= n; ++i) {
      if (i > 1) in.space();
      const long long a = in.integer("a_" + std::to_string(i), limits::a_min, n, "a_min", "the n of this test");
      low = low || a == limits::a_min;
      high = high || a == n;
    }
    in.eol();
    cov.see("a", low, high);
  };
  return validate::multi_test(argc, argv, counts, "a", test);
}
