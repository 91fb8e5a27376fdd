// The generators of jury mutate's test problem: fixed (the sample), random (t tests of n from
// n_min to n_max; top=1 lets a value reach its n, top=0 keeps every value below it).
#include <cstdio>
#include <string>

#include "gen_random.h"
#include "mutant_limits.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mutant_gen fixed|random seed=S ...\n");
    return gen::kUsageExit;
  }
  const std::string which = argv[1];
  gen::Args args("mutant_gen", argc, argv, 2);
  gen::Random rng(args.seed());
  std::string out;
  if (which == "fixed") {
    out = "2\n3\n1 2 1\n4\n3 1 2 2\n";
  } else if (which == "random") {
    const long long t = args.required("t", limits::t_min, limits::t_max);
    const long long top = args.integer("top", 1, 0, 1);
    const long long n_min = args.integer("n_min", limits::n_min, top == 0 ? 2 : limits::n_min, limits::n_max,
                                         "2..n_max with top=0, else n_min..n_max");
    const long long n_max = args.integer("n_max", limits::n_max, n_min, limits::n_max, "n_min..n_max");
    out = std::to_string(t) + "\n";
    for (long long k = 0; k < t; ++k) {
      const long long n = rng.uniform(n_min, n_max);
      out += std::to_string(n) + "\n";
      for (long long i = 0; i < n; ++i)
        out += std::to_string(rng.uniform(limits::a_min, top == 1 ? n : n - 1)) + (i + 1 < n ? " " : "\n");
    }
  } else {
    args.refuse("unknown generator '" + which + "'");
  }
  args.done();
  std::fputs(out.c_str(), stdout);
  return 0;
}
