/*
 * Runs the programs of a problem on its test data, derives a time limit from the accepted ones,
 * and compares the verdicts shown with those the definition expects. run_matrix drives it: a
 * Runner turns each (program, test) pair into a Raw, which holds measurements but no verdict,
 * because the limit is not known until the first pass and the timing runs are over. judge then
 * turns a Raw into a RunRecord under that limit, and check adds a mismatch where the records
 * disagree with the definition. report and to_json only read the finished ProblemMatrix, and they
 * follow its pointer to the Definition, which must therefore outlive it.
 */
#include "matrix.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "process.h"
#include "refuse.h"

namespace fs = std::filesystem;

namespace jury {

// These short forms go into the table cells of report; a value outside the five cases gives "?"
// rather than failing.
std::string short_name(Verdict v) {
  switch (v) {
    case Verdict::accepted: return "AC";
    case Verdict::wrong_answer: return "WA";
    case Verdict::time_limit_exceeded: return "TLE";
    case Verdict::memory_limit_exceeded: return "MLE";
    case Verdict::run_time_error: return "RTE";
  }
  return "?";
}

std::optional<std::string> compare_tokens(std::string_view output, std::string_view answer) {
  struct Tokens {
    std::string_view s;
    std::size_t at = 0;
    long line = 1;
    // The next token and the line it is on, or an empty view at the end.
    std::string_view next() {
      // Newlines are counted while skipping the space before a token, so after next() the line is
      // that of the token just returned, not of the one to come.
      while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) {
        if (s[at] == '\n') ++line;
        ++at;
      }
      const std::size_t from = at;
      while (at < s.size() && !std::isspace(static_cast<unsigned char>(s[at]))) ++at;
      // The view points into the caller's text and is empty only at its end, since a token has at
      // least one character; the loop below relies on that to detect the end.
      return s.substr(from, at - from);
    }
  };
  // Messages quote at most 40 characters of a token, so one huge number cannot flood the report; a
  // token of 45 characters shows 40 and then "...".
  const auto shown = [](std::string_view t) {
    std::string s(t.substr(0, 40));
    if (t.size() > 40) s += "...";
    return "\"" + s + "\"";
  };
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  Tokens out{output}, ans{answer};
  for (;;) {
    const std::string_view o = out.next(), a = ans.next();
    if (o.empty() && a.empty()) return std::nullopt;
    if (o.empty())
      return fmt::format("the output ends too early: expected {} (answer line {})", shown(a), ans.line);
    // Here the answer has run out while the output still has a token: extra output is a
    // difference, but trailing white space is not.
    if (a.empty()) return fmt::format("line {}: {} after the last expected token", out.line, shown(o));
    if (!same(o, a)) {
      if (out.line == ans.line) return fmt::format("line {}: got {}, expected {}", out.line, shown(o), shown(a));
      return fmt::format("line {}: got {}, expected {} (answer line {})", out.line, shown(o), shown(a), ans.line);
    }
  }
}

