// The validator of jury mutate's test problem: t, then per test n and its n values, each from
// a_min to the n of its test.
#include "mutant_limits.h"
#include "validate.h"

int main(int argc, char** argv) {
  auto in = validate::Reader::from_stdin();
  validate::Coverage cov;
  const long long t = in.integer("t", limits::t_min, limits::t_max);
  in.eol();
  cov.see("t", t == limits::t_min, t == limits::t_max);
  long long sum = 0;
  for (long long k = 1; k <= t; ++k) {
    in.set_test(k);
    const long long n = in.integer("n", limits::n_min, limits::n_max);
    in.eol();
    cov.see("n", n == limits::n_min, n == limits::n_max);
    sum += n;
    if (sum > limits::sum_n_max) in.fail("the sum of n is above sum_n_max");
    for (long long i = 0; i < n; ++i) {
      if (i > 0) in.space();
      const long long a = in.integer("a", limits::a_min, n);
      cov.see("a", a == limits::a_min, a == n);
    }
    in.eol();
  }
  in.eof();
  cov.see("sum_n", false, sum == limits::sum_n_max);
  if (validate::wants_coverage(argc, argv)) cov.print();
  return validate::kValid;
}
