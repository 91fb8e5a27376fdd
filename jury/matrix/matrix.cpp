/*
 * Runs the chosen programs of a definition on its tests, holds the outcomes against the declared
 * verdicts and the time limit, and renders the result as text or JSON. run_matrix fills one
 * ProblemMatrix in steps: test data, parallel runs, repeated timing of selected slow runs, then
 * checks that append mismatches, warnings or tool failures instead of throwing. The order matters:
 * the runs must be in their final order before the timing step keeps pointers into them, and the
 * tool check must precede the limit and verdict checks, which a tool failure suppresses. report
 * and to_json only read the finished matrix.
 */
#include "matrix/matrix.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "judging/compile.h"
#include "base/files.h"
#include "base/parallel.h"
#include "judging/programs.h"
#include "judging/time_limit.h"
#include "base/progress.h"
#include "base/sha256.h"

namespace fs = std::filesystem;

namespace jury {

namespace {

using Clock = std::chrono::steady_clock;
// report() recognises one kind of unreached entry by searching for this exact text and cuts it off
// when listing. It has to stay equal to the wording inside the entries, or they would be listed
// among the bounds no test reaches.
constexpr std::string_view kUnreported = " (the validator reports no coverage of it)";

std::string secs(double s) { return fmt::format("{:.2f}", s); }

// The programs of the problem in bin/programs.tsv (problem, program, kind, judge).
std::vector<std::string> manifest(const Places& places, const std::string& problem) {
  // A file that cannot be opened gives an empty list, not an error, so run_matrix then reports no
  // program built without an expected verdict.
  std::vector<std::string> out;
  std::ifstream in(places.bin / "programs.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string p, program;
    // A line counts only if it has a second field; a line with no tab fails the second getline and
    // is skipped. The columns after the program are not read.
    if (std::getline(l, p, '\t') && std::getline(l, program, '\t') && p == problem) out.push_back(program);
  }
  return out;
}

// The record refers to its test by index, so the order of ProblemData::tests must not change once
// runs are recorded: the checks and both output functions look up names and groups through it.
RunRecord record(const std::string& program, std::size_t test, const Run& r) {
  RunRecord rec;
  rec.program = program;
  rec.test = test;
  rec.verdict = r.verdict;
  rec.cpu_seconds = r.cpu_seconds;
  rec.wall_seconds = r.wall_seconds;
  rec.memory_kib = r.memory_kib;
  rec.cut = r.stopped;
  rec.attempts = r.attempts;
  rec.held_seconds = r.held_seconds;
  rec.detail = r.detail;
  rec.message = r.message;
  rec.failed_tool = r.failed_tool;
  rec.counts = r.counts;
  return rec;
}

// Each protocol bound from the interactor's counts of the accepted runs: reached when one of
// them counted its max; unreached (and said so) otherwise.
void protocol_bounds(ProblemMatrix& m) {
  for (const Bound& b : m.def->limits) {
    if (!b.protocol || !b.max || !b.max->value) continue;
    ProtocolBound pb{b.name, *b.max->value, std::nullopt, "", ""};
    // Keeps the largest count over the accepted runs; on a tie the earlier run stays named. With
    // counts 10, 40, 40 and a max of 50, the first run with 40 is kept, and since 40 < 50 the
    // bound is listed as unreached.
    for (const auto& r : m.runs) {
      const auto c = r.counts.find(b.name);
      if (r.verdict != Verdict::accepted || c == r.counts.end() || (pb.largest && c->second <= *pb.largest)) continue;
      pb.largest = c->second;
      pb.program = r.program;
      pb.test = m.data.tests[r.test].name;
    }
    if (!pb.largest)
      m.unreached.push_back(fmt::format("{} max ({}): no accepted run reports the interactor's count of it", b.name,
                                        pb.max));
    else if (*pb.largest < pb.max)
      m.unreached.push_back(fmt::format("{} max ({}): the accepted runs count at most {}", b.name, pb.max, *pb.largest));
    // The bound is stored whether reached or not. One that no accepted run counted keeps an empty
    // largest, which report() leaves out and to_json() writes as null.
    m.protocol.push_back(std::move(pb));
  }
}

// Some group with tests expects another verdict than accepted.
bool declared_not_accepted(const ProblemMatrix& m, const Expectation& e) {
  // Goes through the tests, not the groups, so a group without tests cannot make this true. Such a
  // group gets its own mismatch in check_verdicts.
  return std::any_of(m.data.tests.begin(), m.data.tests.end(),
                     [&](const DataFile& t) { return !e.in(t.group).only_accepted(); });
}

// The order here, sample first and then the definition's own, is the column order in report() and
// the order in which check_verdicts lists its mismatches.
std::vector<std::string> all_groups(const Definition& def) {
  std::vector<std::string> names{"sample"};
  for (const auto& g : def.groups) names.push_back(g.name);
  return names;
}

// The declared verdicts against what the runs show.
void check_verdicts(ProblemMatrix& m) {
  const Definition& def = *m.def;
  for (const auto& program : m.programs) {
    // Dereferenced without a check because m.programs is filled only with names taken from
    // def.programs.
    const Expectation& e = *def.expectation(program);
    std::vector<const RunRecord*> mine;
    for (const auto& r : m.runs)
      if (r.program == program) mine.push_back(&r);
    // all_of is also true for a program with no runs, but without tests declared_not_accepted is
    // false, so an empty matrix does not raise the mismatch below.
    const bool all_accepted = std::all_of(mine.begin(), mine.end(), [](auto* r) { return r->verdict == Verdict::accepted; });
    if (declared_not_accepted(m, e) && all_accepted) {
      m.mismatches.push_back({program, "", "", program + " is declared not accepted (" + e.why +
                                                   ") but passes every test: the tests are too weak to show it"});
      // One mismatch stands for the whole program: its group is empty, which makes report() mark
      // every cell of the row, and the checks by group would only repeat it.
      continue;
    }
    for (const auto& group : all_groups(def)) {
      const VerdictSet want = e.in(group);
      std::vector<const RunRecord*> runs;
      for (auto* r : mine)
        if (m.data.tests[r->test].group == group) runs.push_back(r);
      const std::string name = want.names();
      if (runs.empty()) {
        // An empty group is a mismatch only when something other than acceptance had to be shown
        // on it. The sample group is exempt when the definition lists no sample tests, since
        // nothing could be shown there.
        if (!want.only_accepted() && !(group == "sample" && def.sample.tests.empty()))
          m.mismatches.push_back({program, group, name, "group " + group + " has no test to show " + name});
        continue;
      }
      // Built in the same order as runs, so the index that unmet() returns for the offending
      // verdict also picks the run to quote in the message.
      std::vector<Verdict> verdicts;
      for (auto* r : runs) verdicts.push_back(r->verdict);
      const auto miss = unmet(want, verdicts);
      if (!miss) continue;
      if (miss->none_required) {
        m.mismatches.push_back({program, group, name,
                                fmt::format("{} on group {}: {} expected, but every test of the group is accepted",
                                            program, group, name)});
      } else {
        const RunRecord& r = *runs[miss->index];
        m.mismatches.push_back({program, group, name,
                                fmt::format("{} on {}: {} expected, got {} ({})", program, m.data.tests[r.test].name,
                                            name, verdict_name(r.verdict), r.detail)});
      }
    }
  }
  // A test meant to catch a program must catch it.
  for (const auto& t : m.data.tests)
    for (const std::string& p : t.entry->catches) {
      // A program left out through options.programs has no runs, so the search finds nothing and
      // the test's claim about it goes unchecked. Any verdict other than accepted counts as
      // caught.
      const auto it = std::find_if(m.runs.begin(), m.runs.end(), [&](const RunRecord& r) {
        return r.program == p && m.data.tests[r.test].name == t.name;
      });
      if (it != m.runs.end() && it->verdict == Verdict::accepted)
        m.mismatches.push_back({p, t.group, "", fmt::format("{} is meant to catch {} ({}), but {} passes it", t.name,
                                                            p, t.entry->why, p)});
    }
}

// The bound a program's declared verdicts on a group set on the time limit (time_limit.h): the
// declared set read as the package's rule, permitted {AC} and the set, required the set.
RuleBound declared_bound(const Expectation& e, const std::string& group) {
  const VerdictSet want = e.in(group);
  // A group declared only accepted has no required verdict, hence the nullopt. A group declared
  // only too slow takes the other path: accepted and too slow are permitted, and too slow is
  // required.
  if (want.only_accepted()) return bound_of(want, std::nullopt, "");
  return bound_of(want.folded() | VerdictSet{Verdict::accepted}, want.folded(), "");
}

// The limit against the runs, by the one rule of time_limit.h: too tight for a program whose
// runs bound it from below (the timed medians standing for their tests), too loose for one
// declared too slow.
void check_limit(ProblemMatrix& m) {
  const Definition& def = *m.def;
  const double limit = m.policy.time_limit, ac = def.time.ac_to_time_limit, cut = m.policy.cut();
  // Keyed by program and test name, because timing records carry names and not indices. Test names
  // therefore have to be unique, or a median would stand in for the wrong run.
  std::map<std::pair<std::string, std::string>, double> medians;
  for (auto& t : m.timing) {
    // How many times the median fits into the limit: a limit of 2 s over a median of 0.5 s gives
    // 4. A median of zero gives 0 instead of a division by zero.
    t.headroom = t.median > 0 ? limit / t.median : 0;
    medians[{t.program, t.test}] = t.median;
  }
  std::vector<BoundRun> runs;
  for (const auto& r : m.runs) {
    const DataFile& t = m.data.tests[r.test];
    const RuleBound b = declared_bound(*def.expectation(r.program), t.group);
    BoundRun br{r.program, t.name, b.lower, b.upper, r.verdict, r.cpu_seconds, r.cut, cut};
    // Only the CPU time is replaced by the median; the verdict and the stopped flag remain those
    // of the matrix run. That fits because repeats with another verdict were left out of the
    // timing.
    if (const auto it = medians.find({r.program, t.name}); it != medians.end()) br.cpu_seconds = it->second;
    runs.push_back(std::move(br));
  }
  const TimeLimitBounds bounds =
      time_limit_bounds(runs, {def.time.ac_to_time_limit, def.time.time_limit_to_tle, def.time.resolution});
  // Either end of the window stays empty when no run bounds the limit from that side; report()
  // then prints "none" and to_json() writes null.
  if (bounds.slowest_lower) {
    const LimitEnd& e = *bounds.slowest_lower;
    m.window.slowest_accepted = WindowEnd{e.program, e.test, e.seconds, false};
  }
  if (bounds.fastest_upper) {
    const LimitEnd& e = *bounds.fastest_upper;
    m.window.fastest_too_slow = WindowEnd{e.program, e.test, e.seconds, e.stopped};
  }
  // These mismatches name no group, as the limit concerns the whole program, so report() marks
  // every cell of its row.
  for (const LimitFault& f : limit_faults(bounds, limit)) m.mismatches.push_back({f.program, "", "", f.message});
  // Warns when the median fits but the slowest repeat does not. With a factor of 2 and a limit of
  // 2 s, a median of 0.9 s gives 1.8 and fits, while a maximum of 1.1 s gives 2.2 and does not.
  // The 1e-9 keeps a product equal to the limit, but for floating-point rounding, from counting as
  // above it.
  for (const auto& t : m.timing)
    if (t.median * ac <= limit + 1e-9 && t.max * ac > limit + 1e-9)
      m.warnings.push_back(fmt::format("{}: the spread of its slowest test ({} s to {} s) crosses the bound: {} x its "
                                       "slowest run is {} s, above the limit {}",
                                       t.program, secs(t.min), secs(t.max), ac, secs(t.max * ac), seconds_text(limit)));
  // A program that may be too slow, accepted within ac_to_time_limit of the limit: another
  // machine's load may well judge that run too slow.
  for (const auto& r : m.runs) {
    // With a factor of 2 and a limit of 2 s, a run accepted at 1.2 s passes this filter, as 2.4 >
    // 2. It is warned about only if its group's declared verdicts include too slow; for other
    // programs the limit check above applies.
    if (r.verdict != Verdict::accepted || r.cpu_seconds * ac <= limit) continue;
    const Expectation* e = def.expectation(r.program);
    if (!e || !e->in(m.data.tests[r.test].group).contains(Verdict::time_limit_exceeded)) continue;
    m.warnings.push_back(fmt::format("{} on {}: accepted at {} s, within {} x the limit {}: on a busier machine "
                                     "the run may be too slow",
                                     r.program, m.data.tests[r.test].name, secs(r.cpu_seconds), ac,
                                     seconds_text(limit)));
  }
  for (const auto& r : m.runs) {
    // A run that was stopped is left out here; this concerns runs that ended by themselves, too
    // slow but with less CPU time than the cut.
    if (r.verdict != Verdict::time_limit_exceeded || r.cut) continue;
    if (r.cpu_seconds < cut)
      m.warnings.push_back(fmt::format("{} on {}: too slow at {} s, but within {} x the limit ({} s): the test does "
                                       "not show it needs more than that",
                                       r.program, m.data.tests[r.test].name, secs(r.cpu_seconds),
                                       def.time.time_limit_to_tle, secs(cut)));
  }
}

// The tools that failed, each once: the first run it failed on, and how many more.
void check_tools(ProblemMatrix& m) {
  // A vector searched linearly, not a map, so that the failures keep the order in which they first
  // occur. The pointers lead into m.runs, which does not change while this function runs.
  std::vector<std::pair<std::string, std::pair<const RunRecord*, int>>> tools;  // in the order of the runs
  for (const auto& r : m.runs) {
    if (r.verdict != Verdict::judge_error) continue;
    const std::string tool = r.failed_tool.empty() ? "the judging" : r.failed_tool;
    auto it = std::find_if(tools.begin(), tools.end(), [&](const auto& t) { return t.first == tool; });
    // A new tool starts at zero because the line below counts this run as well. Three failed runs
    // of one tool thus end as n = 3 and read as "2 more runs failed alike".
    if (it == tools.end()) it = tools.insert(tools.end(), {tool, {&r, 0}});
    ++it->second.second;
  }
  for (const auto& [tool, first] : tools) {
    const auto& [r, n] = first;
    m.tool_failures.push_back(fmt::format("{} (on {}, judging {}){}", r->detail, m.data.tests[r->test].name, r->program,
                                          n > 1 ? fmt::format("; {} more runs failed alike", n - 1) : ""));
  }
}

// Test files with the same bytes: one of them adds nothing.
void check_duplicates(ProblemMatrix& m) {
  // emplace keeps the first test with a given hash, so of three identical inputs the second and
  // the third are both reported against the first. Only the input files are hashed, not the
  // answers.
  std::map<std::string, std::string> first;  // hash -> test name
  for (const auto& t : m.data.tests) {
    const std::string h = sha256_hex(read_file(t.in));
    const auto [it, fresh] = first.emplace(h, t.name);
    if (!fresh) m.warnings.push_back(t.name + " is byte-identical to " + it->second);
  }
}

}  // namespace

// Throws for a requested program the definition does not know; what it finds about the data, the
// verdicts or the limit is collected in the returned matrix instead, so one call shows all of it.
ProblemMatrix run_matrix(const Definition& def, const Places& places, const MatrixOptions& options) {
  const auto start = Clock::now();
  ProblemMatrix m;
  // Only a pointer is kept, and report() and to_json() follow it, so the definition must outlive
  // the returned matrix.
  m.def = &def;
  // The limit and the cut come from the definition alone, before anything runs. check_limit later
  // compares the measurements with them and does not change them.
  m.policy = policy_of(def);
  m.data = build_data(def, places, options.jobs, false);
  m.unreached = unreached_bounds(def, m.data);
  for (const auto& f : m.data.pin_faults) m.mismatches.push_back({"", "", "", "test data: " + f});

  for (const auto& p : options.programs)
    if (!def.expectation(p)) throw std::runtime_error(def.id + ": no program " + p + " in " + def.file.string());
  for (const auto& [name, e] : def.programs)
    if (options.programs.empty() || std::find(options.programs.begin(), options.programs.end(), name) != options.programs.end())
      m.programs.push_back(name);
  // Not narrowed by options.programs: a built program without an expected verdict is reported even
  // when only other programs were asked for.
  for (const auto& name : manifest(places, def.id))
    if (!def.expectation(name))
      m.mismatches.push_back({name, "", "", name + " is built for " + def.id +
                                                 " (bin/programs.tsv) but has no expected verdict in its problem.yaml"});

  Judge judge = judge_of(def, places);
  // Has to live until the last judge_run, which is in the timing step near the end, because the
  // judge works in this directory throughout.
  const TempDir scratch("ck-matrix");
  judge.scratch = scratch.path();
  // Every program's command, those compiled from a source compiled now (in parallel).
  std::map<std::string, std::vector<std::string>> command;
  // Gives every program an entry up front, so the later lookups with operator[] find an existing
  // key and insert nothing while the workers run.
  for (const auto& p : m.programs) command[p];
  {
    std::vector<std::string> names;
    for (const auto& [p, c] : command) names.push_back(p);
    // Each worker writes only the slot of its own index; the map itself is filled afterwards, on
    // one thread.
    std::vector<std::vector<std::string>> got(names.size());
    parallel(names.size(), options.jobs, [&](std::size_t i, int) { got[i] = program_command(def, places, names[i]); });
    for (std::size_t i = 0; i < names.size(); ++i) command[names[i]] = std::move(got[i]);
  }

  // Every (program, test); the ones declared too slow first, as they take longest.
  struct Job {
    std::string program;
    std::size_t test;
  };
  std::vector<Job> jobs;
  for (const auto& p : m.programs)
    for (std::size_t t = 0; t < m.data.tests.size(); ++t) jobs.push_back({p, t});
  // A stable sort, so within the slow jobs and within the rest the order by program and then by
  // test is kept.
  std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) {
    const auto slow = [&](const Job& j) {
      return def.expectation(j.program)->in(m.data.tests[j.test].group).contains(Verdict::time_limit_exceeded);
    };
    return slow(a) && !slow(b);
  });
  // Sized in advance so that each worker stores into its own element and the outcome does not
  // depend on which job finishes first.
  std::vector<Run> results(jobs.size());
  {
    Progress progress(def.id + " runs", jobs.size());
    parallel(jobs.size(), options.jobs, [&](std::size_t k, int cpu) {
      const Job& j = jobs[k];
      RunRequest request;
      request.cpu = cpu;
      request.validator_args = output_validator_args(def, m.data.tests[j.test].group);
      results[k] = judge_run(judge, command[j.program], m.data.tests[j.test].in, m.data.tests[j.test].ans, request);
      progress.step();
    });
  }
  for (std::size_t k = 0; k < jobs.size(); ++k) m.runs.push_back(record(jobs[k].program, jobs[k].test, results[k]));
  protocol_bounds(m);
  // Brings the runs from job order back to the definition's program order, then test order. This
  // must happen before the timing step, which keeps pointers to elements of m.runs that a later
  // sort or growth would spoil.
  std::sort(m.runs.begin(), m.runs.end(), [&](const RunRecord& a, const RunRecord& b) {
    const auto rank = [&](const std::string& p) {
      return std::find(m.programs.begin(), m.programs.end(), p) - m.programs.begin();
    };
    return rank(a.program) != rank(b.program) ? rank(a.program) < rank(b.program) : a.test < b.test;
  });

  // Each program whose runs bound the limit from below somewhere (time_limit.h): its slowest
  // such run that is not too slow, timed again; the repeated runs of the same verdict count.
  std::vector<std::pair<std::string, const RunRecord*>> timed;
  for (const auto& p : m.programs) {
    const Expectation& e = *def.expectation(p);
    // The strict comparison below keeps the earliest test on a tie. A program with no run that
    // bounds the limit from below is not timed at all.
    const RunRecord* slowest = nullptr;
    for (const auto& r : m.runs)
      if (r.program == p && r.verdict != Verdict::time_limit_exceeded && r.verdict != Verdict::judge_error &&
          declared_bound(e, m.data.tests[r.test].group).lower && (!slowest || r.cpu_seconds > slowest->cpu_seconds))
        slowest = &r;
    if (slowest) timed.emplace_back(p, slowest);
  }
  const int repeats = options.quick ? 0 : def.time.repeats;
  // A flat table with `repeats` slots per timed program, where -1 means no usable time. With 3
  // repeats, slot 7 belongs to timed[2] and is its second repeat. Under quick the table is empty,
  // so the division by repeats in the worker is never reached.
  std::vector<double> times(timed.size() * static_cast<std::size_t>(repeats), -1);
  {
    Progress progress(def.id + " timing", times.size());
    parallel(times.size(), options.jobs, [&](std::size_t k, int cpu) {
      const auto& [p, r] = timed[k / static_cast<std::size_t>(repeats)];
      const DataFile& t = m.data.tests[r->test];
      RunRequest request;
      request.cpu = cpu;
      request.validator_args = output_validator_args(def, t.group);
      const Run again = judge_run(judge, command[p], t.in, t.ans, request);
      // A repeat that ends with another verdict, a failed tool included, leaves its slot at -1 and
      // so does not distort the median.
      if (again.verdict == r->verdict) times[k] = again.cpu_seconds;
      progress.step();
    });
  }
  for (std::size_t i = 0; i < timed.size(); ++i) {
    TimingRecord t;
    t.program = timed[i].first;
    t.test = m.data.tests[timed[i].second->test].name;
    for (int k = 0; k < repeats; ++k)
      if (const double x = times[i * static_cast<std::size_t>(repeats) + static_cast<std::size_t>(k)]; x >= 0)
        t.runs.push_back(x);
    // Without a usable repeat, as always under quick, the time from the matrix run stands alone,
    // so median, min and max have at least one value to work on.
    if (t.runs.empty()) t.runs = {timed[i].second->cpu_seconds};
    t.median = median(t.runs);
    t.min = *std::min_element(t.runs.begin(), t.runs.end());
    t.max = *std::max_element(t.runs.begin(), t.runs.end());
    m.timing.push_back(std::move(t));
  }
  check_tools(m);
  check_duplicates(m);
  // A tool that failed leaves the runs unjudged: their verdicts say nothing about the programs.
  if (m.tool_failures.empty()) {
    check_limit(m);
    check_verdicts(m);
  }
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return m;
}

