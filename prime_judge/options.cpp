#include "options.h"

#include <charconv>
#include <set>

#include "primes.h"

namespace prime_judge {
namespace {

template <typename T>
T whole(std::string_view option, std::string_view text, T lo, T hi, std::string_view what) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v < lo || v > hi)
    throw UsageError(std::string(option) + " takes " + std::string(what) + ", not '" + std::string(text) + "'");
  return v;
}

double seconds(std::string_view option, std::string_view text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !(v > 0) || v > 1e6)
    throw UsageError(std::string(option) + " takes a number of seconds above 0 (fractions allowed), not '" +
                     std::string(text) + "'");
  return v;
}

}  // namespace

Options parse_options(std::span<const std::string_view> args) {
  Options o;
  std::set<std::string_view> seen;
  int hidden = 0;
  bool jobs = false;
  std::size_t i = 0;
  auto value = [&](std::string_view option) {
    if (i + 1 >= args.size()) throw UsageError(std::string(option) + " needs a value");
    return args[++i];
  };
  for (; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a.empty() || a[0] != '-') break;  // the program itself
    if (a != "--help" && a != "-h" && !seen.insert(a).second) throw UsageError(std::string(a) + " is given twice");
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--x") {
      const std::string_view v = value(a);
      o.x = whole<std::uint32_t>(a, v, 0, UINT32_MAX, "a prime from 2 to 1000000");
      if (!is_prime(o.x)) throw UsageError("--x takes a prime from 2 to 1000000, not '" + std::string(v) + "'");
      o.mode = Options::Mode::x;
      ++hidden;
    } else if (a == "--seed") {
      o.seed = whole<std::uint64_t>(a, value(a), 0, UINT64_MAX, "a whole number from 0 to 18446744073709551615");
      o.mode = Options::Mode::seed;
      ++hidden;
    } else if (a == "--adaptive") {
      o.mode = Options::Mode::adaptive;
      ++hidden;
    } else if (a == "--all") {
      o.mode = Options::Mode::sweep;
      ++hidden;
    } else if (a == "--primes") {
      const std::string_view v = value(a);
      const auto dots = v.find("..");
      if (dots == std::string_view::npos) throw UsageError("--primes takes a range A..B, not '" + std::string(v) + "'");
      o.from = whole<std::uint32_t>(a, v.substr(0, dots), 0, UINT32_MAX, "a range A..B of whole numbers");
      o.to = whole<std::uint32_t>(a, v.substr(dots + 2), 0, UINT32_MAX, "a range A..B of whole numbers");
      if (o.from > o.to) throw UsageError("--primes " + std::string(v) + ": the range is empty (A > B)");
      bool any = false;
      for (std::uint32_t p : primes()) any = any || (p >= o.from && p <= o.to);
      if (!any) throw UsageError("--primes " + std::string(v) + " holds no prime from 2 to 1000000");
      o.mode = Options::Mode::sweep;
      ++hidden;
    } else if (a == "--jobs") {
      o.jobs = whole<unsigned>(a, value(a), 1, 4096, "a number of jobs from 1 to 4096");
      jobs = true;
    } else if (a == "--queries") {
      o.settings.query_limit = whole<std::uint64_t>(a, value(a), 0, UINT64_MAX, "a whole number of queries (0: no limit)");
    } else if (a == "--time") {
      o.limits.time_seconds = seconds(a, value(a));
    } else if (a == "--memory") {
      o.limits.memory_mib = whole<long>(a, value(a), 1, 1L << 24, "a whole number of MiB from 1 to 16777216");
    } else if (a == "--output-limit") {
      o.settings.output_limit = whole<std::uint64_t>(a, value(a), 0, UINT64_MAX, "a whole number of bytes (0: no limit)");
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--transcript") {
      o.transcript = std::string(value(a));
      if (o.transcript.empty()) throw UsageError("--transcript needs a file name");
    } else if (a == "--pad-replies") {
      o.settings.pad_replies = true;
    } else if (a == "--yes-reply") {
      o.settings.yes_reply = whole<std::int64_t>(a, value(a), INT64_MIN, INT64_MAX, "a decimal integer");
    } else if (a == "--no-pin") {
      o.pin = false;
    } else {
      throw UsageError("unknown option '" + std::string(a) + "' (try --help)");
    }
  }
  if (o.help) return o;
  for (; i < args.size(); ++i) o.program.emplace_back(args[i]);
  if (hidden == 0)
    throw UsageError("choose the hidden number: --x X, --seed S or --adaptive (or sweep with --all or --primes A..B)");
  if (hidden > 1) throw UsageError("--x, --seed, --adaptive, --all and --primes exclude each other");
  if (jobs && o.mode != Options::Mode::sweep) throw UsageError("--jobs works only with --all or --primes");
  if (!o.transcript.empty() && o.mode == Options::Mode::sweep)
    throw UsageError("--transcript works only with a single run, not with --all or --primes");
  if (o.program.empty()) throw UsageError("no program to judge: put it after '--'");
  return o;
}

