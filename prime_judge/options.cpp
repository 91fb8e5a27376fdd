/*
 * Turns the command line into an Options record or throws a UsageError with a message for the
 * user. CLI11 only splits the arguments and keeps each value as text; the code here then converts
 * and checks the values one by one, and last of all checks which options may stand together. A
 * request for help returns before any of those checks. The help text is a fixed string kept apart
 * from the parser, so a changed option, limit or default has to be changed in both places.
 */
#include "options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>

#include "primes.h"

namespace prime_judge {
namespace {

// Quotes an argument for a message. Escaping it first keeps control characters, such as a line
// feed inside the argument, from spreading the message over several lines.
std::string shown(std::string_view text) { return "'" + escape(text) + "'"; }

// Reads a whole number from lo to hi and throws when the text is anything else. std::from_chars
// skips no blanks and takes no plus sign, and for an unsigned T no minus sign either, so "-1"
// fails for --seed but is read for --yes-reply.
template <typename T>
T whole(std::string_view option, std::string_view text, T lo, T hi, std::string_view what) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end pointer has to reach the end of the text: "12x" parses as 12 but stops at the x, and
  // is refused. A number too large for T comes back as an error in ec, so it never wraps round
  // into the range.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v < lo || v > hi)
    throw UsageError(std::string(option) + " takes " + std::string(what) + ", not " + shown(text));
  return v;
}

double seconds(std::string_view option, std::string_view text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Written as !(v > 0) because from_chars also reads "nan", for which every comparison is false;
  // v <= 0 would let it through. The upper bound catches "inf". Exponents are fine: "1e3" is 1000
  // seconds.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !(v > 0) || v > 1e6)
    throw UsageError(std::string(option) + " takes a number of seconds above 0 (fractions allowed), not " +
                     shown(text));
  return v;
}

// CLI11's own errors in this command's words: the offending argument, on one line.
std::string usage_message(const CLI::Error& e, const CLI::App& app) {
  const std::string what = e.what();
  // remaining() can also hold the "--" marker, which is no mistake, so the first other entry is
  // the one to name.
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    for (const std::string& a : app.remaining())
      if (a != "--") return "unknown option " + shown(a) + " (try --help)";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    // Recognised by the wording of CLI11's message, which names the flag without its dashes: an
    // error about "json" becomes "--json takes no value". Should the wording differ, the error
    // falls through to the general return below.
    if (const auto at = what.find(" was given a disallowed flag override"); at != std::string::npos)
      return "--" + what.substr(0, at) + " takes no value";
    // Here the option's name stands before the colon, and the rest of the library's sentence is
    // dropped.
    if (const auto colon = what.find(':'); colon != std::string::npos) return what.substr(0, colon) + " needs a value";
  }
  // Any other error keeps the library's own text, escaped because it may quote an argument.
  return escape(what);
}

}  // namespace