std::string report(const ProblemMatrix& m) {
  const Definition& def = *m.def;
  std::string s = fmt::format("{} ({}): {} tests; time limit {}, memory {} MiB; runs stopped after {} s of CPU time; {:.1f} s\n",
                              def.id, def.name, m.data.tests.size(), seconds_text(m.policy.time_limit), def.memory_mib,
                              secs(m.policy.cut()), m.seconds);
  const auto groups = all_groups(def);
  // An empty group in a pair stands for the whole program. Mismatches without a program, such as
  // those about the test data, have no row to mark and appear only in the list at the end.
  std::set<std::pair<std::string, std::string>> wrong;  // (program, group) with a mismatch
  for (const auto& x : m.mismatches)
    if (!x.program.empty()) wrong.insert({x.program, x.group});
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
      // The cell combines the group's runs: the most severe verdict, the largest CPU time and
      // whether any run was stopped. These may come from different runs, so the time shown need
      // not belong to the verdict beside it.
      std::optional<Verdict> worst;
      double time = 0;
      bool cut = false;
      for (const auto& r : m.runs) {
        if (r.program != p || m.data.tests[r.test].group != g) continue;
        if (!worst || severity(r.verdict) > severity(*worst)) worst = r.verdict;
        time = std::max(time, r.cpu_seconds);
        cut = cut || r.cut;
      }
      // A stopped run's own time says only when it was ended, so the cell shows the cut as a lower
      // bound instead: with a cut of 4 s the verdict code is followed by ">4.00".
      std::string cell = !worst ? "-"
                         : cut  ? std::string(verdict_code(*worst)) + " >" + secs(m.policy.cut())
                                : std::string(verdict_code(*worst)) + " " + secs(time);
      if (wrong.count({p, g}) || wrong.count({p, ""})) cell += " !";
      row.push_back(cell);
    }
    rows.push_back(row);
  }
  std::vector<std::size_t> width(head.size(), 0);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  for (const auto& row : rows) {
    std::string line = " ";
    // Pads each cell to its column's width plus one; with the space put before the next cell,
    // columns stand two apart. Every row has one cell per group after the program, so the width
    // index stays in range.
    for (std::size_t c = 0; c < row.size(); ++c) line += " " + row[c] + std::string(width[c] - row[c].size() + 1, ' ');
    while (!line.empty() && line.back() == ' ') line.pop_back();
    s += line + "\n";
  }
  const auto end_text = [&](const std::optional<WindowEnd>& e) {
    if (!e) return std::string("none");
    // Stopped by the wall clock with little CPU time: it waited, and its CPU time bounds nothing.
    if (e->stopped && e->seconds < m.policy.cut() / 2)
      return fmt::format("stopped at the wall-clock cut after {} s of CPU time, no answer before the cut ({} on {})",
                         secs(e->seconds), e->program, e->test);
    // With a cut of 4 s, a run stopped after 3.9 s of CPU time reads ">3.90 s", while one stopped
    // after 1.5 s, under half the cut, has already taken the branch above.
    return fmt::format("{}{} s ({} on {})", e->stopped ? ">" : "", secs(e->seconds), e->program, e->test);
  };
  s += fmt::format("  window: slowest accepted {} .. limit {} .. fastest too slow {}\n", end_text(m.window.slowest_accepted),
                   seconds_text(m.policy.time_limit), end_text(m.window.fastest_too_slow));
  if (!m.timing.empty()) {
    s += "  the accepted programs' slowest tests (CPU seconds over the repeated runs):\n";
    std::size_t pw = 0, tw = 0;
    for (const auto& t : m.timing) {
      pw = std::max(pw, t.program.size());
      tw = std::max(tw, t.test.size());
    }
    for (const auto& t : m.timing)
      s += fmt::format("    {:<{}}  {:<{}}  median {:.3f}  spread {:.3f}..{:.3f} ({} {})  headroom {:.1f}x\n", t.program,
                       pw, t.test, tw, t.median, t.min, t.max, t.runs.size(), t.runs.size() == 1 ? "run" : "runs",
                       t.headroom);
  }
  std::vector<std::string> unreached, unreported;
  for (const auto& u : m.unreached) (u.find(kUnreported) == std::string::npos ? unreached : unreported).push_back(u);
  // Joins the entries with commas, each shortened at the first occurrence of `cut`. If that text
  // does not occur, find gives npos and substr keeps the whole entry, which is how the call with
  // "\x01" lists entries in full.
  const auto list = [](const std::vector<std::string>& v, std::string_view cut) {
    std::string out;
    for (const auto& u : v) out += (out.empty() ? " " : ", ") + u.substr(0, u.find(cut));
    return out;
  };
  s += unreached.empty() ? "  every bound is reached at its minimum and maximum\n"
                         : "  bounds no test reaches:" + list(unreached, "\x01") + "\n";
  if (!unreported.empty()) s += "  bounds the validator reports no coverage of:" + list(unreported, kUnreported) + "\n";
  for (const auto& b : m.protocol)
    if (b.largest)
      s += fmt::format("  counted by the interactor: {} up to {} of max {} ({} on {})\n", b.bound, *b.largest, b.max,
                       b.program, b.test);
  for (const auto& w : m.warnings) s += "  warning: " + w + "\n";
  for (const auto& x : m.mismatches) s += "  MISMATCH: " + x.message + "\n";
  for (const auto& f : m.tool_failures) s += "  TOOL FAILED: " + f + "\n";
  // Mirrors the condition in run_matrix: without this line, a table free of mismatches could be
  // taken for a passed check although none was made.
  if (!m.tool_failures.empty()) s += "  the declared verdicts and the time limit are not checked: a tool failed\n";
  return s;
}

