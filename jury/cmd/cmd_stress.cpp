// jury stress: random small tests until a program is judged otherwise than the reference, then
// the smallest input that still shows it. The front end of the stress engine (stress.h): the
// options, which programs run, the progress line, the report and its record for the report page.
//
// Every problem: each round runs one of the definition's `stress:` generator calls with the
// round's seed (the --seed plus the round's number, so a run repeats), validates the file, and
// judges the reference and the other programs on it by the problem's own rules (the token
// comparison, its output checker with the reference's answer, or the dialogue with its
// interactor). A program fails a round when the reference is accepted and it is not (wrong
// answer, too slow, a crash), inside the program's declared `divergences:` domain (outside it a
// difference is expected). With --hunt PROGRAM only that program is run and any difference
// counts: the jury sees the smallest input on which a program declared wrong fails. A typical
// submission compiled from its source and declared to fail somewhere runs only when --hunt or
// --programs names it. The failing file is then shrunk (cases, items, values), every step
// validated and judged again; with --keep GROUP it is kept as a fixed test of the problem
// (keep.h). A failing checker or interactor is a tool failure (exit 4), never a difference.
//
// A problem that declares the hidden prime's strategies (stress_strategies: prime_judge_sweep,
// prime_judge_adversary): each program is judged on every prime of a range by the judge's
// sweep and once by its adversary, and the primes on which it fails are listed.
//
// Exit status: 0 when nothing unexpected was found (stress) or the hunted program was caught
// (--hunt); 1 otherwise; 2 for a usage error; 4 for a tool failure.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/command.h"
#include "cmd/commands.h"
#include "judging/judging.h"
#include "problem/definition.h"
#include "stress/keep.h"
#include "base/places.h"
#include "base/progress.h"
#include "stress/shrink.h"
#include "stress/stress.h"
#include "stress/stress_record.h"

namespace jury {
namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  Selection select;
  std::vector<std::string> programs;
  std::string hunt;
  std::uint64_t seed = 1;
  long count = 0;        // rounds; 0: until the time budget ends
  double seconds = 60;   // time budget
  double time_limit = 0;  // CPU seconds of a run; 0: the definition's
  std::string primes = "2..20000";
  bool all_primes = false;
  bool shrink = true;
  std::string keep;  // the group that gets the counterexample as a fixed test
};

struct UsageFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A typical submission compiled from its source and declared to fail somewhere: it has no
// domain where it must agree, so only --hunt or --programs runs it.
bool hunted_only(const Definition& def, const Expectation& e) {
  return !e.source.empty() && !e.accepted_on(def.group_names());
}

// What this run found, for the report page: OUT/<problem>/stress.json.
void record(const Definition& def, const Places& places, const Options& o, long rounds, double seconds,
            StressRecord r) {
  r.problem = def.id;
  r.seed = o.seed;
  r.rounds = rounds;
  r.seconds = seconds;
  r.hunted = o.hunt;
  save_stress_record(places.out, r);
}

// A run's output for a person: a batch program's output, a dialogue's transcript, and how it ended.
std::string shown_run(const Run& r, bool dialogue) {
  std::string out = dialogue ? r.transcript : r.output;
  if (!out.empty() && out.back() != '\n') out += "\n";
  return out;
}

