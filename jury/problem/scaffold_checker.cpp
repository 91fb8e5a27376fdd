// The checker kind of `jury new`: a permutation that sorts each test's values, any of them right
// (equal values in any order), judged by the problem's own output checker; the wrong program
// keeps one index per value and loses the others of a tie. See scaffold.h.
#include "problem/scaffold_kinds.h"

namespace jury {
namespace {

// Becomes problem.yaml, the text that ties the other constants together: the program, tool and
// source names here must match the paths in checker_skeleton(), and each test line names an entry
// of kGenerators with parameters it accepts. A limit such as sum_n is limits::sum_n_max in the C++
// texts and {{sum_n_max}} in the statement. The wrong program is declared accepted for sample and
// distinct, where no test holds a tie; the other groups must hold one. In ties, a_max=3 leaves
// four values, so a test of five or more integers repeats one; in large, the max line makes every
// value equal.
constexpr const char* kDefinition = R"~(# @name@: a new problem made by `jury new --kind checker`. Its answers are not unique, so an
# output checker judges them (@name@_checker.cpp, with the helpers of common/output_check.h).
# Edit the statement, the limits, the input layout, the programs and the tests; `jury matrix
# --problem @name@` checks every verdict declared here.
name: @title@
package: @package@
uuid: @uuid@
type: batch
statement: |
  Each of the $t$ tests holds $n$ integers $a_1, \ldots, a_n$. Print the indices of the values in
  sorted order: a permutation $p_1, \ldots, p_n$ of $1, \ldots, n$ with
  $a_{p_1} \le a_{p_2} \le \cdots \le a_{p_n}$. Equal values may come in any order: every such
  permutation is right.

  ## Input

  The first line holds $t$ (${{t_min}} \le t \le {{t_max}}$). Each test is two lines: $n$
  (${{n_min}} \le n \le {{n_max}}$), then the $n$ integers separated by single spaces
  (${{a_min}} \le a_i \le {{a_max}}$). The sum of $n$ over the tests is at most ${{sum_n_max}}$.

  ## Output

