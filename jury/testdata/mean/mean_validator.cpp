// The mean problem's validator: t, then per test a line with n and a line of its n values.
#include "mean_limits.h"
#include "validate.h"

int main(int argc, char** argv) {
  auto in = validate::Reader::from_stdin();
  validate::Coverage cov;
  const long long t = in.integer("t", limits::t_min, limits::t_max);
  in.eol();
  cov.see("t", t == limits::t_min, t == limits::t_max);
  for (long long k = 1; k <= t; ++k) {
    in.set_test(k);
    const long long n = in.integer("n", limits::n_min, limits::n_max);
    in.eol();
    cov.see("n", n == limits::n_min, n == limits::n_max);
    for (long long i = 0; i < n; ++i) {
      if (i > 0) in.space();
      const long long a = in.integer("a", limits::a_min, limits::a_max);
      cov.see("a", a == limits::a_min, a == limits::a_max);
    }
    in.eol();
  }
  in.eof();
  if (validate::wants_coverage(argc, argv)) cov.print();
  return validate::kValid;
}
