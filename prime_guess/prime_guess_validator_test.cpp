// The hidden-prime validator and generators, through the built executables: a table of invalid
// files with the part of the message that must name the rule, every number of two stretches
// of the range judged against a plain sieve, seeded mutations of generated files, every
// generator call of the definition valid and together reaching both ends of the range, the
// generators' intents checked by playing their primes against prime_judge, and the requests
// the generators must refuse.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "prime_guess_limits.h"
#include "testing.h"
#include "validator_testing.h"

namespace {

using ck::testing::bin;
using ck::testing::words;

const ck::testing::ProblemTools tools{"prime_guess", "prime_guess_validator", "prime_guess_gen"};

// A plain sieve over the whole range, independent of the validator's trial division.
const std::vector<bool>& sieve() {
  static const std::vector<bool> prime = [] {
    std::vector<bool> p(static_cast<std::size_t>(limits::x_max) + 2, true);
    p[0] = p[1] = false;
    for (std::size_t i = 2; i * i < p.size(); ++i)
      if (p[i])
        for (std::size_t j = i * i; j < p.size(); j += i) p[j] = false;
    return p;
  }();
  return prime;
}

// The valid files, by their plain description: "adaptive" alone, "adaptive one", "adaptive
// high" or "adaptive random S" (S a decimal below 2^64 without leading zeros), or the decimal
// digits of a prime of the range without a leading zero, and one line feed.
bool plain_check(const std::string& text) {
  if (text == "adaptive\n" || text == "adaptive one\n" || text == "adaptive high\n") return true;
  if (const std::string head = "adaptive random "; text.starts_with(head) && text.back() == '\n') {
    const std::string seed = text.substr(head.size(), text.size() - head.size() - 1);
    const bool digits = !seed.empty() && std::all_of(seed.begin(), seed.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits && (seed == "0" || seed[0] != '0') &&
           (seed.size() < 20 || (seed.size() == 20 && seed <= "18446744073709551615"));
  }
  if (text.size() < 2 || text.size() > 8 || text.back() != '\n' || text[0] == '0') return false;
  const std::string digits = text.substr(0, text.size() - 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const long long x = std::stoll(digits);
  return x >= limits::x_min && x <= limits::x_max && sieve()[static_cast<std::size_t>(x)];
}

// One judged run: the judge's JSON verdict.
nlohmann::json judge(const std::string& test, std::string_view program, long long queries) {
  std::vector<std::string> argv = {bin("prime_judge")};
  const std::vector<std::string> w = words(test);
  const std::string x = w.at(0);
  if (x == "adaptive") {
    argv.emplace_back("--adaptive");
    if (w.size() >= 2) argv.insert(argv.end(), {"--tie-break", w[1]});
    if (w.size() >= 3) argv.insert(argv.end(), {"--tie-seed", w[2]});
  } else {
    argv.emplace_back("--x");
    argv.push_back(x);
  }
  argv.insert(argv.end(), {"--queries", std::to_string(queries), "--json", "--"});
  argv.push_back(bin(program));
  const auto r = ck::run(argv, "");
  const auto json = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_FALSE(json.is_discarded()) << program << " on " << x << ": " << r.out << r.err;
  return json;
}

TEST(PrimeGuessValidator, RejectsEachBrokenRuleWithItsMessage) {
  const std::vector<ck::testing::Invalid> cases = {
      {"empty file", "", "line 1, token 1: the input ends where x should be"},
      {"an empty line", "\n", "line 1, token 1: expected x, found a blank"},
      {"junk", "prime\n", "line 1, token 1 \"prime\": x is neither a number nor the word adaptive"},
      {"the word misspelt", "adaptiv\n", "x is neither a number nor the word adaptive"},
      {"the word capitalised", "Adaptive\n", "x is neither a number nor the word adaptive"},
      {"a number with a suffix", "17x\n", "line 1, token 1 \"17x\": x is not a canonical 64-bit integer"},
      {"composite", "4\n", "line 1, token 1 \"4\": x = 4 is not a prime"},
      {"a prime's square", "994009\n", "x = 994009 is not a prime"},
      {"the upper bound, not a prime", "1000000\n", "x = 1000000 is not a prime"},
      {"below the range", "1\n", "x = 1 is below 2 (x_min)"},
      {"zero", "0\n", "x = 0 is below 2 (x_min)"},
      {"negative", "-7\n", "x = -7 is below 2 (x_min)"},
      {"a prime above the range", "1000003\n", "x = 1000003 is above 1000000 (x_max)"},
      {"beyond 64 bits", "99999999999999999999\n", "x is not a canonical 64-bit integer"},
      {"leading zero", "07\n", "line 1, token 1 \"07\": x is not a canonical"},
      {"plus sign", "+7\n", "x is neither a number nor the word adaptive"},
      {"minus zero", "-0\n", "x is not a canonical"},
      {"two numbers", "7 11\n", "line 1, token 1 \" \": expected a line feed here"},
      {"a number and the word", "7 adaptive\n", "expected a line feed here"},
      {"trailing blank", "adaptive \n", "line 1, token 2: expected the tie-break, found a blank"},
      {"the default tie-break written out", "adaptive zero\n", "token 2 \"zero\": the tie-break is one, high or random"},
      {"an unknown tie-break", "adaptive low\n", "token 2 \"low\": the tie-break is one, high or random"},
      {"a tie-break capitalised", "adaptive One\n", "the tie-break is one, high or random"},
      {"two blanks before the tie-break", "adaptive  one\n", "expected the tie-break, found a blank"},
      {"a tie-break after a number", "7 one\n", "line 1, token 1 \" \": expected a line feed here"},
      {"a seed for a tie-break without coins", "adaptive one 5\n", "token 2 \" \": expected a line feed here"},
      {"random without a seed", "adaptive random\n", "token 2 \"\\x0a\": expected one space here"},
      {"random with an empty seed", "adaptive random \n", "token 3: expected the seed, found a blank"},
      {"a seed with a leading zero", "adaptive random 07\n", "token 3 \"07\": the seed is not a decimal"},
      {"a negative seed", "adaptive random -1\n", "the seed is not a decimal from 0 to 18446744073709551615"},
      {"a seed of 2^64", "adaptive random 18446744073709551616\n", "the seed is not a decimal"},
      {"a seed of 21 digits", "adaptive random 100000000000000000000\n", "the seed is not a decimal"},
      {"two seeds", "adaptive random 5 6\n", "token 3 \" \": expected a line feed here"},
      {"a blank after the seed", "adaptive random 5 \n", "expected a line feed here"},
      {"leading blank", " 7\n", "expected x, found a blank"},
      {"carriage return", "7\r\n", "unexpected byte in x"},
      {"missing final line feed", "7", "line 1, token 1: the input ends where a line feed should be"},
      {"missing final line feed after the word", "adaptive", "the input ends where a line feed should be"},
      {"a second line", "7\n11\n", "line 2: unexpected bytes after the last test"},
      {"an empty line at the end", "adaptive\n\n", "line 2: unexpected bytes after the last test"},
  };
  ck::testing::expect_rejected(tools, cases);
}

TEST(PrimeGuessValidator, AcceptsExactlyThePrimesAndReportsTheEndsReached) {
  // Every number of the range's two ends (and just outside): valid exactly when a prime.
  for (long long x = 0; x <= 400; ++x) {
    const auto r = tools.validate(std::to_string(x) + "\n");
    const bool prime = x >= limits::x_min && sieve()[static_cast<std::size_t>(x)];
    EXPECT_EQ(r.status.code, prime ? 42 : 43) << x << ": " << r.err;
  }
  for (long long x = limits::x_max - 200; x <= limits::x_max + 20; ++x) {
    const auto r = tools.validate(std::to_string(x) + "\n");
    const bool prime = x <= limits::x_max && sieve()[static_cast<std::size_t>(x)];
    EXPECT_EQ(r.status.code, prime ? 42 : 43) << x << ": " << r.err;
  }
  // Coverage: 2 is the smallest prime of the range, 999983 the largest; the adversary neither.
  const std::vector<std::pair<std::string, std::string>> cov = {
      {"2\n", "x 1 0\n"}, {"3\n", "x 0 0\n"}, {"999983\n", "x 0 1\n"}, {"999979\n", "x 0 0\n"}, {"adaptive\n", "x 0 0\n"},
      {"adaptive high\n", "x 0 0\n"}, {"adaptive random 0\n", "x 0 0\n"}, {"adaptive random 18446744073709551615\n", "x 0 0\n"}};
  for (const auto& [input, lines] : cov) {
    const auto r = tools.validate(input, true);
    EXPECT_EQ(r.status.code, 42) << input << r.err;
    EXPECT_EQ(r.out, lines) << input;
    EXPECT_EQ(tools.validate(input).out, "") << input;
  }
}

// Mutations of generated files: a byte changed, removed, inserted or doubled, a line doubled,
// the line feed dropped. Some keep the file valid (17 -> 13, or a digit dropped from a prime
// that leaves a prime): the verdict must match the plain description.
TEST(PrimeGuessValidator, JudgesMutatedGeneratedFilesLikeThePlainCheck) {
  std::vector<std::string> bases;
  for (const auto& call : tools.definition_calls()) bases.push_back(tools.generated(call));
  std::mt19937_64 rng(2026);
  auto below = [&](std::size_t k) { return static_cast<std::size_t>(rng() % k); };
  const std::string alphabet = "0123456789 \n-+adptive\t\r";
  for (int round = 0; round < 400; ++round) {
    std::string s = bases[below(bases.size())];
    const std::size_t i = below(s.size());
    std::string what;
    switch (below(6)) {
      case 0: {
        const char was = s[i];
        do s[i] = rng() & 1 ? alphabet[below(alphabet.size())] : static_cast<char>(below(256));
        while (s[i] == was);
        what = "byte changed";
        break;
      }
      case 1:
        s.erase(i, 1), what = "byte removed";
        break;
      case 2:
        s.insert(i, 1, alphabet[below(alphabet.size())]), what = "byte inserted";
        break;
      case 3:
        s.insert(i, 1, s[i]), what = "byte doubled";
        break;
      case 4:
        s += s, what = "line doubled";
        break;
      default:
        s.pop_back(), what = "line feed dropped";
        break;
    }
    const auto r = tools.validate(s);
    EXPECT_EQ(r.status.code, plain_check(s) ? 42 : 43) << what << " in round " << round << ": \"" << s << "\" " << r.err;
  }
}

TEST(PrimeGuessGenerators, EveryCallOfTheDefinitionIsValidAndTheyReachBothEnds) {
  ck::testing::expect_calls_valid_reaching(tools, {"x"});
}

TEST(PrimeGuessGenerators, MakeTheTestsTheirNamesPromise) {
  EXPECT_EQ(tools.generated("example seed=1"), "1721\n");
  EXPECT_EQ(tools.generated("adaptive seed=9"), "adaptive\n");
  EXPECT_EQ(tools.generated("adaptive seed=9 tie=zero"), "adaptive\n");
  EXPECT_EQ(tools.generated("adaptive seed=9 tie=one"), "adaptive one\n");
  EXPECT_EQ(tools.generated("adaptive seed=9 tie=high"), "adaptive high\n");
  // random: the coins' seed comes from seed=, another for another seed, the same for the same.
  const std::string coins = tools.generated("adaptive seed=9 tie=random");
  EXPECT_TRUE(coins.starts_with("adaptive random ")) << coins;
  EXPECT_EQ(tools.validate(coins).status.code, 42) << coins;
  EXPECT_EQ(coins, tools.generated("adaptive seed=9 tie=random"));
  EXPECT_NE(coins, tools.generated("adaptive seed=10 tie=random"));
  EXPECT_EQ(tools.generated("fixed seed=1 x=999983"), "999983\n");
  const std::vector<std::string> small = {"2", "3", "5", "7", "11", "13", "17", "19"};
  for (std::size_t k = 1; k <= small.size(); ++k)
    EXPECT_EQ(tools.generated("small_primes seed=1 which=" + std::to_string(k)), small[k - 1] + "\n");
  // random_prime: a prime of lo..hi, the same for the same seed, spread over the seeds.
  std::set<std::string> drawn;
  for (int seed = 1; seed <= 20; ++seed) {
    const std::string x = tools.generated("random_prime seed=" + std::to_string(seed));
    EXPECT_EQ(tools.validate(x).status.code, 42) << x;
    EXPECT_EQ(x, tools.generated("random_prime seed=" + std::to_string(seed)));
    drawn.insert(x);
    const long long in = std::stoll(tools.generated("random_prime seed=" + std::to_string(seed) + " lo=100 hi=130"));
    EXPECT_TRUE(in >= 100 && in <= 130 && sieve()[static_cast<std::size_t>(in)]) << in;
  }
  EXPECT_GT(drawn.size(), 15u);
  EXPECT_EQ(tools.generated("random_prime seed=3 lo=24 hi=29"), "29\n");
  // worst_queries: the named program's query count on its prime, judged without a limit.
  const std::vector<std::pair<std::string, long long>> worst = {
      {"crt_thousand", 1118}, {"buckets", 694}, {"sieve", 613}, {"scan", 78497}};
  for (const auto& [program, queries] : worst) {
    const std::string test = tools.generated("worst_queries seed=1 program=" + program);
    const auto verdict = judge(test, "prime_guess_" + program, 0);
    EXPECT_EQ(verdict.value("verdict", ""), "accepted") << program << ": " << verdict.dump();
    EXPECT_EQ(verdict.value("queries", 0LL), queries) << program;
  }
}

// The divergences the definition counts on, under its query limit: x = 2 fools three programs,
// crt_thousand's costliest prime goes over the limit, the reference and the two residue-class
// programs are right on all of them and against the adversary.
TEST(PrimeGuessGenerators, TheirTestsShowTheDeclaredVerdictsUnderTheQueryLimit) {
  const std::string two = tools.generated("small_primes seed=1 which=1");
  EXPECT_EQ(judge(two, "prime_guess_crt_thousand", limits::queries_max).value("answer", 0LL), 5);
  EXPECT_EQ(judge(two, "prime_guess_bits", limits::queries_max).value("answer", 0LL), 1048575);
  EXPECT_NE(judge(two, "prime_guess_scan", limits::queries_max).value("verdict", ""), "accepted");
  const auto over = judge(tools.generated("worst_queries seed=1 program=crt_thousand"), "prime_guess_crt_thousand",
                          limits::queries_max);
  EXPECT_EQ(over.value("verdict", ""), "query limit exceeded") << over.dump();
  for (const std::string call : {"small_primes seed=1 which=1", "worst_queries seed=1 program=crt_thousand",
                                 "worst_queries seed=1 program=buckets", "worst_queries seed=1 program=sieve",
                                 "worst_queries seed=1 program=scan", "adaptive seed=1"})
    for (const std::string program : {"prime_guess_crt", "prime_guess_buckets", "prime_guess_sieve"}) {
      const auto v = judge(tools.generated(call), program, limits::queries_max);
      EXPECT_EQ(v.value("verdict", ""), "accepted") << program << " on " << call << ": " << v.dump();
    }
}

TEST(PrimeGuessGenerators, RefuseRequestsOutsideTheLimits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fixed seed=1 x=4", "x=4 is not a prime"},
      {"fixed seed=1 x=1", "x=1 is outside 2..1000000"},
      {"fixed seed=1 x=1000003", "x=1000003 is outside 2..1000000"},
      {"fixed seed=1", "x=... is needed"},
      {"small_primes seed=1 which=0", "which=0 is outside 1..100"},
      {"small_primes seed=1", "which=... is needed"},
      {"worst_queries seed=1 program=crt", "program=crt is not one of crt_thousand|buckets|sieve|scan"},
      {"worst_queries seed=1", "program=... is needed"},
      {"random_prime seed=1 lo=24 hi=28", "no prime lies in 24..28"},
      {"random_prime seed=1 lo=50 hi=40", "hi=40 is outside 50.."},
      {"random_prime seed=1 hi=1000001", "is outside"},
      {"adaptive seed=1 x=7", "unknown parameter 'x'"},
      {"adaptive seed=1 tie=low", "tie=low is not one of zero|one|high|random"},
      {"example", "seed=S is needed"},
      {"example seed=x", "seed=x is not a 64-bit unsigned integer"},
      {"nosuch seed=1", "unknown generator 'nosuch'"},
      {"", "usage: prime_guess_gen"},
  };
  ck::testing::expect_refused(tools, cases, "usage: prime_guess_gen GENERATOR seed=S");
}

}  // namespace
