// The batch kind of `jury new`: the sum of each test's integers, compared token by token with
// the reference's answer; the wrong program sums in 32 bits. See scaffold.h.
#include "problem/scaffold_kinds.h"

namespace jury {
namespace {

// The expected verdicts depend on the test sizes. In the small group the sums stay below
// 2147483647: at most 10 x 100 = 1000 in the first call, and one integer of at most 1000000000 in
// the second. The max call reaches 1000 x 1000000000 = 10^12, where the 32-bit program fails. Its
// t = 10 with n = 1000 also uses up sum_n exactly. Raising n_max or a_max in the small group can
// therefore break the verdict declared there. The double-brace names are no @ marks, so they stay
// in the written file.
constexpr const char* kDefinition = R"~(# @name@: a new problem made by `jury new`. Edit the statement, the limits, the input layout,
# the programs and the tests; `jury matrix --problem @name@` checks every verdict declared here.
name: @title@
package: @package@
uuid: @uuid@
type: batch
statement: |
  Each of the $t$ tests holds $n$ integers $a_1, \ldots, a_n$. Print the sum of each test's
  integers.

  ## Input

  The first line holds $t$ (${{t_min}} \le t \le {{t_max}}$). Each test is two lines: $n$
  (${{n_min}} \le n \le {{n_max}}$), then the $n$ integers separated by single spaces
  (${{a_min}} \le a_i \le {{a_max}}$). The sum of $n$ over the tests is at most ${{sum_n_max}}$.

  ## Output

  For each test, one line with the sum. It may need more than 32 bits.
# Every bound once: the validator and the generators read them from the header this makes.
limits:
  t:     {min: 1, max: 100, doc: tests in a file}
  n:     {min: 1, max: 1000, doc: integers of one test}
  a:     {min: 0, max: 1000000000, doc: each integer}
  sum_n: {min: 1, max: 10000, doc: the sum of n over a file}
# What a test file looks like: shrinking, stress and the invalid inputs read it.
input:
  count: t
  case:
    - [n]
    - {values: a, length: n}
time_limit:
  seconds: 1.0
  ac_to_time_limit: 2.0
  time_limit_to_tle: 1.5
  resolution: 1.0
  repeats: 5
memory_mib: 256
reference: @name@_sum
validator: @name@_validator
generator: @name@_gen
programs:
  @name@_sum:
    source: submissions/@name@_sum.cpp
    expected: accepted
    why: the reference, a 64-bit sum
  @name@_int_sum:
    source: submissions/@name@_int_sum.cpp
    expected: wrong_answer
    groups:
      sample: accepted
      small: accepted
    why: sums in 32 bits; the large tests' sums do not fit
tests:
  sample:
    - example seed=1
  groups:
    small:
      - random seed=1 t=100 n_max=10 a_max=100
      - random seed=4 t=1 n_max=1
    large:
      - random seed=2 t=10 n_max=1000
      - max seed=3 t=10
# Random small tests for `jury stress`.
stress:
  - random seed=0 t=5 n_max=5
)~";

// The lambda reads only the line of values, with n handed to it. A space is asked for before every
// value but the first, so a blank after the last one meets eol and is rejected. The low and high
// flags gather over the whole line and are reported once per test. The counts take both ends of t,
// n and sum_n as constants, so each needs an integer min and max in problem.yaml: jury_limits
// writes a bound that refers to another only as a comment, and this would no longer compile.
constexpr const char* kValidator = R"~(// @name@_validator: the strict validator of a @name@ test file.
//
//   @name@_validator [--coverage] < case.in
//
// t on its line, then per test n on its line and the n integers on the next, single spaces, a
// line feed after every line, nothing after the last test. Exit 42: valid; 43: invalid, with one
// line on stderr naming the test, the token and the rule. The limits come from @name@_limits.h,
// which the build makes from problem.yaml.
#include <string>

#include "@name@_limits.h"
#include "validate.h"

int main(int argc, char** argv) {
  constexpr validate::TestCounts counts{limits::t_min,  limits::t_max,     limits::n_min,
                                        limits::n_max,  limits::sum_n_min, limits::sum_n_max};
  const auto test = [](validate::Reader& in, validate::Coverage& cov, long long n) {
    bool low = false, high = false;
    for (long long i = 1; i <= n; ++i) {
      if (i > 1) in.space();
      const long long a = in.integer("a_" + std::to_string(i), limits::a_min, limits::a_max, "a_min", "a_max");
      low = low || a == limits::a_min;
      high = high || a == limits::a_max;
    }
    in.eol();
    cov.see("a", low, high);
  };
  return validate::multi_test(argc, argv, counts, "a", test);
}
)~";

// The default n_max is the smaller of sum_n_max / t and the limit: t = 100 gives 10000 / 100 =
// 100, while t = 4 gives 2500 and is held to 1000. An explicit pair is checked by its product, so
// t = 20 with n_max = 1000 is refused at 20000. In max the same rule caps t at 10000 / 1000 = 10.
// In random_tests each test draws its size and then its values; changing that order changes the
// bytes a seed gives. write_file puts a space between values and a line feed after the last, as
// the strict validator demands.
constexpr const char* kGenerator = R"~(// @name@_gen: the generators of the @name@ tests, one executable.
//
//   @name@_gen GENERATOR seed=S [key=value ...] > case.in
//   @name@_gen --list | --help
//
// Every draw comes from gen::Random (gen_random.h), so a seed gives the same bytes everywhere;
// every parameter is checked against the limits and a request outside them is refused (exit 2).
#include <cstdio>
#include <string>
#include <vector>

