// ends_validator: the strict validator of a ends test file.
//
//   ends_validator [--coverage] < case.in
//
// Two lines: n, then the hidden x with 1 <= x <= n, a line feed after each, nothing else. Exit 42: valid; 43: invalid, with one line on stderr naming the token and the
// rule. The limits come from ends_limits.h, which the build makes from problem.yaml.
#include "ends_limits.h"
#include "validate.h"

int main(int argc, char** argv) {
  const bool coverage = validate::wants_coverage(argc, argv);
  validate::Reader in = validate::Reader::from_stdin();
  validate::Coverage cov;
  const long long n = in.integer("n", limits::n_min, limits::n_max, "n_min", "n_max");
  in.eol();
  const long long x = in.integer("x", limits::x_min, n, "x_min", "the n of this test");
  in.eol();
  in.eof();
  cov.see("n", n == limits::n_min, n == limits::n_max);
  cov.see("x", x == limits::x_min, x == n);
  if (coverage) cov.print();
  return validate::kValid;
}
