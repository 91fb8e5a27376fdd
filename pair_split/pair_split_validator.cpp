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
  constexpr validate::TestCounts counts{limits::t_min,  limits::t_max,     limits::n_min,
                                        limits::n_max,  limits::sum_n_min, limits::sum_n_max};
  const auto test = [](validate::Reader& in, validate::Coverage& cov, long long n) {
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
  };
  return validate::multi_test(argc, argv, counts, "cost", test);
}