#include "gen_random.h"
#include "@name@_limits.h"

namespace {

using Values = std::vector<long long>;

// The statement's example.
std::vector<Values> example(gen::Args&, gen::Random&) { return {{1, 2, 3}, {1000000000}}; }

// t tests of 1..n_max integers from 0 to a_max.
std::vector<Values> random_tests(gen::Args& args, gen::Random& rng) {
  const long long t = args.integer("t", 1, limits::t_min, limits::t_max);
  const long long n_max = args.integer("n_max", limits::sum_n_max / t < limits::n_max ? limits::sum_n_max / t : limits::n_max,
                                       limits::n_min, limits::n_max);
  if (t * n_max > limits::sum_n_max) args.refuse("t x n_max is above sum_n_max");
  const long long a_max = args.integer("a_max", limits::a_max, limits::a_min, limits::a_max);
  std::vector<Values> tests;
  for (long long k = 0; k < t; ++k) {
    Values v(static_cast<std::size_t>(rng.uniform(limits::n_min, n_max)));
    for (auto& x : v) x = rng.uniform(limits::a_min, a_max);
    tests.push_back(std::move(v));
  }
  return tests;
}

// t tests of n_max integers, each a_max: the largest sums.
std::vector<Values> max(gen::Args& args, gen::Random&) {
  const long long t = args.integer("t", 1, limits::t_min, limits::sum_n_max / limits::n_max);
  return std::vector<Values>(static_cast<std::size_t>(t), Values(limits::n_max, limits::a_max));
}

constexpr gen::Generator<std::vector<Values>> kGenerators[] = {
    {"example", "", "the statement's example", example},
    {"random", "[t=1] [n_max] [a_max=a_max]", "t tests of random size and values", random_tests},
    {"max", "[t=1]", "t tests of n_max integers at a_max", max},
};

void usage(std::FILE* to) {
  std::fprintf(to, "usage: @name@_gen GENERATOR seed=S [key=value ...] > case.in\n"
                   "       @name@_gen --list    every generator with its parameters\n");
}

void write_file(const std::vector<Values>& tests) {
  std::string out = std::to_string(tests.size()) + "\n";
  for (const Values& v : tests) {
    out += std::to_string(v.size()) + "\n";
    for (std::size_t i = 0; i < v.size(); ++i) out += std::to_string(v[i]) + (i + 1 < v.size() ? " " : "\n");
  }
  std::fputs(out.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) { return gen::run(argc, argv, "@name@_gen", kGenerators, usage, write_file); }
)~";

// The largest sum under the template's limits is 1000 x 1000000000 = 10^12, far inside long long.
// A failed read returns 1 instead of printing a sum from partial input.
constexpr const char* kReference = R"~(// @name@_sum: the reference, the sum of each test's integers in 64 bits.
#include <cstdio>

int main() {
  int t = 0;
  if (std::scanf("%d", &t) != 1) return 1;
  while (t-- > 0) {
    int n = 0;
    if (std::scanf("%d", &n) != 1) return 1;
    long long sum = 0;
    for (int i = 0; i < n; ++i) {
      long long a = 0;
      if (std::scanf("%lld", &a) != 1) return 1;
      sum += a;
    }
    std::printf("%lld\n", sum);
  }
}
)~";

// The total is unsigned because overflow of a signed int is undefined, whereas this wraps the same
// way on each run and keeps the wrong verdict stable. A sum of 10^12 leaves 3567587328 after
// wrapping and is printed as -727379968.
constexpr const char* kWrong = R"~(// @name@_int_sum: a wrong program, the sum in 32 bits (wrapped explicitly, as an int total
// would wrap on a machine that allowed it).
#include <cstdint>
#include <cstdio>

int main() {
  int t = 0;
  if (std::scanf("%d", &t) != 1) return 1;
  while (t-- > 0) {
    int n = 0;
    if (std::scanf("%d", &n) != 1) return 1;
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i) {
      long long a = 0;
      if (std::scanf("%lld", &a) != 1) return 1;
      sum += static_cast<std::uint32_t>(a);
    }
    std::printf("%d\n", static_cast<std::int32_t>(sum));
  }
}
)~";

// The target names must stay those that problem.yaml gives as validator and generator, and both
// tools include the limits header named after the problem.
constexpr const char* kCMake = R"~(# @name@: the problem's limits header, validator and generators (its programs are compiled by
# the jury from the sources problem.yaml names).
ck_problem_limits(@name@)
ck_problem_tool(@name@_validator @name@_validator.cpp @name@)
ck_problem_tool(@name@_gen @name@_gen.cpp @name@)
)~";

}  // namespace

// Gives code outside this file the validator text, which is otherwise private to it. The @ marks
// are still in place, so the caller has to fill them; the view stays valid because the text is a
// string literal.
std::string_view multi_test_validator() { return kValidator; }

std::vector<SkeletonFile> batch_skeleton() {
  // Paths are relative to the new folder and carry marks too, filled with the same words as the
  // texts. The submissions paths must match the source entries in kDefinition, and the tool files
  // those in kCMake. scaffold_problem writes and reports the files in this order.
  return {
      {"problem.yaml", kDefinition},
      {"@name@_validator.cpp", kValidator},
      {"@name@_gen.cpp", kGenerator},
      {"submissions/@name@_sum.cpp", kReference},
      {"submissions/@name@_int_sum.cpp", kWrong},
      {"CMakeLists.txt", kCMake},
  };
}

}  // namespace jury