// Expects the arguments without the command's own name. The steps depend on their order: parse,
// look for a mistyped option, answer --help, refuse repeats, read the values, and then compare the
// options with each other. The first problem found is the one reported.
Options parse_options(std::span<const std::string_view> args) {
  Options o;
  // Every option is collected as text, each occurrence kept, and read below, so that each
  // mistake gets a message naming the option and what it takes.
  CLI::App app("prime_judge");
  app.set_help_flag();              // --help is an ordinary flag; help_text() holds the text
  // The program's own options therefore reach the program even when they look like the judge's.
  app.positionals_at_end();         // the first bare word starts the program and its arguments
  CLI::Option* help = app.add_flag("-h,--help");
  // With TakeAll a repeated option is no parse error; the count is looked at later and reported as
  // "is given twice".
  auto value = [&](const char* name) {
    return app.add_option(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  };
  // Without disable_flag_override() something like --json=false would be taken as a value for the
  // flag. Now it is an error, which usage_message() puts into words.
  auto flag = [&](const char* name) {
    return app.add_flag(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)->disable_flag_override();
  };
  CLI::Option* x = value("--x");
  CLI::Option* seed = value("--seed");
  CLI::Option* adaptive = flag("--adaptive");
  CLI::Option* tie = value("--tie-break");
  CLI::Option* tie_seed = value("--tie-seed");
  CLI::Option* all = flag("--all");
  CLI::Option* range = value("--primes");
  CLI::Option* jobs = value("--jobs");
  CLI::Option* queries = value("--queries");
  CLI::Option* time = value("--time");
  CLI::Option* memory = value("--memory");
  CLI::Option* output_limit = value("--output-limit");
  CLI::Option* json = flag("--json");
  CLI::Option* transcript = value("--transcript");
  CLI::Option* counts = value("--counts");
  CLI::Option* plot = value("--plot");
  CLI::Option* pad = flag("--pad-replies");
  CLI::Option* yes = value("--yes-reply");
  CLI::Option* no_pin = flag("--no-pin");
  // The parser writes the program and its arguments straight into o.program, so they are there
  // before the checks below have run.
  app.add_option("program", o.program);

  // The copy is needed in any case: the parser wants strings that it can use up, while args holds
  // views.
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    app.parse(reversed);
  } catch (const CLI::Error& e) {
    // The message is made while app still holds the state of the failed parse, since the unknown
    // arguments are read from there.
    throw UsageError(usage_message(e, app));
  }
  const std::vector<std::string> left = app.remaining();  // holds "--" when it was given
  const bool marked = std::ranges::find(left, "--") != left.end();
  // Without "--" a first word that starts with a dash is taken for a mistyped option. After "--"
  // the same word is accepted as the program's name.
  if (!marked && !o.program.empty() && o.program.front().starts_with('-'))
    throw UsageError("unknown option " + shown(o.program.front()) + " (try --help)");
  // Comes before the checks of values and combinations, so "--help --x 4" shows the help instead
  // of complaining about 4. The program is cleared because nothing is to be run.
  if (help->count() > 0) {
    o.help = true;
    o.program.clear();
    return o;
  }
  // The positional is left out because its count is the number of words in the program's command
  // line, which may well be more than one.
  for (const CLI::Option* opt : app.parse_order())
    if (opt != help && !opt->get_positional() && opt->count() > 1) throw UsageError(opt->get_name() + " is given twice");

  // Call this only after testing that the option was given: front() needs at least one result.
  // Repeats have been refused by now, so the first result is the only one.
  auto text = [](const CLI::Option* opt) -> std::string_view { return opt->results().front(); };
  // Counts how many ways of choosing the hidden number were given. Each of them overwrites o.mode,
  // so the mode can be relied on only once the count is known to be 1, which is checked after all
  // values are read.
  int hidden = 0;
  if (*x) {
    // The bounds here are just those of the type. Numbers that are not prime are refused by
    // is_prime() on the next line, with the same wording as text that is no number.
    o.x = whole<std::uint32_t>("--x", text(x), 0, UINT32_MAX, "a prime from 2 to 1000000");
    if (!is_prime(o.x)) throw UsageError("--x takes a prime from 2 to 1000000, not " + shown(text(x)));
    o.mode = Options::Mode::x;
    ++hidden;
  }
  if (*seed) {
    o.seed = whole<std::uint64_t>("--seed", text(seed), 0, UINT64_MAX, "a whole number from 0 to 18446744073709551615");
    o.mode = Options::Mode::seed;
    ++hidden;
  }
  if (*adaptive) {
    o.mode = Options::Mode::adaptive;
    ++hidden;
  }
  if (*tie) {
    // An unknown word gives an empty result. A valid one is stored even without --adaptive, and
    // the combination is refused further down.
    const auto t = parse_tie_break(text(tie));
    if (!t) throw UsageError("--tie-break takes zero, one, high or random, not " + shown(text(tie)));
    o.tie = *t;
  }
  if (*tie_seed)
    o.tie_seed = whole<std::uint64_t>("--tie-seed", text(tie_seed), 0, UINT64_MAX,
                                      "a whole number from 0 to 18446744073709551615");
  // Sets only the mode; from and to stay as Options initialises them, unlike with --primes.
  if (*all) {
    o.mode = Options::Mode::sweep;
    ++hidden;
  }
  if (*range) {
    const std::string_view v = text(range);
    // For "10..20" dots is 2, so the halves are "10" and, from position 4, "20". A missing half is
    // an empty text, which whole() refuses, and "1...5" fails because its second half is ".5".
    const auto dots = v.find("..");
    if (dots == std::string_view::npos) throw UsageError("--primes takes a range A..B, not " + shown(v));
    o.from = whole<std::uint32_t>("--primes", v.substr(0, dots), 0, UINT32_MAX, "a range A..B of whole numbers");
    o.to = whole<std::uint32_t>("--primes", v.substr(dots + 2), 0, UINT32_MAX, "a range A..B of whole numbers");
    if (o.from > o.to) throw UsageError("--primes " + escape(v) + ": the range is empty (A > B)");
    // A range can be in order and still hold no prime, as 24..28 does. Refusing it here keeps a
    // sweep from starting with nothing to run.
    if (std::ranges::none_of(primes(), [&](std::uint32_t p) { return p >= o.from && p <= o.to; }))
      throw UsageError("--primes " + escape(v) + " holds no prime from 2 to 1000000");
    o.mode = Options::Mode::sweep;
    ++hidden;
  }
  // From here on an option that was not given leaves the default in Options untouched.
  if (*jobs) o.jobs = whole<unsigned>("--jobs", text(jobs), 1, 4096, "a number of jobs from 1 to 4096");
  if (*queries)
    o.settings.query_limit =
        whole<std::uint64_t>("--queries", text(queries), 0, UINT64_MAX, "a whole number of queries (0: no limit)");
  if (*time) o.limits.time_seconds = seconds("--time", text(time));
  // 1L << 24 is 16777216 MiB, or 2 to the power 44 bytes, so the limit still fits a 64-bit number
  // when turned into bytes.
  if (*memory) o.limits.memory_mib = whole<long>("--memory", text(memory), 1, 1L << 24, "a whole number of MiB from 1 to 16777216");
  if (*output_limit)
    o.settings.output_limit =
        whole<std::uint64_t>("--output-limit", text(output_limit), 0, UINT64_MAX, "a whole number of bytes (0: no limit)");
  o.json = json->count() > 0;
  if (*transcript) {
    o.transcript = std::string(text(transcript));
    // An empty name has to be refused here because the checks below take an empty string to mean
    // that the option was not given. Let through, it would be ignored without a word. The same
    // holds for --counts and --plot.
    if (o.transcript.empty()) throw UsageError("--transcript needs a file name");
  }
  if (*counts) {
    o.counts = std::string(text(counts));
    if (o.counts.empty()) throw UsageError("--counts needs a file name");
  }
  if (*plot) {
    o.plot = std::string(text(plot));
    if (o.plot.empty()) throw UsageError("--plot needs a file name");
  }
  o.settings.pad_replies = pad->count() > 0;
  // The only signed value among the options: a negative reply such as -1 is allowed, and so is the
  // whole 64-bit range.
  if (*yes) o.settings.yes_reply = whole<std::int64_t>("--yes-reply", text(yes), INT64_MIN, INT64_MAX, "a decimal integer");
  // The flag is a negative one, so pinning is on unless --no-pin was given.
  o.pin = no_pin->count() == 0;

  // The combinations are checked after all values have been read, so a bad value is reported
  // before a bad combination: "--x 4 --jobs 2" complains about the 4. From here on the mode is the
  // single one chosen.
  if (hidden == 0)
    throw UsageError("choose the hidden number: --x X, --seed S or --adaptive (or sweep with --all or --primes A..B)");
  if (hidden > 1) throw UsageError("--x, --seed, --adaptive, --all and --primes exclude each other");
  if (*jobs && o.mode != Options::Mode::sweep) throw UsageError("--jobs works only with --all or --primes");
  if (*tie && o.mode != Options::Mode::adaptive) throw UsageError("--tie-break works only with --adaptive");
  // o.tie can be random only through --tie-break, which the check above allows only with
  // --adaptive, so this also keeps --tie-seed out of the other modes.
  if (*tie_seed && o.tie != TieBreak::random) throw UsageError("--tie-seed works only with --tie-break random");
  // A random tie-break without a seed is refused rather than given one silently, because the same
  // command has to flip the same coins each time.
  if (o.tie == TieBreak::random && !*tie_seed) throw UsageError("--tie-break random needs --tie-seed S");
  if (!o.transcript.empty() && o.mode == Options::Mode::sweep)
    throw UsageError("--transcript works only with a single run, not with --all or --primes");
  // When both files are asked for, the message names --counts.
  if ((!o.counts.empty() || !o.plot.empty()) && o.mode != Options::Mode::sweep)
    throw UsageError(std::string(o.counts.empty() ? "--plot" : "--counts") + " works only with --all or --primes");
  // Checked last, so a mistake in the options is reported even when the program is missing as
  // well.
  if (o.program.empty()) throw UsageError("no program to judge: put it after '--'");
  return o;
}