// The rounds, then the failing input shrunk and shown with both programs' answers (or dialogues).
int run_rounds(const StressEngine& engine, const Places& places, const Options& o) {
  const Definition& def = engine.definition();
  if (def.stress.empty()) throw UsageFault(def.id + "/problem.yaml has no stress: generator calls");
  const bool dialogue = def.type == "interactive";
  const bool hunting = !o.hunt.empty();
  std::vector<std::string> programs;
  if (hunting) {
    programs = {o.hunt};
  } else if (!o.programs.empty()) {
    programs = o.programs;
  } else {
    for (const auto& [name, e] : def.programs)
      if (name != def.reference && !hunted_only(def, e)) programs.push_back(name);
  }
  std::vector<Subject> subjects;
  for (const auto& p : programs) {
    if (!def.expectation(p)) throw UsageFault("'" + p + "' is not a program of " + def.id);
    if (p == def.reference) throw UsageFault("'" + p + "' is the reference: it is what the others are compared with");
    subjects.push_back(engine.subject(p));
  }
  const auto start = Clock::now();
  const bool tty = ::isatty(2) != 0;
  // Off a terminal, a line about every 10 % of the budget or every 10 s, whichever is rarer.
  LineTicker ticker(o.count > 0 ? 10 : std::max(10.0, o.seconds / 10), o.count > 0 ? std::max(1L, o.count / 10) : 0);
  const StressRun run = engine.search(subjects, hunting, o.count, o.seconds, [&](long round, double elapsed) {
    if (tty) {
      std::cerr << fmt::format("\rstress {}: {} tests, {:.0f} s\033[K", def.id, round, elapsed) << std::flush;
      return;
    }
    if (ticker.due(round, elapsed)) std::cerr << fmt::format("stress {}: {} tests, {:.0f} s\n", def.id, round, elapsed);
  });
  if (tty) std::cerr << "\r\033[K";
  if (!run.found) {
    const double elapsed = since(start);
    std::cout << fmt::format("{}: {} tests in {:.1f} s (seed {}), {}\n", def.id, run.rounds, elapsed, o.seed,
                             hunting ? o.hunt + " never failed" : "no difference outside the declared divergences");
    record(def, places, o, run.rounds, elapsed, {});
    return hunting ? 1 : 0;
  }
  const Found& f = *run.found;
  std::cout << fmt::format("{}: {} fails on test {} (generator call '{}', seed={}): {}\n", def.id, f.program,
                           f.round + 1, f.call->text, f.seed, f.why);
  const Subject& s = *std::find_if(subjects.begin(), subjects.end(), [&](const Subject& x) { return x.name == f.program; });
  std::string shown = f.input;
  if (o.shrink && !engine.has_layout()) {
    std::cout << "not shrunk: " << def.id << "/problem.yaml declares no input layout (input:), which shrinking needs\n";
  } else if (o.shrink) {
    ShrinkReport r;
    {
      ShrinkMeter meter(std::cerr, ::isatty(2) != 0, f.input.size(), Clock::now());
      r = engine.shrink(s, f.input, hunting, std::ref(meter));
    }
    shown = r.input;
    std::cout << fmt::format("shrunk in {} steps ({} candidates tried, {:.1f} s) from {} to {} bytes:\n", r.steps,
                             r.tries, r.seconds, f.input.size(), shown.size());
  }
  std::cout << "--- input\n" << shown;
  const Replay again = engine.replay(s, shown, hunting);
  const char* what = dialogue ? " dialogue" : "";
  std::cout << "--- " << def.reference << " (reference)" << what << "\n" << shown_run(again.reference, dialogue);
  std::cout << "--- " << f.program << what << "\n" << shown_run(again.program, dialogue);
  if (again.program.verdict != Verdict::accepted)
    std::cout << "(" << verdict_name(again.program.verdict)
              << (again.program.detail.empty() ? std::string() : ": " + again.program.detail) << ")\n";
  if (again.why) std::cout << "--- " << *again.why << "\n";
  std::cout << fmt::format("({:.1f} s in all)\n", since(start));
  StressRecord found;
  found.found = true;
  found.program = f.program;
  found.why = again.why.value_or(f.why);
  found.call = f.call->text + " (seed=" + std::to_string(f.seed) + ")";
  found.input = shown;
  found.original_bytes = f.input.size();
  found.reference = def.reference;
  found.reference_output = shown_run(again.reference, dialogue);
  found.program_output = shown_run(again.program, dialogue);
  record(def, places, o, run.rounds, since(start), std::move(found));
  if (!o.keep.empty()) {
    KeepRequest request;
    request.group = o.keep;
    request.input = shown;
    request.why = "found by jury stress: " + again.why.value_or(f.why);
    if (hunting) request.catches = {f.program};
    const Kept k = keep_test(def, places, request);
    std::cout << fmt::format("kept {} as {} (one line added to '{}' in problem.yaml, its hash pinned in data.sha256)\n",
                             k.file.string(), k.name, o.keep);
  }
  return hunting ? 0 : 1;
}

