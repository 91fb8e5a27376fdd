// pair_split_validator: the strict validator of a pair-split test file.
//
//   pair_split_validator [--coverage] < case.in
//
// The file is the test count t on its own line, then per test three lines: n, the 2n
// first-kind costs a_1 .. a_2n, the 2n second-kind costs b_1 .. b_2n, the numbers of a line
// separated by single spaces, every line ended by a line feed and nothing after the last test.
// Every bound of the limits header is checked; the running sum of n against sum_n_max right
// after n is read, so an oversized file fails at the test that breaks the sum, before its
// costs. Exit 42: valid; 43: invalid, with one line on stderr naming the test, the line, the
// token and the rule. With --coverage a valid file also prints, per bound, whether its minimum
// and its maximum were reached.
#include <string>

#include "pair_split_limits.h"
#include "validate.h"

int main(int argc, char** argv) {
  const bool coverage = validate::wants_coverage(argc, argv);
  validate::Reader in = validate::Reader::from_stdin();
  validate::Coverage cov;
  for (const char* b : {"t", "n", "cost", "sum_n"}) cov.bound(b);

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
    for (const char* list : {"a_", "b_"}) {
      bool low = false, high = false;
      for (long long i = 1; i <= 2 * n; ++i) {
        if (i > 1) in.space();
        const long long c =
            in.integer(list + std::to_string(i), limits::cost_min, limits::cost_max, "cost_min", "cost_max");
        low = low || c == limits::cost_min;
        high = high || c == limits::cost_max;
      }
      in.eol();
      cov.see("cost", low, high);
    }
  }
  in.set_test(0);
  in.eof();
  if (sum < limits::sum_n_min) in.fail("the sum of n is below " + std::to_string(limits::sum_n_min) + " (sum_n_min)");
  cov.see("sum_n", sum == limits::sum_n_min, sum == limits::sum_n_max);
  if (coverage) cov.print();
  return validate::kValid;
}