namespace {

using Clock = std::chrono::steady_clock;
// report sorts the unreached bounds by looking for this text and cuts it off for display, so it
// has to match the wording in those entries exactly.
constexpr std::string_view kUnreported = " (the validator reports no coverage of it)";
// 64 MiB in bytes; judge shifts it back by 20 bits to print the figure, so both follow from this
// one value.
constexpr std::size_t kOutputLimit = std::size_t{64} << 20;

// What one run gave, before it is judged against the time limit.
struct Raw {
  // Set for a batch run stopped by the timeout and for an interactive run whose judge says "time
  // limit exceeded"; judge looks at it before anything else.
  bool timed_out = false;
  double cpu = 0, wall = 0;
  long memory_kib = 0;
  // batch
  bool output_limited = false;
  ck::ExitStatus status;
  std::string err_line;
  // Only a hint taken from the error output: judge counts it as a memory failure just when the
  // program also ended unsuccessfully, so a program that prints such words and exits normally is
  // not affected.
  bool refused_allocation = false;
  // Filled only for a run that ended cleanly. Empty therefore means "matches the answer" only once
  // the timeout, exit status and output limit have been ruled out, which is the order judge keeps.
  std::optional<std::string> difference;
  // interactive: the judge's verdict and its line
  std::string judge_verdict, judge_line;
};

// A program held to its memory limit often dies of a failed allocation with its peak still below
// the limit, so the peak alone would make it look like an ordinary crash. The search is
// case-sensitive.
bool mentions_refused_allocation(std::string_view err) {
  return err.find("bad_alloc") != std::string_view::npos || err.find("Cannot allocate memory") != std::string_view::npos ||
         err.find(ck::kOutOfMemoryMessage) != std::string_view::npos ||
         err.find("out of memory") != std::string_view::npos;
}

std::string seconds(double s) { return fmt::format("{:.2f}", s); }

// Rounds up to a multiple of the resolution and never below one step. With a resolution of 0.5,
// 1.26 gives 2.52 steps, so 3 steps and 1.5; 0 gives 0.5. The small subtraction keeps a quotient
// that rounding error puts just above a whole number from costing an extra step.
double round_up(double x, double resolution) {
  const double steps = std::ceil(x / resolution - 1e-9);
  return std::max(1.0, steps) * resolution;
}

// Takes the vector by value because it sorts it. {3, 1, 2} gives 2, {1, 2, 3, 4} gives 2.5, and an
// empty list gives 0.
double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The judge of each program from the manifest (problem, program, kind, judge).
std::map<std::string, std::string> manifest(const Places& places, const std::string& problem) {
  // A line with fewer than four tab-separated fields is skipped, and a manifest that cannot be
  // opened gives an empty map. If a program is listed twice for the problem, the later line wins.
  std::map<std::string, std::string> out;
  std::ifstream in(places.bin / "programs.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string p, program, kind, judge;
    if (std::getline(l, p, '\t') && std::getline(l, program, '\t') && std::getline(l, kind, '\t') &&
        std::getline(l, judge) && p == problem)
      out[program] = judge;
  }
  return out;
}

// Starts the programs of one problem and measures them. It keeps references to the definition,
// places and data, so these must outlive it; run changes no member, which lets the parallel passes
// share one Runner.
class Runner {
 public:
  Runner(const Definition& def, const Places& places, const ProblemData& data)
      : def_(def), places_(places), data_(data), interactive_(def.type == "interactive"),
        memory_bytes_(def.memory_mib << 20) {
    // An interactive definition must have a "queries" bound whose max is an integer, as that
    // number becomes the judge's query budget.
    if (interactive_) queries_ = *def.bound("queries")->max->value;
    judges_ = manifest(places, def.id);
  }

  // Throws when the binary does not exist, so a missing build stops the matrix instead of
  // appearing as a failed run.
  fs::path program(const std::string& name) const {
    const fs::path p = places_.bin / name;
    if (!fs::exists(p)) throw std::runtime_error(def_.id + ": the program " + name + " is not built (no " + p.string() + ")");
    return p;
  }

  // test is an index into the tests of the problem data. wall_limit is in seconds and only stops
  // the run; whether the run was too slow is decided later by judge, from CPU time.
  Raw run(const std::string& name, std::size_t test, double wall_limit, int cpu) const {
    const DataFile& t = data_.tests[test];
    return interactive_ ? run_judged(name, t, wall_limit, cpu) : run_batch(name, t, wall_limit, cpu);
  }

  const std::map<std::string, std::string>& judges() const { return judges_; }

 private:
  Raw run_batch(const std::string& name, const DataFile& t, double wall_limit, int cpu) const {
    const std::string input = read_file(t.in);
    ck::RunOptions o;
    // The limit is cut to whole milliseconds: 3.6 s becomes 3600.
    o.timeout = std::chrono::milliseconds(static_cast<long>(wall_limit * 1000));
    o.output_limit = kOutputLimit;
    o.memory_limit_bytes = memory_bytes_;
    o.cpu = cpu;
    o.exact_usage = true;
    const ck::RunResult r = ck::run({program(name).string()}, input, o);
    Raw raw;
    raw.timed_out = r.timed_out;
    raw.output_limited = r.output_limited;
    raw.status = r.status;
    raw.cpu = r.status.cpu_seconds();
    // The time from the exit status is preferred; the runner's own measurement stands in when the
    // status has none.
    raw.wall = r.status.wall_seconds > 0 ? r.status.wall_seconds : r.wall_seconds;
    raw.memory_kib = r.status.peak_rss_kib;
    raw.err_line = last_line(r.err);
    raw.refused_allocation = mentions_refused_allocation(r.err);
    // Output of a run that was stopped or crashed is incomplete, and comparing it would report a
    // difference that hides the real cause, so only clean runs are compared.
    if (!r.timed_out && !r.output_limited && r.status.success()) raw.difference = compare_tokens(r.out, read_file(t.ans));
    return raw;
  }

