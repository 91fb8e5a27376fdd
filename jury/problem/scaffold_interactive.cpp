// The interactive kind of `jury new`: guess a hidden number with "is x <= m?" questions, the
// dialogue held by the problem's own interactor; the number of questions is a bound only the
// dialogue reaches (protocol: true), which the interactor counts. The wrong program asks about
// 1, 2, 3, ... and runs out of questions for a large x. See scaffold.h.
#include "problem/scaffold_kinds.h"

namespace jury {
namespace {

// The limit of 30 questions fits n up to 10^9 because 2^29 < 10^9 <= 2^30; a larger n needs a
// larger queries. The upper bound of x is the n of the same file, so the tools take it from the
// value read or drawn, not from a constant. The doc of x is quoted since a bare comma would end
// the entry inside the braces. In large, the file with x=1 is solved by the wrong program in one
// question; x=1000000000 is what surely defeats it. scaffold_test relies on the 30 and on the 31st
// question being refused.
constexpr const char* kDefinition = R"~(# @name@: a new problem made by `jury new --kind interactive`. The program talks with the
# problem's interactor (@name@_interactor.cpp, with the helpers of common/output_check.h).
# Edit the statement, the limits, the input layout, the programs and the tests; `jury matrix
# --problem @name@` checks every verdict declared here.
name: @title@
package: @package@
uuid: @uuid@
type: interactive
statement: |
  The judge has chosen an integer $x$ with $1 \le x \le n$. Find it by asking questions of one
  kind: is $x \le m$?

  ## Interaction

  First read a line with $n$ (${{n_min}} \le n \le {{n_max}}$). Then write lines of two forms,
  each ended by a line feed, and flush the output after each:

  - `? m` with $1 \le m \le n$: the judge replies with a line holding `1` when $x \le m$ and `0`
    otherwise.
  - `! x`: the answer. Then end the program.

  At most ${{queries_max}}$ questions are allowed; the answer does not count as one. A line of
  another form, a question beyond the first ${{queries_max}}$, a wrong answer and any output
  after the answer make the verdict wrong answer: the judge then stops replying and closes your
  program's input. A program that ends without an answer is judged wrong as well.
# Every bound once: the validator, the generators and the interactor read them from the header
# this makes. queries is a bound of the dialogue alone: no test file holds it, the interactor
# counts the questions (feedback file counts.txt) and the matrix reports that count.
limits:
  n:       {min: 1, max: 1000000000, doc: the largest number the hidden one may be}
  x:       {min: 1, max: n, doc: "the hidden number, at most n"}
  queries: {max: 30, doc: questions allowed in one run, protocol: true}
# What a test file looks like (n on a line, x on the next): shrinking, stress and the invalid
# inputs read it.
input:
  case:
    - [n]
    - [x]
time_limit:
  seconds: 1.0
  ac_to_time_limit: 2.0
  time_limit_to_tle: 1.5
  resolution: 1.0
  repeats: 5
memory_mib: 256
reference: @name@_bisect
validator: @name@_validator
generator: @name@_gen
# The interactor: it reads the test file (n and x), holds the dialogue and gives the verdict.
output_validator:
  program: @name@_interactor
  source: @name@_interactor.cpp
programs:
  @name@_bisect:
    source: submissions/@name@_bisect.cpp
    expected: accepted
    why: the reference, a bisection, at most 30 questions for n up to 10^9
  @name@_one_by_one:
    source: submissions/@name@_one_by_one.cpp
    expected: wrong_answer
    groups:
      sample: accepted
      small: accepted
    why: asks about 1, 2, 3, ... in turn, x questions for x; over the limit for x above 30
tests:
  sample:
    - fixed seed=1 n=10 x=7
  groups:
    small:
      - random seed=1 n_max=30
      - fixed seed=2 n=1 x=1
      - fixed seed=3 n=30 x=30
    large:
      - random seed=4 n_min=1000
      - fixed seed=5 n=1000000000 x=1
      - fixed seed=6 n=1000000000 x=1000000000
      - fixed seed=7 n=1000000000 x=536870913
# Random small tests for `jury stress`, each judged by the interactor.
stress:
  - random seed=0 n_max=40
)~";

// The checker kind can share the batch validator, but a file here is a single n and x with no
// count of tests, so this kind has its own. n is read first because it is the upper bound for x:
// with n=10, an x of 11 breaks the rule even though it is far below n_max. Coverage likewise
// counts x as at its maximum when x == n, so the file 1, 1 reaches both ends of x. It is printed
// only after eof(), once the whole file has been read.
constexpr const char* kValidator = R"~(// @name@_validator: the strict validator of a @name@ test file.
//
//   @name@_validator [--coverage] < case.in
//
// Two lines: n, then the hidden x with 1 <= x <= n, a line feed after each, nothing else.
// Exit 42: valid; 43: invalid, with one line on stderr naming the token and the rule. The
// limits come from @name@_limits.h, which the build makes from problem.yaml.
#include "@name@_limits.h"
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
)~";