// The hidden prime's judge: its sweep over a range of primes and its adversary, for each program.
int run_judge_strategies(const StressEngine& engine, const Options& o) {
  const Definition& def = engine.definition();
  std::vector<std::string> programs = o.programs;
  if (!o.hunt.empty()) programs = {o.hunt};
  if (programs.empty())
    for (const auto& [name, e] : def.programs)
      if (!hunted_only(def, e)) programs.push_back(name);
  int status = 0;
  for (const auto& p : programs) {
    const Expectation* e = def.expectation(p);
    if (!e) throw UsageFault("'" + p + "' is not a program of " + def.id);
    const JudgeSweep j = engine.judge(engine.subject(p), o.all_primes ? std::string() : o.primes);
    const nlohmann::json& s = j.sweep;
    const nlohmann::json& a = j.adaptive;
    const long failed = s.value("not_accepted", 0L);
    const bool adaptive_failed = !a.is_null() && a.value("verdict", std::string()) != "accepted";
    const bool declared_right = e->accepted_on(def.group_names());
    std::string line = p + ":";
    if (!s.is_null())
      line += fmt::format(" {} of {} primes from {} to {} not accepted;", failed, s.value("runs", 0L),
                          s.value("from", 0L), s.value("to", 0L));
    if (!a.is_null()) line += " adversary: " + a.value("detail", a.value("verdict", std::string("?")));
    std::cout << line << "\n";
    for (const auto& f : s.is_null() ? nlohmann::json::array() : s.value("first_not_accepted", nlohmann::json::array()))
      std::cout << fmt::format("  x = {}: {}\n", f.value("x", 0L), f.value("report", std::string()));
    const bool fails = failed > 0 || adaptive_failed;
    if (declared_right && fails) status = 1;            // a fault in a program declared right
    if (!o.hunt.empty() && !fails) status = 1;         // the hunted program was not caught
  }
  return status;
}

}  // namespace

// A budget or a limit above zero, with a message a person reads at a glance.
CLI::Validator above_zero(const char* what) {
  return CLI::Validator(
      [what](std::string& text) {
        try {
          std::size_t used = 0;
          if (std::stod(text, &used) > 0 && used == text.size()) return std::string();
        } catch (const std::exception&) {
        }
        return std::string(what) + " must be a number above 0, not '" + text + "'";
      },
      "NUMBER>0");
}

void add_stress_command(CLI::App& app) {
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("stress", "random small tests, judged by the problem's own rules, until a program "
                                           "differs from the reference outside its declared divergences; the failing "
                                           "input shrunk to a least one");
  o->select.add_options(*cmd);
  cmd->add_option("--programs", o->programs,
                  "the programs to compare with the reference (default: all but the submissions compiled from a "
                  "source and declared to fail)")
      ->delimiter(',');
  cmd->add_option("--hunt", o->hunt, "look for an input on which this program (declared wrong) fails; any "
                                     "difference counts");
  cmd->add_option("--seed", o->seed, "the first round's seed; round k uses seed + k (default 1)");
  cmd->add_option("--count", o->count, "rounds to run (default: until --seconds)")->check(above_zero("a count"));
  cmd->add_option("--seconds", o->seconds, "time budget in seconds (default 60)")->check(above_zero("a time budget"));
  cmd->add_option("--time-limit,--timeout", o->time_limit,
                  "the CPU time limit of one judged run in seconds (default: the definition's)")
      ->check(above_zero("a time limit"));
  auto* primes = cmd->add_option("--primes", o->primes,
                                 "a problem declaring prime_judge_sweep: the range A..B of hidden primes (default "
                                 "2..20000)");
  auto* all = cmd->add_flag("--all", o->all_primes, "a problem declaring prime_judge_sweep: every prime up to the limit");
  cmd->add_flag("!--no-shrink", o->shrink, "report the failing input as found");
  cmd->add_option("--keep", o->keep, "keep the failing input as a fixed test of this secret group (as jury keep "
                                     "does; with --hunt it names the hunted program in catches)");
  cmd->callback([o, primes, all] {
    run_command("stress", [&] {
      try {
        const Places places = o->select.places();
        const auto defs = o->select.definitions(places);
        if (defs.size() != 1) throw UsageFault("choose one problem with --problem");
        const bool judge_strategies = !defs[0].stress_strategies.empty();
        if (!o->keep.empty() && judge_strategies)
          throw UsageFault("--keep keeps the shrunk input of stress rounds; for the hidden prime write the prime to a "
                           "file and use jury keep");
        if ((primes->count() > 0 || all->count() > 0) && !defs[0].declares_strategy("prime_judge_sweep"))
          throw UsageFault("--primes and --all choose the hidden prime's sweep, which " + defs[0].id +
                           "/problem.yaml does not declare (stress_strategies)");
        StressSettings settings;
        settings.seed = o->seed;
        settings.time_limit = o->time_limit;
        settings.shrink = o->shrink;
        const StressEngine engine(defs[0], places, settings);
        const int status = judge_strategies ? run_judge_strategies(engine, *o) : run_rounds(engine, places, *o);
        if (status != 0) throw CheckFailed();
      } catch (const UsageFault& e) {
        throw UsageError(e.what());
      } catch (const StressUsage& e) {
        throw UsageError(e.what());
      } catch (const KeepUsage& e) {
        throw UsageError(e.what());
      }
    });
  });
}

}  // namespace jury