// The limits and defaults in the text are written out by hand and have to be kept in step with
// parse_options(). The tests also look for some fragments with their exact spacing, such as "10
// output limit exceeded".
std::string help_text() {
  // A raw string, printed as it stands, so line breaks and indentation here are those the user
  // sees. A closing parenthesis directly followed by a double quote would end it early.
  return R"(usage: prime_judge [options] -- PROGRAM [ARGS...]
Plays the hidden-prime dialogue with PROGRAM: it writes queries "? M R" (is x mod M = R?) and
gets "1" or "0"; it ends with "! X". The judge prints one verdict line.

Hidden number (exactly one):
  --x X             the prime X (from 2 to 1000000)
  --seed S          a prime drawn uniformly from those up to 1000000, the same for the same S
  --adaptive        no fixed number: keep every prime that fits the replies so far, answer so
                    that the larger part survives (a tie as --tie-break says); an answer is right
                    only when it is the one prime left, otherwise the judge names another prime
                    that fits every reply ("x")
  --tie-break T     how --adaptive settles a tie (both parts equally large): zero answers 0
                    (the default), one answers 1, high keeps the part whose smallest prime is
                    the larger, random flips a coin drawn from --tie-seed
  --tie-seed S      the seed of the random tie-break (0 to 18446744073709551615), the same
                    coins for the same S
Sweep (instead of a hidden number):
  --all             judge the program once for every prime up to 1000000
  --primes A..B     judge it once for every prime from A to B
  --jobs N          runs at once (default: one per CPU); each run and its judging thread share
                    one CPU. Prints the verdict counts, the query counts (least, most, mean,
                    how many above the limit) and the first hidden numbers not accepted.
                    Queries past the limit are still answered, so the counts are the
                    program's own. A run over the time limit is run once more without the
                    CPU pin (other work on its CPU may have starved it); that verdict counts.
                    Progress goes to stderr: a bar on a terminal, otherwise (a file, a log)
                    a line at the start, about every 10 % or 10 s (whichever is rarer) and
                    at the end.
  --counts F        also write file F: one line per prime, "X QUERIES VERDICT"
  --plot F.png      also draw a histogram of the query counts, the query limit marked
                    (PNG, by gnuplot)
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
feed, unless the kill at the time limit cut it off), a query beyond the limit (it gets no
reply), a wrong answer, any byte after a right answer, output beyond the output limit. Otherwise
the verdict waits for the program's end: still running at the time limit is "time limit
exceeded"; ending by a signal or a non-zero status is "runtime error", or "memory limit
exceeded" when a memory limit is set and the program ended on a refused allocation:
with exit status 3 (how the contest programs report one) or by an abort after "std::bad_alloc"
on its stderr; ending with status 0 is "accepted" after a right answer and "no answer" without one.
Arrival times never matter, so the same program on the same hidden number always gets the same
verdict, except that the time limit wins over a verdict still open when it strikes.

The program's stderr is copied to the judge's stderr in a single run and dropped in a sweep;
up to 1 MiB of it waits while the judge's stderr is slow, and what the judge's stderr does not
take for 0.25 s is dropped, so it never holds the program up. The program runs in a process
group of its own, which the judge ends when the program ends, is killed or has its verdict; a
descendant that left the group is ended after the run. Replies the program has not read are
held up to 1 MiB beyond its input pipe: past that the program is stopped with the verdict
"replies not read" (a program that reads each reply before its next line never has more than
one unread). A program that cannot even be loaded under --memory could not be started (exit
status 11).

Exit status (a single run):
  0  accepted                   6  output after answer
  1  wrong answer               7  time limit exceeded
  2  usage error                8  memory limit exceeded
  3  query limit exceeded       9  runtime error
  4  malformed line            10  output limit exceeded
  5  no answer                 11  the program could not be started (or another judge failure)
                               12  replies not read
Exit status (a sweep): 0 when every run was accepted, 1 when some run was not, 2 and 11 as above.
Stopped by SIGINT or SIGTERM, the judge first ends the program (every program, in a sweep) and
then exits with 128 + the signal: 130 or 143.
)";
}

}  // namespace prime_judge
