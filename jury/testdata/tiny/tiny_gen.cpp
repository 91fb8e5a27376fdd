// The tiny problem's generators: fixed (the sample), random (t tests of n up to n_max), max
// (two tests of n_max values, one of them all at a_max).
#include <cstdio>
#include <string>

#include "gen_random.h"
#include "tiny_limits.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tiny_gen fixed|random|max seed=S ...\n");
    return gen::kUsageExit;
  }
  const std::string which = argv[1];
  gen::Args args("tiny_gen", argc, argv, 2);
  gen::Random rng(args.seed());
  std::string out;
  const auto test = [&](long long n, bool top) {
    out += std::to_string(n) + "\n";
    for (long long i = 0; i < n; ++i)
      out += std::to_string(top ? limits::a_max : rng.uniform(limits::a_min, limits::a_max)) + (i + 1 < n ? " " : "\n");
  };
  if (which == "fixed") {
    out = "2\n3\n1 2 3\n1\n0\n";
  } else if (which == "random") {
    const long long t = args.required("t", limits::t_min, limits::t_max);
    const long long n_max = args.integer("n_max", limits::n_max - 1, limits::n_min, limits::n_max - 1);
    out = std::to_string(t) + "\n";
    for (long long i = 0; i < t; ++i) test(rng.uniform(limits::n_min, n_max), false);
  } else if (which == "max") {
    out = "2\n";
    test(limits::n_max, false);
    test(limits::n_max, true);
  } else {
    args.refuse("unknown generator '" + which + "'");
  }
  args.done();
  std::fputs(out.c_str(), stdout);
  return 0;
}
