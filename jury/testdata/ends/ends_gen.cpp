// ends_gen: the generators of the ends tests, one executable. A test file is n on a line
// and the hidden x on the next.
//
//   ends_gen GENERATOR seed=S [key=value ...] > case.in
//   ends_gen --list | --help
//
// Every draw comes from gen::Random (gen_random.h), so a seed gives the same bytes everywhere;
// every parameter is checked against the limits and a request outside them is refused (exit 2).
#include <cstdio>
#include <string>

#include "gen_random.h"
#include "ends_limits.h"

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
  std::fprintf(to, "usage: ends_gen GENERATOR seed=S [key=value ...] > case.in\n"
                   "       ends_gen --list    every generator with its parameters\n");
}

void write_file(const Test& t) { std::printf("%lld\n%lld\n", t.n, t.x); }

}  // namespace

int main(int argc, char** argv) { return gen::run(argc, argv, "ends_gen", kGenerators, usage, write_file); }
