// prime_guess_gen: the generators of the hidden-prime tests, one executable.
//
//   prime_guess_gen GENERATOR seed=S key=value ...   one test file on stdout
//   prime_guess_gen --list                           every generator with its parameters
//   prime_guess_gen --help
//
// A test is one line: the hidden prime x, or the word "adaptive" for the judge's adversary with
// its tie-break when it is not the default one ("adaptive one", "adaptive high",
// "adaptive random S").
// Each generator is named for what its test is meant to show; the output depends only on the
// arguments. Parameters outside the limits header are refused with one line and exit status 2.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gen_random.h"
#include "prime_guess_limits.h"

namespace {

constexpr const char* kProgram = "prime_guess_gen";

// The primes of x_min..x_max, ascending, by a sieve of Eratosthenes.
const std::vector<long long>& primes() {
  static const std::vector<long long> list = [] {
    std::vector<bool> composite(static_cast<std::size_t>(limits::x_max) + 1, false);
    std::vector<long long> out;
    for (long long i = 2; i <= limits::x_max; ++i) {
      if (composite[i]) continue;
      if (i >= limits::x_min) out.push_back(i);
      for (long long j = i * i; j <= limits::x_max; j += i) composite[j] = true;
    }
    return out;
  }();
  return list;
}

bool is_prime(long long v) {
  const auto& p = primes();
  return std::binary_search(p.begin(), p.end(), v);
}

// x = 1721, the prime of the sample dialogue.
std::string example(gen::Args&, gen::Random&) { return "1721"; }

std::string fixed(gen::Args& args, gen::Random&) {
  const long long x = args.required("x", limits::x_min, limits::x_max, "the problem's x_min..x_max");
  if (!is_prime(x)) args.refuse("x=" + std::to_string(x) + " is not a prime");
  return std::to_string(x);
}

// A prime drawn uniformly from those in lo..hi (the whole range by default).
std::string random_prime(gen::Args& args, gen::Random& rng) {
  const long long lo = args.integer("lo", limits::x_min, limits::x_min, limits::x_max, "the problem's x_min..x_max");
  const long long hi = args.integer("hi", limits::x_max, lo, limits::x_max, "lo..the problem's x_max");
  const auto& p = primes();
  const auto first = std::lower_bound(p.begin(), p.end(), lo);
  const auto last = std::upper_bound(p.begin(), p.end(), hi);
  if (first == last) args.refuse("no prime lies in " + std::to_string(lo) + ".." + std::to_string(hi));
  return std::to_string(first[static_cast<std::ptrdiff_t>(rng.below(static_cast<std::uint64_t>(last - first)))]);
}

// The k-th prime of the range (k from 1): the small cases, 2, 3, 5, 7, 11, 13, 17, 19, ...
std::string small_primes(gen::Args& args, gen::Random&) {
  const long long k = args.required("which", 1, 100, "1..100, the k-th prime");
  if (k > static_cast<long long>(primes().size())) args.refuse("the range holds fewer primes");
  return std::to_string(primes()[static_cast<std::size_t>(k - 1)]);
}

// The hidden prime that costs a named program the most queries: prime_guess_crt_thousand 1,118
// for 1999, prime_guess_buckets 694 for 997727, prime_guess_sieve 613 for 997, prime_guess_scan
// 78,497 for 999983 (the last odd prime; every prime of the range costs its rank).
std::string worst_queries(gen::Args& args, gen::Random&) {
  const std::string program = args.word("program", "", {"crt_thousand", "buckets", "sieve", "scan"});
  const long long x = program == "crt_thousand" ? 1999 : program == "buckets" ? 997727 : program == "sieve" ? 997 : 999983;
  if (x < limits::x_min || x > limits::x_max) args.refuse(std::to_string(x) + " lies outside x_min..x_max");
  return std::to_string(x);
}

// The adversary with the tie-break tie=: zero (the default: a tie answers 0) writes the word
// alone, one and high their word after it, random a seed for its coins drawn from seed=, so
// each seed is another adversary.
std::string adaptive(gen::Args& args, gen::Random& rng) {
  const std::string tie = args.word("tie", "zero", {"zero", "one", "high", "random"});
  if (tie == "zero") return "adaptive";
  if (tie == "random") return "adaptive random " + std::to_string(rng.bits());
  return "adaptive " + tie;
}

constexpr gen::Generator<std::string> kGenerators[] = {
    {"example", "", "x = 1721, the prime of the sample dialogue", example},
    {"fixed", "x", "the prime x", fixed},
    {"random_prime", "lo hi", "a prime drawn uniformly from lo..hi (default the whole range)", random_prime},
    {"small_primes", "which=K", "the K-th prime: 2, 3, 5, 7, 11, 13, 17, 19, ...", small_primes},
    {"worst_queries", "program=crt_thousand|buckets|sieve|scan", "the prime that costs that program the most queries",
     worst_queries},
    {"adaptive", "tie=zero|one|high|random",
     "the judge's adversary instead of a fixed prime, with that tie-break (random: coins from the seed)", adaptive},
};

// The test file: the generator's one line and its line feed.
void write_line(const std::string& line) {
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: %s GENERATOR seed=S [key=value ...]   write one hidden-prime test file to stdout\n"
               "       %s --list                             the generators and their parameters\n"
               "Parameters outside the problem's limits are refused with exit status 2.\n",
               kProgram, kProgram);
}

}  // namespace

int main(int argc, char** argv) { return gen::run(argc, argv, kProgram, kGenerators, usage, write_line); }