std::string help_text() {
  return R"(usage: prime_judge [options] -- PROGRAM [ARGS...]
Plays the hidden-prime dialogue with PROGRAM: it writes queries "? M R" (is x mod M = R?) and
gets "1" or "0"; it ends with "! X". The judge prints one verdict line.

Hidden number (exactly one):
  --x X             the prime X (from 2 to 1000000)
  --seed S          a prime drawn uniformly from those up to 1000000, the same for the same S
  --adaptive        no fixed number: keep every prime that fits the replies so far, answer so
                    that the larger part survives (a tie answers 0); an answer is right only
                    when it is the one prime left, otherwise the judge names another prime that
                    fits every reply ("x")
Sweep (instead of a hidden number):
  --all             judge the program once for every prime up to 1000000
  --primes A..B     judge it once for every prime from A to B
  --jobs N          runs at once (default: one per CPU); each run and its judging thread share
                    one CPU. Prints the verdict counts, the query counts (least, most, mean,
                    how many above the limit) and the first hidden numbers not accepted.
                    Queries past the limit are still answered, so the counts are the
                    program's own. A run over the time limit is run once more without the
                    CPU pin (other work on its CPU may have starved it); that verdict counts.
Limits:
  --queries Q       queries allowed (default 1000; 0: no limit)
  --time SEC        wall-clock limit of the program (default 10; fractions allowed)
  --memory MIB      address-space limit of the program (none by default; the contest programs
                    reserve a 256 MiB stack, so they need more than that)
  --output-limit B  bytes the program may write to its output in all (default 16777216; 0: none)
Report:
  --json            print the verdict as one line holding one JSON object: "verdict", "x",
                    "answer", "queries", "cpu_seconds", "wall_seconds", "memory_kib", then
                    "hidden", "query_limit", "time_limit", "line", "bytes", "status",
                    "primes_left", "detail"
  --transcript F    write the whole dialogue to file F: "> " program lines, ">> " malformed
                    ones (escaped), "< " replies, "# " notes
Replies (to check how a program reads them):
  --pad-replies     write each reply as " \n\t TOKEN \n" instead of "TOKEN\n"
  --yes-reply N     write the integer N for a yes instead of 1
Other:
  --no-pin          do not put the judge and the program on one CPU (a single run pins both to
                    the CPU the judge starts on, which makes each query several times cheaper)
  --help            this text

Lines are read strictly: "? " M " " R "\n" with M and R decimal (no sign, no leading zeros, at
most 18 digits), 2 <= M and R < M; "! " X "\n" likewise. Anything else is a malformed line,
judged as soon as its bytes cannot begin a well-formed line.

Verdict rule: the program's output is judged in the order of its bytes, and the first of these
fixes the verdict whatever happens later: a malformed line (also a last line without its line
feed), a query beyond the limit (it gets no reply), a wrong answer, any byte after a right
answer, output beyond the output limit. Otherwise the verdict waits for the program's end: still
running at the time limit is "time limit exceeded"; ending by a signal or a non-zero status is
"runtime error", or "memory limit exceeded" when a memory limit is set and the program's stderr
reports a refused allocation (bad_alloc, "Cannot allocate memory", "out of memory"); ending with
status 0 is "accepted" after a right answer and "no answer" without one. Arrival times never
matter, so the same program on the same hidden number always gets the same verdict, except
that the time limit wins over a verdict still open when it strikes.

The program's stderr is copied to the judge's stderr in a single run and dropped in a sweep.

Exit status (a single run):
  0  accepted                   6  output after answer
  1  wrong answer               7  time limit exceeded
  2  usage error                8  memory limit exceeded
  3  query limit exceeded       9  runtime error
  4  malformed line            10  output limit exceeded
  5  no answer                 11  the program could not be started (or another judge failure)
Exit status (a sweep): 0 when every run was accepted, 1 when some run was not, 2 and 11 as above.
)";
}

}  // namespace prime_judge
