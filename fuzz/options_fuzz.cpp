// Fuzz target for the judge's command line: the input is the argument list, arguments split at
// NUL bytes (which no real argument holds). parse_options must either return options that
// hold together or throw UsageError with a one-line message; any other exception, a crash or a
// sanitizer report is a fault. On success the same arguments parse to the same options again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "primes.h"

namespace pj = prime_judge;

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "options_fuzz: %s%s%s\n", what, detail.empty() ? "" : ": ", pj::escape(detail).c_str());
  std::abort();
}
void check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) fail(what, detail);
}

bool same(const pj::Options& a, const pj::Options& b) {
  return a.mode == b.mode && a.x == b.x && a.seed == b.seed && a.from == b.from && a.to == b.to && a.jobs == b.jobs &&
         a.settings.query_limit == b.settings.query_limit && a.settings.output_limit == b.settings.output_limit &&
         a.settings.pad_replies == b.settings.pad_replies && a.settings.yes_reply == b.settings.yes_reply &&
         a.limits.time_seconds == b.limits.time_seconds && a.limits.memory_mib == b.limits.memory_mib &&
         a.json == b.json && a.pin == b.pin && a.transcript == b.transcript && a.program == b.program &&
         a.help == b.help;
}

void check_options(const pj::Options& o) {
  if (o.help) {
    check(o.program.empty(), "--help with a program kept");
    return;
  }
  check(!o.program.empty(), "options without a program");
  using Mode = pj::Options::Mode;
  if (o.mode == Mode::x) check(pj::is_prime(o.x), "--x holds a number that is not a prime up to 1000000");
  if (o.mode == Mode::sweep) {
    check(o.from <= o.to, "an empty sweep range");
    check(o.transcript.empty(), "a transcript with a sweep");
  }
  if (o.jobs != 0) check(o.mode == Mode::sweep && o.jobs <= 4096, "--jobs outside a sweep or beyond 4096");
  check(o.limits.time_seconds > 0 && o.limits.time_seconds <= 1e6, "a time limit outside (0, 1e6]");
  check(o.limits.memory_mib >= 0 && o.limits.memory_mib <= (1L << 24), "a memory limit outside 0..2^24 MiB");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  std::size_t start = 0;
  while (start <= input.size() && args.size() < 64) {
    const std::size_t nul = input.find('\0', start);
    args.push_back(input.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  if (size == 0) args.clear();
  try {
    const pj::Options o = pj::parse_options(args);
    check_options(o);
    check(same(o, pj::parse_options(args)), "the same arguments parsed differently");
  } catch (const pj::UsageError& e) {
    const std::string_view what = e.what();
    check(!what.empty(), "an empty usage message");
    check(what.find('\n') == std::string_view::npos, "a usage message of more than one line", what);
  } catch (const std::exception& e) {
    fail("an exception other than UsageError", e.what());
  } catch (...) {
    fail("an exception other than UsageError");
  }
  return 0;
}
