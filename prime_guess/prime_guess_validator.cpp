// prime_guess_validator: the strict validator of a hidden-prime test file.
//
//   prime_guess_validator [--coverage] < case.in
//
// The file is one line: a prime x within x_min..x_max, or the word "adaptive" (the judge's
// adversary picks no number in advance), ended by a line feed, nothing after it. Primality is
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
  }
  in.eol();
  in.eof();
  if (coverage) cov.print();
  return validate::kValid;
}