// Both generators settle n before x, since n bounds x, so a file with x above n cannot come out.
// In random_test the chosen n_min is also the lowest n_max allowed: n_min=1000 lets n_max run from
// 1000 to 10^9, which keeps lo <= hi for the draw. fixed ignores its Random, so the seed does not
// affect its n and x; it takes the parameter because the entries of kGenerators share one
// signature.
constexpr const char* kGenerator = R"~(// @name@_gen: the generators of the @name@ tests, one executable. A test file is n on a line
// and the hidden x on the next.
//
//   @name@_gen GENERATOR seed=S [key=value ...] > case.in
//   @name@_gen --list | --help
//
// Every draw comes from gen::Random (gen_random.h), so a seed gives the same bytes everywhere;
// every parameter is checked against the limits and a request outside them is refused (exit 2).
#include <cstdio>
#include <string>

#include "gen_random.h"
#include "@name@_limits.h"

namespace {

struct Test {
  long long n = 1, x = 1;
};

// n and x as given.
Test fixed(gen::Args& args, gen::Random&) {
  Test t;
  t.n = args.required("n", limits::n_min, limits::n_max);
  t.x = args.required("x", limits::x_min, t.n, "1..n");
  return t;
}

// n from n_min to n_max, x anywhere in 1..n.
Test random_test(gen::Args& args, gen::Random& rng) {
  const long long lo = args.integer("n_min", limits::n_min, limits::n_min, limits::n_max);
  const long long hi = args.integer("n_max", limits::n_max, lo, limits::n_max);
  Test t;
  t.n = rng.uniform(lo, hi);
  t.x = rng.uniform(limits::x_min, t.n);
  return t;
}

constexpr gen::Generator<Test> kGenerators[] = {
    {"fixed", "n=N x=X", "the hidden x of 1..n as given", fixed},
    {"random", "[n_min=n_min] [n_max=n_max]", "a random n, and x anywhere in 1..n", random_test},
};

void usage(std::FILE* to) {
  std::fprintf(to, "usage: @name@_gen GENERATOR seed=S [key=value ...] > case.in\n"
                   "       @name@_gen --list    every generator with its parameters\n");
}

void write_file(const Test& t) { std::printf("%lld\n%lld\n", t.n, t.x); }

}  // namespace

int main(int argc, char** argv) { return gen::run(argc, argv, "@name@_gen", kGenerators, usage, write_file); }
)~";

// The loop has no exit of its own: a run ends in accept, reject or a failed token check. The count
// is stored before each read, so it is already up to date when the output stops or a line is
// malformed. A question over the limit never returns to the top of the loop, hence the second
// ctx.count, which records 31. Only a well-formed question raises asked, and the answer does not.
// After a right answer one more read must find the end of the output before accepting. With n=10
// and x=7, the reference asks 5, 8, 7, 6, hears 0, 1, 1, 0 and is accepted after 4 queries.
constexpr const char* kInteractor = R"~(// @name@_interactor: the interactor of @name@, in the package format's output validator
// protocol:
//
//   @name@_interactor INPUT ANSWER FEEDBACK_DIR/ < the program's output > the program's input
//
// It reads n and x from the test file (two lines), writes n, then answers each question "? m" with 1 when
// x <= m and 0 otherwise, until the answer "! y". A line of another form, a question beyond the
// limit, a wrong answer or output after the answer is a wrong answer (exit 43), given as soon as
// it is read: the interactor then ends, which closes the program's input. Exit 42: accepted.
// The reason goes to FEEDBACK_DIR/judgemessage.txt, the questions asked to FEEDBACK_DIR/counts.txt
// ("queries N": the protocol bound the jury reports). The helpers of output_check.h hold the
// dialogue; the package ships it beside this file.
#include <string>

#include "@name@_limits.h"
#include "output_check.h"

namespace {

std::string questions(long long k) { return std::to_string(k) + (k == 1 ? " query" : " queries"); }

}  // namespace

