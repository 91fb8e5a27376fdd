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
  const bool coverage = validate::wants_coverage(argc, argv);
  validate::Reader in = validate::Reader::from_stdin();
  validate::Coverage cov;
  for (const char* b : {"t", "n", "a", "sum_n"}) cov.bound(b);

  const long long t = in.integer("t", limits::t_min, limits::t_max, "t_min", "t_max");
  in.eol();
  cov.see("t", t == limits::t_min, t == limits::t_max);
  long long sum = 0;
  for (long long test = 1; test <= t; ++test) {
    in.set_test(test);
    const long long n = in.integer("n", limits::n_min, limits::n_max, "n_min", "n_max");
    if (sum + n > limits::sum_n_max)
      in.fail("the sum of n reaches " + std::to_string(sum + n) + ", above " + std::to_string(limits::sum_n_max) +
              " (sum_n_max)");
    sum += n;
    in.eol();
    cov.see("n", n == limits::n_min, n == limits::n_max);
    bool low = false, high = false;
    for (long long i = 1; i <= n; ++i) {
      if (i > 1) in.space();
      const long long a = in.integer("a_" + std::to_string(i), limits::a_min, n, "a_min", "the n of this test");
      low = low || a == limits::a_min;
      high = high || a == n;
    }
    in.eol();
    cov.see("a", low, high);
  }
  in.set_test(0);
  in.eof();
  if (sum < limits::sum_n_min) in.fail("the sum of n is below " + std::to_string(limits::sum_n_min) + " (sum_n_min)");
  cov.see("sum_n", sum == limits::sum_n_min, sum == limits::sum_n_max);
  if (coverage) cov.print();
  return validate::kValid;
}