  For each test, one line with $p_1, \ldots, p_n$ separated by single spaces.
# Every bound once: the validator, the generators and the checker read them from the header
# this makes.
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
reference: @name@_sort
validator: @name@_validator
generator: @name@_gen
# The checker: any permutation that sorts is accepted (the reference's output, the answer file,
# is checked as well: a broken reference is a judge error, not a wrong answer).
output_validator:
  program: @name@_checker
  source: @name@_checker.cpp
programs:
  @name@_sort:
    source: submissions/@name@_sort.cpp
    expected: accepted
    why: the reference, a stable sort of the indices by value
  @name@_by_value:
    source: submissions/@name@_by_value.cpp
    expected: wrong_answer
    groups:
      sample: accepted
      distinct: accepted
    why: keeps one index per value (a map from value to index), so equal values lose all indices but one
tests:
  sample:
    - example seed=1
  groups:
    distinct:
      - random seed=1 t=100 n_max=10 distinct=1
      - random seed=2 t=10 n_max=1000 distinct=1
      - random seed=7 t=1 n_max=1
    ties:
      - random seed=3 t=100 n_max=10 a_max=3
      - equal seed=4 t=10
    large:
      - random seed=5 t=10 n_max=1000
      - max seed=6 t=10
# Random small tests for `jury stress`: few values, so ties are common.
stress:
  - random seed=0 t=5 n_max=6 a_max=4
)~";

// With no n_max given, random_tests takes the smaller of the limit and an even share of the sum:
// t=100 gives 10000 / 100 = 100, t=1 gives 1000. It tests t * n_max, the worst case, so no draw of
// sizes can pass sum_n_max. The distinct=1 check must come before the drawing: a_max=3 offers only
// four values, and the redraw loop for a fifth would never end. Sizes and values come from one rng
// in sequence, so reordering the draws changes the file a seed gives. In equal, the value is drawn
// once per test, and t stops at 10000 / 1000 = 10.
constexpr const char* kGenerator = R"~(// @name@_gen: the generators of the @name@ tests, one executable.
//
//   @name@_gen GENERATOR seed=S [key=value ...] > case.in
//   @name@_gen --list | --help
//
// Every draw comes from gen::Random (gen_random.h), so a seed gives the same bytes everywhere;
// every parameter is checked against the limits and a request outside them is refused (exit 2).
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "gen_random.h"
#include "@name@_limits.h"

namespace {

using Values = std::vector<long long>;

// The statement's example: distinct values, one answer each.
std::vector<Values> example(gen::Args&, gen::Random&) { return {{30, 10, 20}, {7}}; }

// t tests of 1..n_max integers from 0 to a_max; with distinct=1 no two of a test are equal.
std::vector<Values> random_tests(gen::Args& args, gen::Random& rng) {
  const long long t = args.integer("t", 1, limits::t_min, limits::t_max);
  const long long n_max = args.integer("n_max", limits::sum_n_max / t < limits::n_max ? limits::sum_n_max / t : limits::n_max,
                                       limits::n_min, limits::n_max);
  if (t * n_max > limits::sum_n_max) args.refuse("t x n_max is above sum_n_max");
  const long long a_max = args.integer("a_max", limits::a_max, limits::a_min, limits::a_max);
  const bool distinct = args.integer("distinct", 0, 0, 1) == 1;
  if (distinct && a_max - limits::a_min + 1 < n_max) args.refuse("distinct=1 needs a_max - a_min + 1 >= n_max");
  std::vector<Values> tests;
  for (long long k = 0; k < t; ++k) {
    Values v(static_cast<std::size_t>(rng.uniform(limits::n_min, n_max)));
    std::set<long long> used;
    for (auto& x : v) {
      do {
        x = rng.uniform(limits::a_min, a_max);
      } while (distinct && !used.insert(x).second);
    }
    tests.push_back(std::move(v));
  }
  return tests;
}

// t tests of n_max equal integers: every permutation is right.
std::vector<Values> equal(gen::Args& args, gen::Random& rng) {
  const long long t = args.integer("t", 1, limits::t_min, limits::sum_n_max / limits::n_max);
  std::vector<Values> tests;
  for (long long k = 0; k < t; ++k)
    tests.emplace_back(static_cast<std::size_t>(limits::n_max), rng.uniform(limits::a_min, limits::a_max));
  return tests;
}

// t tests of n_max integers, each a_max.
std::vector<Values> max(gen::Args& args, gen::Random&) {
  const long long t = args.integer("t", 1, limits::t_min, limits::sum_n_max / limits::n_max);
  return std::vector<Values>(static_cast<std::size_t>(t), Values(limits::n_max, limits::a_max));
}

constexpr gen::Generator<std::vector<Values>> kGenerators[] = {
    {"example", "", "the statement's example", example},
    {"random", "[t=1] [n_max] [a_max=a_max] [distinct=0]", "t tests of random size and values", random_tests},
    {"equal", "[t=1]", "t tests of n_max equal integers", equal},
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

constexpr const char* kChecker = R"~(// @name@_checker: the output checker of @name@, in the package format's output validator
// protocol:
//
//   @name@_checker INPUT ANSWER FEEDBACK_DIR/ < the program's output
//
// Per test, the n indices must be a permutation of 1..n that puts the values in order; ties in
// any order. The answer file (the reference's output) is held to the same rule: a fault there
// is the jury's (a judge error, exit 1), a fault in the output the program's (wrong answer,
// exit 43, the reason in FEEDBACK_DIR/judgemessage.txt). Exit 42: accepted. The helpers of
// output_check.h read the tokens with their range checks; the package ships it beside this file.
#include <string>
#include <vector>

#include "@name@_limits.h"
#include "output_check.h"

namespace {

// The next n tokens of `p` sort `a` (test k): each index in 1..n, none twice, values in order.
void sorts(check::Tokens& p, const std::vector<long long>& a, long long k) {
  const long long n = static_cast<long long>(a.size());
  const std::string test = "test " + std::to_string(k) + ": ";
  std::vector<bool> seen(a.size() + 1, false);
  long long last = 0;
  for (long long i = 1; i <= n; ++i) {
    const long long at = p.integer(test + "p_" + std::to_string(i), 1, n);
    if (seen[static_cast<std::size_t>(at)]) p.fail(test + "index " + std::to_string(at) + " comes twice");
    seen[static_cast<std::size_t>(at)] = true;
    if (i > 1 && a[static_cast<std::size_t>(last - 1)] > a[static_cast<std::size_t>(at - 1)])
      p.fail(test + "a_" + std::to_string(last) + " = " + std::to_string(a[static_cast<std::size_t>(last - 1)]) +
             " comes before a_" + std::to_string(at) + " = " + std::to_string(a[static_cast<std::size_t>(at - 1)]));
    last = at;
  }
}

}  // namespace

int main(int argc, char** argv) {
  check::Context ctx(argc, argv);
  check::Tokens in = ctx.input(), answer = ctx.answer(), output = ctx.output();
  const long long t = in.integer("t", limits::t_min, limits::t_max);
  for (long long k = 1; k <= t; ++k) {
    const long long n = in.integer("n", limits::n_min, limits::n_max);
    std::vector<long long> a(static_cast<std::size_t>(n));
    for (auto& v : a) v = in.integer("a_i", limits::a_min, limits::a_max);
    sorts(answer, a, k);
    sorts(output, a, k);
  }
  answer.end();
  output.end();
  ctx.accept("every test's indices put its values in order");
}
)~";

// The order vector holds indices from 0, since the comparison looks them up in a, and 1 is added
// only when printing. For 5 5 3 the sort gives 2, 0, 1 and the line is 3 1 2: stability keeps the
// two fives in input order. The checker would take 3 2 1 as well, so stability makes the answer
// file predictable but is not needed for a right verdict. A failed read returns 1, so a cut-off
// input does not end as a normal run.
constexpr const char* kReference = R"~(// @name@_sort: the reference, the indices stably sorted by value.
#include <algorithm>
#include <cstdio>
#include <vector>

int main() {
  int t = 0;
  if (std::scanf("%d", &t) != 1) return 1;
  while (t-- > 0) {
    int n = 0;
    if (std::scanf("%d", &n) != 1) return 1;
    std::vector<long long> a(n);
    for (auto& v : a)
      if (std::scanf("%lld", &v) != 1) return 1;
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return a[x] < a[y]; });
    for (int i = 0; i < n; ++i) std::printf("%d%c", order[i] + 1, i + 1 < n ? ' ' : '\n');
  }
}
)~";

