// prime_guess_validator: the strict validator of a hidden-prime test file.
//
//   prime_guess_validator [--coverage] < case.in
//
// The file is one line: a prime x within x_min..x_max, or the word "adaptive" (the judge's
// adversary picks no number in advance) with its tie-break when it is not the default one
// ("adaptive one", "adaptive high", "adaptive random S" with S a decimal seed from 0 to
// 2^64 - 1 without leading zeros), ended by a line feed, nothing after it. Primality is
// checked by trial division, at most a thousand divisions within the limits. Exit 42: valid;
// 43: invalid, with one line on stderr naming the line, the token and the rule. With
// --coverage a valid file also prints whether x is the smallest or the largest prime of the
// range (the bounds themselves need not be prime: 1,000,000 is not); an adaptive test reaches
// neither.
#include <string>
#include <string_view>

#include "prime_guess_limits.h"
#include "validate.h"

namespace {

bool is_prime(long long v) {
  if (v < 2) return false;
  for (long long d = 2; d * d <= v; ++d)
    if (v % d == 0) return false;
  return true;
}

// A decimal 64-bit unsigned integer without a sign or leading zeros.
bool canonical_u64(std::string_view tok) {
  constexpr std::string_view top = "18446744073709551615";
  if (tok.empty() || tok.size() > top.size() || (tok[0] == '0' && tok.size() > 1)) return false;
  for (char c : tok)
    if (c < '0' || c > '9') return false;
  return tok.size() < top.size() || tok <= top;
}

// The prime nearest to `from` in direction step (+1 or -1) within the x range, or 0.
long long prime_from(long long from, long long step) {
  for (long long v = from; v >= limits::x_min && v <= limits::x_max; v += step)
    if (is_prime(v)) return v;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool coverage = validate::wants_coverage(argc, argv);
  validate::Reader in = validate::Reader::from_stdin();
  validate::Coverage cov;
  cov.bound("x");

  const std::string_view tok = in.word("x");
  if (tok != "adaptive") {
    if ((tok.front() < '0' || tok.front() > '9') && tok.front() != '-')
      in.fail("x is neither a number nor the word adaptive");
    const long long x = in.integer_of(tok, "x", limits::x_min, limits::x_max, "x_min", "x_max");
    if (!is_prime(x)) in.fail("x = " + std::to_string(x) + " is not a prime");
    cov.see("x", x == prime_from(limits::x_min, 1), x == prime_from(limits::x_max, -1));
  } else if (in.next_is(' ')) {
    in.space();
    const std::string_view tie = in.word("the tie-break");
    if (tie != "one" && tie != "high" && tie != "random")
      in.fail("the tie-break is one, high or random (the default one is written as adaptive alone)");
    if (tie == "random") {
      in.space();
      if (!canonical_u64(in.word("the seed"))) in.fail("the seed is not a decimal from 0 to 18446744073709551615");
    }
  }
  in.eol();
  in.eof();
  if (coverage) cov.print();
  return validate::kValid;
}