nlohmann::ordered_json to_json(const std::vector<ProblemMatrix>& matrices) {
  nlohmann::ordered_json problems = nlohmann::ordered_json::array();
  // Rounds to thousandths, so 0.12345 becomes 0.123. The time limit is written unrounded.
  const auto rounded = [](double x) { return std::round(x * 1000) / 1000; };
  // The return type is spelled out because the two returns, null and a braced object, give the
  // compiler no common type to deduce.
  const auto end_json = [&](const std::optional<WindowEnd>& e) -> nlohmann::ordered_json {
    if (!e) return nullptr;
    return {{"program", e->program}, {"test", e->test}, {"seconds", rounded(e->seconds)}, {"stopped", e->stopped}};
  };
  for (const auto& m : matrices) {
    nlohmann::ordered_json p;
    p["problem"] = m.def->id;
    p["name"] = m.def->name;
    p["type"] = m.def->type;
    p["time_limit"] = m.policy.time_limit;
    p["time_limit_to_tle"] = m.policy.time_limit_to_tle;
    p["ac_to_time_limit"] = m.def->time.ac_to_time_limit;
    p["memory_mib"] = m.def->memory_mib;
    p["stack_mib"] = m.def->stack_mib;
    p["cut_seconds"] = rounded(m.policy.cut());
    p["wall_cut_seconds"] = rounded(m.policy.wall_cut());
    p["data_dir"] = m.data.dir.string();
    p["tests"] = nlohmann::ordered_json::array();
    for (const auto& t : m.data.tests) {
      nlohmann::ordered_json test{{"name", t.name}, {"group", t.group}};
      if (t.entry->call)
        test["call"] = t.entry->call->text;
      else
        test["file"] = t.entry->file_text;
      if (!t.entry->why.empty()) test["why"] = t.entry->why;
      if (!t.entry->catches.empty()) test["catches"] = t.entry->catches;
      test["in"] = t.in.string();
      test["ans"] = t.ans.string();
      p["tests"].push_back(std::move(test));
    }
    p["results"] = nlohmann::ordered_json::array();
    for (const auto& r : m.runs) {
      nlohmann::ordered_json res{{"program", r.program},
                                 {"test", m.data.tests[r.test].name},
                                 {"verdict", verdict_name(r.verdict)},
                                 {"cpu_seconds", rounded(r.cpu_seconds)},
                                 {"wall_seconds", rounded(r.wall_seconds)},
                                 {"memory_kib", r.memory_kib},
                                 {"stopped", r.cut},
                                 {"detail", r.detail}};
      if (!r.message.empty()) res["message"] = r.message;
      if (r.attempts > 1) res["attempts"] = r.attempts;
      // Written only for stopped runs; a negative value stands for no figure and becomes null.
      // Both arms are wrapped as JSON because the conditional operator needs one common type.
      if (r.cut) res["held_seconds"] = r.held_seconds < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(rounded(r.held_seconds));
      if (!r.counts.empty()) res["counts"] = r.counts;
      p["results"].push_back(std::move(res));
    }
    p["timing"] = nlohmann::ordered_json::array();
    for (const auto& t : m.timing) {
      nlohmann::ordered_json runs = nlohmann::ordered_json::array();
      for (double x : t.runs) runs.push_back(rounded(x));
      p["timing"].push_back({{"program", t.program}, {"test", t.test}, {"median", rounded(t.median)},
                             {"min", rounded(t.min)}, {"max", rounded(t.max)}, {"runs", runs},
                             {"headroom", std::round(t.headroom * 100) / 100}});
    }
    p["window"] = {{"slowest_accepted", end_json(m.window.slowest_accepted)},
                   {"time_limit", m.policy.time_limit},
                   {"fastest_too_slow", end_json(m.window.fastest_too_slow)}};
    p["unreached_bounds"] = m.unreached;
    // The key is left out altogether when no protocol bound was recorded, so a reader must not
    // expect it in every problem.
    if (!m.protocol.empty()) {
      p["protocol_bounds"] = nlohmann::ordered_json::array();
      for (const auto& b : m.protocol)
        p["protocol_bounds"].push_back({{"bound", b.bound},
                                        {"max", b.max},
                                        {"largest", b.largest ? nlohmann::ordered_json(*b.largest) : nullptr},
                                        {"program", b.program},
                                        {"test", b.test}});
    }
    p["warnings"] = m.warnings;
    p["tool_failures"] = m.tool_failures;
    p["mismatches"] = nlohmann::ordered_json::array();
    for (const auto& x : m.mismatches)
      p["mismatches"].push_back({{"program", x.program}, {"group", x.group}, {"expected", x.expected},
                                 {"message", x.message}});
    problems.push_back(std::move(p));
  }
  // The library reads a braced list of pairs that start with a string as an object, so this yields
  // one object with the key "problems", whose array is empty when no matrices are given.
  return {{"problems", problems}};
}

}  // namespace jury