int main(int argc, char** argv) {
  check::Context ctx(argc, argv);
  check::Tokens in = ctx.input();
  const long long n = in.integer("n", limits::n_min, limits::n_max);
  const long long x = in.integer("x", limits::x_min, n);
  in.end();
  check::Dialogue talk(ctx);
  talk.say(std::to_string(n));
  long long asked = 0;
  for (;;) {
    ctx.count("queries", asked);
    const auto line = talk.read_line(64);
    if (!line) ctx.reject("the output ended after " + questions(asked) + " without an answer");
    check::Tokens words = talk.tokens(*line);
    const std::string kind(words.word("\"?\" or \"!\""));
    if (kind == "?") {
      const long long m = words.integer("m", 1, n);
      words.end();
      if (++asked > limits::queries_max) {
        ctx.count("queries", asked);
        ctx.reject("query " + std::to_string(asked) + " is over the limit of " + std::to_string(limits::queries_max));
      }
      talk.say(x <= m ? "1" : "0");
    } else if (kind == "!") {
      const long long y = words.integer("the answer", 1, n);
      words.end();
      if (y != x)
        ctx.reject("the answer " + std::to_string(y) + " after " + questions(asked) + ", but x = " + std::to_string(x));
      if (talk.read_line(64)) ctx.reject("output after the answer line");
      ctx.accept("x = " + std::to_string(x) + " found after " + questions(asked));
    } else {
      words.fail("a line is \"? m\" or \"! x\"");
    }
  }
}
)~";

// Keeps lo <= x <= hi. A yes to x <= m sets hi = m, since x may be m itself; a no sets lo = m + 1.
// As the division rounds down, m stays below hi, so both branches shrink the range and the loop
// ends; rounding up could leave hi where it was forever. For n=1 no question is asked. Each
// question leaves at most half the range, rounded up. The flush is needed because stdout to a pipe
// is usually buffered: without it the question would stay here while both sides wait.
constexpr const char* kReference = R"~(// @name@_bisect: the reference, a bisection of 1..n: at most 30 questions for n up to 10^9.
#include <cstdio>

int main() {
  long long n = 0;
  if (std::scanf("%lld", &n) != 1) return 1;
  long long lo = 1, hi = n;
  while (lo < hi) {
    const long long m = lo + (hi - lo) / 2;
    std::printf("? %lld\n", m);
    std::fflush(stdout);
    int yes = 0;
    if (std::scanf("%d", &yes) != 1) return 1;
    if (yes == 1) {
      hi = m;
    } else {
      lo = m + 1;
    }
  }
  std::printf("! %lld\n", lo);
  std::fflush(stdout);
}
)~";

// The loop stops before n, since a no to n - 1 leaves only n. So x = n takes n - 1 questions:
// n=30, x=30 takes 29, and even n=31, x=31 takes 30 and passes. The smallest failing file is
// therefore n=32, x=31, which scaffold_test expects the shrinking to find. When a reply is missing
// it returns 0, while the reference returns 1; the verdict comes from the interactor's rejection
// of the question over the limit.
constexpr const char* kWrong = R"~(// @name@_one_by_one: a wrong program: it asks about 1, 2, 3, ... in turn, x questions for x,
// over the limit when x is large. When the judge stops replying it ends quietly.
#include <cstdio>

int main() {
  long long n = 0;
  if (std::scanf("%lld", &n) != 1) return 1;
  for (long long m = 1; m < n; ++m) {
    std::printf("? %lld\n", m);
    std::fflush(stdout);
    int yes = 0;
    if (std::scanf("%d", &yes) != 1) return 0;  // the judge closed the dialogue
    if (yes == 1) {
      std::printf("! %lld\n", m);
      std::fflush(stdout);
      return 0;
    }
  }
  std::printf("! %lld\n", n);
  std::fflush(stdout);
}
)~";

// As in the checker kind, the limits come first because every tool includes their header. The
// interactor is built like the other tools, under the name kDefinition gives as output_validator.
constexpr const char* kCMake = R"~(# @name@: the problem's limits header, validator, generators and interactor (its programs are
# compiled by the jury from the sources problem.yaml names).
ck_problem_limits(@name@)
ck_problem_tool(@name@_validator @name@_validator.cpp @name@)
ck_problem_tool(@name@_gen @name@_gen.cpp @name@)
ck_problem_tool(@name@_interactor @name@_interactor.cpp @name@)
)~";

}  // namespace

// Lists the seven files of the kind, with the interactor where the checker kind has its checker.
// The paths of the two submissions must equal their source entries in kDefinition, and the tool
// files those named in kCMake.
std::vector<SkeletonFile> interactive_skeleton() {
  return {
      {"problem.yaml", kDefinition},
      {"@name@_validator.cpp", kValidator},
      {"@name@_gen.cpp", kGenerator},
      {"@name@_interactor.cpp", kInteractor},
      {"submissions/@name@_bisect.cpp", kReference},
      {"submissions/@name@_one_by_one.cpp", kWrong},
      {"CMakeLists.txt", kCMake},
  };
}

}  // namespace jury
