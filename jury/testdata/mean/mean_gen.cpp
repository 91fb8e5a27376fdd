// The mean problem's generators: example (the sample: a mean that is an integer, one with a
// half, one of thirds) and random (t tests of 1..n_max values from the whole range; the first
// test holds the largest n, the second one value).
#include <cstdio>
#include <string>

#include "gen_random.h"
#include "mean_limits.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mean_gen example|random seed=S [t=T n_max=N]\n");
    return gen::kUsageExit;
  }
  const std::string which = argv[1];
  gen::Args args("mean_gen", argc, argv, 2);
  gen::Random rng(args.seed());
  std::string out;
  if (which == "example") {
    out = "3\n1\n5\n2\n1 2\n3\n1 1 2\n";
  } else if (which == "random") {
    const long long t = args.required("t", limits::t_min, limits::t_max);
    const long long n_max = args.required("n_max", limits::n_min, limits::n_max);
    out = std::to_string(t) + "\n";
    for (long long k = 0; k < t; ++k) {
      const long long n = k == 0 ? n_max : k == 1 ? 1 : rng.uniform(limits::n_min, n_max);
      out += std::to_string(n) + "\n";
      for (long long i = 0; i < n; ++i) {
        if (i > 0) out += ' ';
        out += std::to_string(i == 0 && k == 0 ? limits::a_max : rng.uniform(limits::a_min, limits::a_max));
      }
      out += '\n';
    }
  } else {
    args.refuse("unknown generator '" + which + "'");
  }
  args.done();
  std::fputs(out.c_str(), stdout);
  return 0;
}
