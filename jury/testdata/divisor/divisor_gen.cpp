// The divisor problem's generators: primes (t primes, the sample's kind), random (t numbers
// from the whole range, primes and composites, the ends included).
#include <cstdio>
#include <string>

#include "divisor_limits.h"
#include "gen_random.h"

namespace {

bool prime(long long n) {
  if (n < 2) return false;
  for (long long d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: divisor_gen primes|random seed=S t=T\n");
    return gen::kUsageExit;
  }
  const std::string which = argv[1];
  gen::Args args("divisor_gen", argc, argv, 2);
  gen::Random rng(args.seed());
  const long long t = args.required("t", limits::t_min, limits::t_max);
  std::string out = std::to_string(t) + "\n";
  for (long long k = 0; k < t; ++k) {
    long long n = 0;
    if (which == "primes") {
      do n = rng.uniform(limits::n_min, limits::n_max);
      while (!prime(n));
    } else if (which == "random") {
      n = k == 0 ? limits::n_min : k == 1 ? limits::n_max : rng.uniform(limits::n_min, limits::n_max);
    } else {
      args.refuse("unknown generator '" + which + "'");
    }
    out += std::to_string(n) + "\n";
  }
  args.done();
  std::fputs(out.c_str(), stdout);
  return 0;
}