  // Here the program is not run directly: the judge is started with the program's path after "--"
  // and reports the verdict and the usage as one line of JSON. The test's input file holds the
  // judge's secret, not input for the program.
  Raw run_judged(const std::string& name, const DataFile& t, double wall_limit, int cpu) const {
    std::string hidden = read_file(t.in);
    while (!hidden.empty() && std::isspace(static_cast<unsigned char>(hidden.back()))) hidden.pop_back();
    const auto it = judges_.find(name);
    // A program that is absent from the manifest, or has "-" in the judge column, gets the default
    // judge.
    const std::string judge = it != judges_.end() && it->second != "-" ? it->second : "prime_judge";
    std::vector<std::string> argv{program(judge).string()};
    if (hidden.starts_with("adaptive")) {
      // "adaptive", "adaptive one|high" or "adaptive random S": the adversary and its tie-break
      std::vector<std::string> w;
      std::istringstream words(hidden);
      for (std::string word; words >> word;) w.push_back(word);
      // The words map to options by position: "adaptive random 7" becomes --adaptive --tie-break
      // random --tie-seed 7, while "adaptive" alone passes just the first option. Any other
      // content is handed over whole after --x.
      argv.push_back("--adaptive");
      if (w.size() >= 2) argv.insert(argv.end(), {"--tie-break", w[1]});
      if (w.size() >= 3) argv.insert(argv.end(), {"--tie-seed", w[2]});
    } else {
      argv.push_back("--x");
      argv.push_back(hidden);
    }
    for (const std::string& a : {std::string("--queries"), std::to_string(queries_), std::string("--time"),
                                 fmt::format("{:.3f}", wall_limit), std::string("--memory"),
                                 std::to_string(def_.memory_mib), std::string("--json"), std::string("--")})
      argv.push_back(a);
    argv.push_back(program(name).string());
    ck::RunOptions o;
    // The judge itself is told to stop the program at wall_limit. This outer timeout is 30 s
    // longer, so it acts only when the judge hangs: a limit of 3.6 s gives 33600 ms.
    o.timeout = std::chrono::milliseconds(static_cast<long>(wall_limit * 1000) + 30'000);
    o.cpu = cpu;
    const ck::RunResult r = ck::run(argv, "", o);
    nlohmann::json j;
    try {
      // Only the first line is parsed; without a newline, the whole output is.
      const std::string first = r.out.substr(0, r.out.find('\n'));
      j = nlohmann::json::parse(first);
      Raw raw;
      // "verdict" is required and throws when absent, while the other fields fall back to zero or
      // an empty text. Any exception here ends as an error that blames the judge, so a broken
      // judge is never counted against the program.
      raw.judge_verdict = j.at("verdict").get<std::string>();
      raw.judge_line = raw.judge_verdict + ": " + j.value("detail", std::string());
      raw.cpu = j.value("cpu_seconds", 0.0);
      raw.wall = j.value("wall_seconds", 0.0);
      raw.memory_kib = j.value("memory_kib", 0L);
      raw.timed_out = raw.judge_verdict == "time limit exceeded";
      return raw;
    } catch (const std::exception&) {
      throw std::runtime_error(def_.id + " " + t.name + ": the judge failed on " + name + ": " + r.status.describe() +
                               (last_line(r.err).empty() ? "" : ": " + last_line(r.err)));
    }
  }

  const Definition& def_;
  const Places& places_;
  const ProblemData& data_;
  bool interactive_;
  long memory_bytes_;
  long long queries_ = 0;
  std::map<std::string, std::string> judges_;
};

// The verdict of a run under the derived time limit.
RunRecord judge(const Definition& def, const std::string& program, std::size_t test, const Raw& raw, double limit,
                double shown_cut) {
  // The order of the tests below sets which cause wins when several apply: the wall-clock stop,
  // then CPU time, then memory, crash, output size and last the answer. A batch program that is
  // both too slow and wrong is thus reported as too slow.
  RunRecord r;
  r.program = program;
  r.test = test;
  r.cpu_seconds = raw.cpu;
  r.wall_seconds = raw.wall;
  r.memory_kib = raw.memory_kib;
  const long limit_kib = def.memory_mib * 1024;
  const auto set = [&](Verdict v, std::string detail) {
    r.verdict = v;
    r.detail = std::move(detail);
    return r;
  };
  if (raw.timed_out) {
    r.cut = true;
    return set(Verdict::time_limit_exceeded, fmt::format("stopped at the wall-clock cut, after {:.2f} s of CPU time",
                                                         raw.cpu));
  }
  if (!raw.judge_verdict.empty()) {  // the hidden prime: the judge's verdict, then the time limit
    const std::string& v = raw.judge_verdict;
    // The CPU limit overrides only these three judge verdicts. Another one, such as a wrong
    // answer, stands even if the program also used more CPU time than the limit.
    const bool ended = v == "accepted" || v == "runtime error" || v == "memory limit exceeded";
    if (ended && raw.cpu > limit)
      return set(Verdict::time_limit_exceeded, fmt::format("{:.3f} s of CPU time, above the limit of {} s", raw.cpu, limit));
    if (v == "accepted") return set(Verdict::accepted, "");
    if (v == "memory limit exceeded") return set(Verdict::memory_limit_exceeded, raw.judge_line);
    if (v == "runtime error") return set(Verdict::run_time_error, raw.judge_line);
    return set(Verdict::wrong_answer, raw.judge_line);
  }
  (void)shown_cut;
  if (raw.cpu > limit)
    return set(Verdict::time_limit_exceeded, fmt::format("{:.3f} s of CPU time, above the limit of {} s", raw.cpu, limit));
  const std::string status = raw.status.describe() + (raw.err_line.empty() ? "" : ": " + raw.err_line);
  // Three signs of a memory failure: the agreed exit code, a failed run that complained about
  // allocation, or a measured peak above the limit. The last applies even to a run that exited
  // normally. It has to come before the run-time error test, which would otherwise take the first
  // two.
  if ((raw.status.exited && raw.status.code == ck::kOutOfMemoryExit) ||
      (!raw.status.success() && raw.refused_allocation) || raw.memory_kib > limit_kib)
    return set(Verdict::memory_limit_exceeded,
               raw.memory_kib > limit_kib ? fmt::format("peak {} KiB above the limit; {}", raw.memory_kib, status) : status);
  if (!raw.status.success()) return set(Verdict::run_time_error, status);
  if (raw.output_limited) return set(Verdict::wrong_answer, fmt::format("more than {} MiB of output", kOutputLimit >> 20));
  if (raw.difference) return set(Verdict::wrong_answer, *raw.difference);
  return set(Verdict::accepted, "");
}

std::vector<std::string> group_names(const Definition& def) {
  // The samples come first and then the groups in the definition's order; the report's columns and
  // the mismatches of each program follow this order.
  std::vector<std::string> names{"sample"};
  for (const auto& g : def.groups) names.push_back(g.name);
  return names;
}

// Some group with tests expects another verdict than accepted.
bool declared_not_accepted(const ProblemMatrix& m, const Expectation& e) {
  // Going through the tests rather than the groups leaves out groups without tests; check reports
  // those separately.
  return std::any_of(m.data.tests.begin(), m.data.tests.end(),
                     [&](const DataFile& t) { return e.in(t.group) != Verdict::accepted; });
}

// The declared verdicts against what the runs show.
void check(ProblemMatrix& m) {
  const Definition& def = *m.def;
  // Lets a run that exceeded the memory limit satisfy a declared run-time error; the message still
  // names the verdict the run really got.
  const auto folded = [](Verdict v) { return v == Verdict::memory_limit_exceeded ? Verdict::run_time_error : v; };
  for (const auto& program : m.programs) {
    const Expectation& e = *def.expectation(program);
    std::vector<const RunRecord*> mine;
    for (const auto& r : m.runs)
      if (r.program == program) mine.push_back(&r);
    const bool all_accepted = std::all_of(mine.begin(), mine.end(), [](auto* r) { return r->verdict == Verdict::accepted; });
    if (declared_not_accepted(m, e) && all_accepted) {
      // The group is left empty because the fault concerns the whole program, and report then
      // marks its every cell. Skipping the groups avoids repeating the same finding for each one.
      m.mismatches.push_back({program, "", "", program + " is declared not accepted (" + e.why +
                                                   ") but passes every test: the tests are too weak to show it"});
      continue;
    }
    for (const auto& group : group_names(def)) {
      const Verdict want = e.in(group);
      std::vector<const RunRecord*> runs;
      for (auto* r : mine)
        if (m.data.tests[r->test].group == group) runs.push_back(r);
      const std::string name = verdict_name(want);
      if (runs.empty()) {
        // An empty group is a fault only if a failure was to be shown there; a sample group is
        // excused when the definition gives no sample calls.
        if (want != Verdict::accepted && !(group == "sample" && def.sample.calls.empty()))
          m.mismatches.push_back({program, group, name, "group " + group + " has no test to show " + name});
        continue;
      }
      // A group expected to be accepted has nothing to demonstrate, so it starts as shown. For an
      // expected failure, accepted runs are allowed but one must fail as declared: with wrong
      // answer expected, AC, AC, WA fits, AC, AC does not, and AC, TLE is reported at the TLE.
      bool shown = want == Verdict::accepted;
      for (auto* r : runs) {
        const Verdict got = folded(r->verdict);
        if (got == want) shown = true;
        if (got != Verdict::accepted && got != want) {
          m.mismatches.push_back({program, group, name,
                                  fmt::format("{} on {}: {} expected, got {} ({})", program, m.data.tests[r->test].name,
                                              name, verdict_name(r->verdict), r->detail)});
          shown = true;  // one message per group is enough
          break;
        }
      }
      if (!shown)
        m.mismatches.push_back({program, group, name,
                                fmt::format("{} on group {}: {} expected, but every test of the group is accepted",
                                            program, group, name)});
    }
  }
}

}  // namespace

// Works in a fixed order: build the data, run the pairs expected to be accepted, time the slowest
// of them again, derive the limit, run the pairs expected to fail, then judge everything under
// that limit. Disagreements with the definition are collected as mismatches, whereas an unknown or
// unbuilt program throws.
ProblemMatrix run_matrix(const Definition& def, const Places& places, const MatrixOptions& options) {
  const auto start = Clock::now();
  ProblemMatrix m;
  m.def = &def;
  m.data = build_data(def, places, options.jobs, false);
  m.unreached = unreached_bounds(def, m.data);
  for (const auto& f : m.data.pin_faults) m.mismatches.push_back({"", "", "", "test data: " + f});

  for (const auto& p : options.programs)
    if (!def.expectation(p)) throw std::runtime_error(def.id + ": no program " + p + " in " + def.file.string());
  for (const auto& [name, e] : def.programs)
    if (options.programs.empty() || std::find(options.programs.begin(), options.programs.end(), name) != options.programs.end())
      m.programs.push_back(name);

  // m.data must be filled before this, and must not be replaced afterwards, because the runner
  // keeps a reference to it.
  Runner runner(def, places, m.data);
  for (const auto& [name, judge] : runner.judges())
    if (!def.expectation(name))
      m.mismatches.push_back({name, "", "", name + " is built for " + def.id +
                                                 " (bin/programs.tsv) but has no expected verdict in its problem.yaml"});

  // Every (program, test) pair to run; the first pass takes the accepted ones of every program
  // declared accepted somewhere, so that the time limit does not depend on --program.
  struct Job {
    std::string program;
    std::size_t test;
    bool first_pass;
    Raw raw;
  };
  std::vector<Job> jobs;
  const auto shown = [&](const std::string& p) { return std::find(m.programs.begin(), m.programs.end(), p) != m.programs.end(); };
  for (const auto& [name, e] : def.programs) {
    for (std::size_t t = 0; t < m.data.tests.size(); ++t) {
      const bool accepted_here = e.in(m.data.tests[t].group) == Verdict::accepted;
      // A program that was not selected still runs where it is expected to be accepted, and its
      // times count for the limit, but its runs are left out of the results at the end.
      if (accepted_here || shown(name)) jobs.push_back({name, t, accepted_here, {}});
    }
  }
  for (const auto& j : jobs) runner.program(j.program);  // every program is there before anything runs

  std::vector<std::size_t> first, second;
  for (std::size_t i = 0; i < jobs.size(); ++i) (jobs[i].first_pass ? first : second).push_back(i);
  {
    Progress progress(def.id + " first pass", first.size());
    parallel(first.size(), options.jobs, [&](std::size_t k, int cpu) {
      // Each k writes to its own job and the vector no longer grows, so the parallel calls need no
      // lock.
      Job& j = jobs[first[k]];
      j.raw = runner.run(j.program, j.test, options.provisional_seconds, cpu);
      progress.step();
    });
  }

  // Each accepted program's slowest cleanly accepted test, timed again.
  std::map<std::string, std::size_t> slowest;  // program -> job index
  for (std::size_t i : first) {
    const Job& j = jobs[i];
    // With a limit of 1e18 no CPU time is too long, so this filters out only runs that were
    // stopped, crashed, used too much memory or gave a wrong answer; such runs must not shape the
    // time limit.
    const RunRecord r = judge(def, j.program, j.test, j.raw, 1e18, 0);
    if (r.verdict != Verdict::accepted) continue;
    const auto it = slowest.find(j.program);
    // The strict comparison keeps the earlier test when two took equally long.
    if (it == slowest.end() || jobs[it->second].raw.cpu < j.raw.cpu) slowest[j.program] = i;
  }
  std::vector<std::pair<std::string, std::size_t>> timed;
  for (const auto& [name, e] : def.programs)
    if (slowest.count(name)) timed.emplace_back(name, slowest[name]);
  std::vector<std::vector<double>> times(timed.size());
  const int repeats = options.quick ? 0 : def.time.repeats;
  {
    // One flat list holds the repeats of all programs one after another. With 3 repeats, k from 0
    // to 2 belongs to program 0 and k from 3 to 5 to program 1, so k / repeats finds the program.
    std::vector<double> all(timed.size() * repeats);
    Progress progress(def.id + " timing", all.size());
    parallel(all.size(), options.jobs, [&](std::size_t k, int cpu) {
      const Job& j = jobs[timed[k / repeats].second];
      const Raw raw = runner.run(j.program, j.test, options.provisional_seconds, cpu);
      all[k] = raw.cpu;
      progress.step();
    });
    for (std::size_t p = 0; p < timed.size(); ++p) {
      // In quick mode nothing is repeated and the time of the first pass serves as the single
      // measurement, so the minimum and maximum taken below have a value to point at.
      if (repeats == 0) times[p] = {jobs[timed[p].second].raw.cpu};
      else times[p].assign(all.begin() + p * repeats, all.begin() + (p + 1) * repeats);
    }
  }
  double slowest_median = 0;
  for (std::size_t p = 0; p < timed.size(); ++p) {
    Timing t;
    t.program = timed[p].first;
    t.test = m.data.tests[jobs[timed[p].second].test].name;
    t.runs = times[p];
    t.median = median_of(t.runs);
    t.min = *std::min_element(t.runs.begin(), t.runs.end());
    t.max = *std::max_element(t.runs.begin(), t.runs.end());
    slowest_median = std::max(slowest_median, t.median);
    m.timing.push_back(std::move(t));
  }
  if (m.timing.empty()) m.warnings.push_back("no accepted run to measure: the time limit is the resolution");
  // The slowest median times the safety factor, rounded up. For example, a median of 0.42 s, a
  // factor of 3 and a resolution of 0.5 give 1.26 and so a limit of 1.5 s.
  m.time_limit = round_up(slowest_median * def.time.ac_to_time_limit, def.time.resolution);
  const double tle_line = m.time_limit * def.time.time_limit_to_tle;
  // The cut is wall-clock time, so it lies beyond the line by a fifth, or by 0.5 s if that is
  // more: a line of 3 s gives 3.6 s, and a line of 2 s gives 2.5 s.
  m.cut = tle_line + std::max(0.5, 0.2 * tle_line);
  for (const auto& t : m.timing) {
    // Repeats the derivation with the slowest run in place of the median. If that gives a higher
    // limit, the measurement is noisy enough that another run of the tool could choose a different
    // one.
    const double from_max = round_up(t.max * def.time.ac_to_time_limit, def.time.resolution);
    if (from_max > m.time_limit)
      m.warnings.push_back(fmt::format("{}: the spread of its slowest test ({} s to {} s) reaches the limit's margin: "
                                       "its slowest run would give a limit of {} s, not {} s",
                                       t.program, seconds(t.min), seconds(t.max), from_max, m.time_limit));
  }

  // The second pass: the runs declared to fail somewhere, longest first (those declared too slow).
  std::stable_sort(second.begin(), second.end(), [&](std::size_t a, std::size_t b) {
    const auto slow = [&](std::size_t i) {
      return def.expectation(jobs[i].program)->in(m.data.tests[jobs[i].test].group) == Verdict::time_limit_exceeded;
    };
    // The sort is stable, so within the slow and the other runs the order of the jobs is kept.
    return slow(a) && !slow(b);
  });
  {
    Progress progress(def.id + " second pass", second.size());
    parallel(second.size(), options.jobs, [&](std::size_t k, int cpu) {
      Job& j = jobs[second[k]];
      j.raw = runner.run(j.program, j.test, m.cut, cpu);
      // Stopped at the cut with little CPU time: the start was starved by other work on the
      // machine rather than the program slow, so it runs once more.
      if (j.raw.timed_out && j.raw.cpu < tle_line) j.raw = runner.run(j.program, j.test, m.cut, cpu);
      progress.step();
    });
  }

  // First-pass runs are judged here by the final limit too, so a run that passed the filter above
  // can still become too slow and show up as a mismatch.
  for (const auto& j : jobs)
    if (shown(j.program)) m.runs.push_back(judge(def, j.program, j.test, j.raw, m.time_limit, m.cut));
  std::sort(m.runs.begin(), m.runs.end(), [&](const RunRecord& a, const RunRecord& b) {
    const auto rank = [&](const std::string& p) {
      return std::find(m.programs.begin(), m.programs.end(), p) - m.programs.begin();
    };
    return rank(a.program) != rank(b.program) ? rank(a.program) < rank(b.program) : a.test < b.test;
  });
  for (const auto& r : m.runs) {
    if (r.verdict != Verdict::time_limit_exceeded || r.cut) continue;
    // Points out failures that are too close to call. With a limit of 1.5 s and a line of 3 s, a
    // run that finished after 2.2 s gets the warning and one that took 3.4 s does not; runs
    // stopped at the cut were skipped above.
    if (r.cpu_seconds < tle_line)
      m.warnings.push_back(fmt::format("{} on {}: too slow at {} s, but within {} x the limit ({} s): the test does "
                                       "not show it needs more than that",
                                       r.program, m.data.tests[r.test].name, seconds(r.cpu_seconds),
                                       def.time.time_limit_to_tle, seconds(tle_line)));
  }
  check(m);
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return m;
}

std::string report(const ProblemMatrix& m) {
  const Definition& def = *m.def;
  std::string s = fmt::format("{} ({}): {} tests; time limit {} s, memory {} MiB; runs stopped after {} s; {:.1f} s\n",
                              def.id, def.name, m.data.tests.size(), m.time_limit, def.memory_mib, seconds(m.cut),
                              m.seconds);
  const auto groups = group_names(def);
  std::set<std::pair<std::string, std::string>> wrong;  // (program, group) with a mismatch
  for (const auto& x : m.mismatches)
    if (!x.program.empty()) wrong.insert({x.program, x.group});
  // Cells: worst verdict and largest time.
  const auto rank = [](Verdict v) {
    switch (v) {
      case Verdict::accepted: return 0;
      case Verdict::wrong_answer: return 1;
      case Verdict::time_limit_exceeded: return 2;
      case Verdict::memory_limit_exceeded: return 3;
      case Verdict::run_time_error: return 4;
    }
    return 5;
  };
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> head{"program"};
  for (const auto& g : groups) {
    std::size_t n = 0;
    for (const auto& t : m.data.tests) n += t.group == g;
    head.push_back(fmt::format("{} ({})", g, n));
  }
  rows.push_back(head);
  for (const auto& p : m.programs) {
    std::vector<std::string> row{p};
    for (const auto& g : groups) {
      std::optional<Verdict> worst;
      double time = 0;
      bool cut = false;
      for (const auto& r : m.runs) {
        if (r.program != p || m.data.tests[r.test].group != g) continue;
        if (!worst || rank(r.verdict) > rank(*worst)) worst = r.verdict;
        time = std::max(time, r.cpu_seconds);
        cut = cut || r.cut;
      }
      // A cell reads "AC 0.42", or "-" when the group has no runs. After a stopped run the true
      // time is unknown, so the cell gives the line that such a run is held to exceed, as in "TLE
      // >3.00".
      std::string cell = !worst ? "-"
                         : cut  ? short_name(*worst) + " >" + fmt::format("{:.2f}", m.time_limit * def.time.time_limit_to_tle)
                                : short_name(*worst) + " " + seconds(time);
      if (wrong.count({p, g}) || wrong.count({p, ""})) cell += " !";
      row.push_back(cell);
    }
    rows.push_back(row);
  }
  // Every row has one cell per heading, so the widths found over all rows fit each of them; the
  // heading counts as a row as well.
  std::vector<std::size_t> width(head.size(), 0);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  for (const auto& row : rows) {
    std::string line = " ";
    for (std::size_t c = 0; c < row.size(); ++c) line += " " + row[c] + std::string(width[c] - row[c].size() + 1, ' ');
    while (!line.empty() && line.back() == ' ') line.pop_back();
    s += line + "\n";
  }
  if (!m.timing.empty()) {
    s += "  time limit from the slowest accepted tests (CPU seconds over the repeated runs):\n";
    std::size_t pw = 0, tw = 0;
    for (const auto& t : m.timing) {
      pw = std::max(pw, t.program.size());
      tw = std::max(tw, t.test.size());
    }
    for (const auto& t : m.timing)
      s += fmt::format("    {:<{}}  {:<{}}  median {:.3f}  spread {:.3f}..{:.3f} ({} {})\n", t.program, pw, t.test, tw,
                       t.median, t.min, t.max, t.runs.size(), t.runs.size() == 1 ? "run" : "runs");
  }
  std::vector<std::string> unreached, unreported;
  for (const auto& u : m.unreached) (u.find(kUnreported) == std::string::npos ? unreached : unreported).push_back(u);
  const auto list = [](const std::vector<std::string>& v, std::string_view cut) {
    std::string out;
    // When the cut text does not occur, find returns npos and substr keeps the whole entry, which
    // is what the first list wants.
    for (const auto& u : v) out += (out.empty() ? " " : ", ") + u.substr(0, u.find(cut));
    return out;
  };
  s += unreached.empty() ? "  every bound is reached at its minimum and maximum\n"
                         : "  bounds no test reaches:" + list(unreached, "\x01") + "\n";
  if (!unreported.empty()) s += "  bounds the validator reports no coverage of:" + list(unreported, kUnreported) + "\n";
  for (const auto& w : m.warnings) s += "  warning: " + w + "\n";
  for (const auto& x : m.mismatches) s += "  MISMATCH: " + x.message + "\n";
  return s;
}

// The ordered type keeps the keys in the order they are written here, so outputs can be compared
// as text. Measured times are rounded to milliseconds (1.23456 becomes 1.235); the limit is
// written as derived.
nlohmann::ordered_json to_json(const std::vector<ProblemMatrix>& matrices) {
  nlohmann::ordered_json problems = nlohmann::ordered_json::array();
  const auto rounded = [](double x) { return std::round(x * 1000) / 1000; };
  for (const auto& m : matrices) {
    nlohmann::ordered_json p;
    p["problem"] = m.def->id;
    p["time_limit"] = m.time_limit;
    p["memory_mib"] = m.def->memory_mib;
    p["cut_seconds"] = rounded(m.cut);
    p["data_dir"] = m.data.dir.string();
    p["tests"] = nlohmann::ordered_json::array();
    for (const auto& t : m.data.tests)
      p["tests"].push_back({{"name", t.name}, {"group", t.group}, {"call", t.call->text}, {"in", t.in.string()},
                            {"ans", t.ans.string()}});
    p["results"] = nlohmann::ordered_json::array();
    for (const auto& r : m.runs)
      p["results"].push_back({{"program", r.program}, {"test", m.data.tests[r.test].name},
                              {"verdict", verdict_name(r.verdict)}, {"cpu_seconds", rounded(r.cpu_seconds)},
                              {"wall_seconds", rounded(r.wall_seconds)}, {"memory_kib", r.memory_kib},
                              {"detail", r.detail}});
    p["timing"] = nlohmann::ordered_json::array();
    for (const auto& t : m.timing) {
      nlohmann::ordered_json runs = nlohmann::ordered_json::array();
      for (double x : t.runs) runs.push_back(rounded(x));
      p["timing"].push_back({{"program", t.program}, {"test", t.test}, {"median", rounded(t.median)},
                             {"min", rounded(t.min)}, {"max", rounded(t.max)}, {"runs", runs}});
    }
    // These entries keep the note that report strips, so a reader can still tell bounds not
    // reached from bounds not reported.
    p["unreached_bounds"] = m.unreached;
    p["warnings"] = m.warnings;
    p["mismatches"] = nlohmann::ordered_json::array();
    for (const auto& x : m.mismatches)
      p["mismatches"].push_back({{"program", x.program}, {"group", x.group}, {"expected", x.expected},
                                 {"message", x.message}});
    problems.push_back(std::move(p));
  }
  // The braces hold one pair of a name and a value, which the library turns into an object with a
  // single key, not an array.
  return {{"problems", problems}};
}

}  // namespace jury