// Iterating a std::map goes through its keys in ascending order, so with distinct values the map
// has n entries and the printed line is a right answer; this is why kDefinition declares the
// program accepted for some groups. With 5 5 3, index[5] is set to 1 and then overwritten with 2,
// and the output is 3 2, two indices where the checker reads three. Its verdict has to stay wrong
// for ties: scaffold_test hunts this program and expects the shrunk input to be one test of two
// integers.
constexpr const char* kWrong = R"~(// @name@_by_value: a wrong program: a map from each value to its index, read in order. With
// equal values the map keeps only the last index of each, so it prints fewer than n indices.
#include <cstdio>
#include <map>

int main() {
  int t = 0;
  if (std::scanf("%d", &t) != 1) return 1;
  while (t-- > 0) {
    int n = 0;
    if (std::scanf("%d", &n) != 1) return 1;
    std::map<long long, int> index;
    for (int i = 1; i <= n; ++i) {
      long long a = 0;
      if (std::scanf("%lld", &a) != 1) return 1;
      index[a] = i;
    }
    const char* sep = "";
    for (const auto& [value, i] : index) {
      std::printf("%s%d", sep, i);
      sep = " ";
    }
    std::printf("\n");
  }
}
)~";

// The three tools are the ones kDefinition names as validator, generator and output_validator, and
// all include the limits header, so that comes first. A renamed or added tool needs its line here,
// its name in kDefinition and its file in checker_skeleton(). The submissions have no line here.
constexpr const char* kCMake = R"~(# @name@: the problem's limits header, validator, generators and output checker (its programs
# are compiled by the jury from the sources problem.yaml names).
ck_problem_limits(@name@)
ck_problem_tool(@name@_validator @name@_validator.cpp @name@)
ck_problem_tool(@name@_gen @name@_gen.cpp @name@)
ck_problem_tool(@name@_checker @name@_checker.cpp @name@)
)~";

}  // namespace

// Pairs each path with its text and returns a new list on each call. The placeholders stand in the
// paths as well as in the texts, so both need the substitution before anything is written, and
// each submission's path must equal the source that kDefinition gives for it.
std::vector<SkeletonFile> checker_skeleton() {
  // SkeletonFile holds its text as a string_view, which owns nothing. The constants above are
  // string literals that live as long as the program, so the views stay valid after the return; a
  // text built in a local string here would leave its view dangling.
  return {
      {"problem.yaml", kDefinition},
      {"@name@_validator.cpp", multi_test_validator()},  // the batch kind's: the same file layout
      {"@name@_gen.cpp", kGenerator},
      {"@name@_checker.cpp", kChecker},
      {"submissions/@name@_sort.cpp", kReference},
      {"submissions/@name@_by_value.cpp", kWrong},
      {"CMakeLists.txt", kCMake},
  };
}

}  // namespace jury
