// jury stress: random small tests until two programs disagree, then the smallest input that
// still shows it.
//
// Batch problems: each round runs one of the definition's `stress:` generator calls with the
// round's seed (the --seed plus the round's number, so a run repeats), validates the file, and
// runs the reference and the other programs on it. A program fails a round when it crashes,
// runs out of time, or answers a test case differently from the reference while the case lies
// inside the program's declared `divergences:` domain (outside it a difference is expected).
// With --hunt PROGRAM only that program is run and any difference counts: the jury sees the
// smallest input on which a program declared wrong fails. A typical submission compiled from
// its source and declared to fail somewhere runs only when --hunt or --programs names it. The
// failing file is then shrunk (cases, items, values), every step validated and run again.
//
// The interactive problem: each program is judged on every prime of a range by the judge's
// sweep and once by its adversary (--adaptive), and the primes on which it fails are listed.
//
// Exit status: 0 when nothing unexpected was found (stress) or the hunted program was caught
// (--hunt); 1 otherwise; 2 for a usage error.
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"
#include "commands.h"
#include "definition.h"
#include "judging.h"
#include "process.h"
#include "shrink.h"
#include "files.h"
#include "input_layout.h"
#include "places.h"
#include "programs.h"
#include "stress_record.h"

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
  double timeout = 5;    // per run
  std::string primes = "2..20000";
  bool all_primes = false;
  bool shrink = true;
};

struct UsageFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// One program's run on one file.
struct Outcome {
  bool ok = true;  // ended with status 0 within the time limit
  std::string why;  // otherwise: how it ended
  std::string out;
};

class Stress {
 public:
  Stress(const Definition& def, const Places& places, const Options& o)
      : def_(def), places_(places), o_(o), format_(format_for(def)) {}

  std::string path(const std::string& program) const { return (places_.bin / program).string(); }
  // A typical submission compiled from its source and declared to fail somewhere: it has no
  // domain where it must agree, so only --hunt or --programs runs it.
  bool hunted_only(const Expectation& e) const { return !e.source.empty() && !e.accepted_on(def_.group_names()); }
  // A program of the problem: built, or compiled from its source (once).
  const std::vector<std::string>& command(const std::string& program) const {
    auto it = commands_.find(program);
    if (it == commands_.end()) it = commands_.emplace(program, program_command(def_, places_, program)).first;
    return it->second;
  }

  Outcome run(const std::string& program, const std::string& input) const {
    ck::RunOptions options;
    options.timeout = std::chrono::milliseconds(static_cast<long>(o_.timeout * 1000));
    options.output_limit = std::size_t{64} << 20;
    const ck::RunResult r = ck::run(command(program), input, options);
    Outcome out;
    out.out = r.out;
    if (r.timed_out) {
      out.ok = false;
      out.why = fmt::format("still running after {} s", o_.timeout);
    } else if (r.output_limited) {
      out.ok = false;
      out.why = "wrote more than 64 MiB";
    } else if (!r.status.success()) {
      out.ok = false;
      out.why = r.status.describe();
      const std::string line = last_line(r.err);
      if (!line.empty()) out.why += " (stderr: " + line + ")";
    }
    return out;
  }

  bool valid(const std::string& input) const {
    ck::RunOptions options;
    options.timeout = std::chrono::seconds(30);
    const std::string argv[] = {path(def_.validator)};
    return ck::run(argv, input, options).status.code == 42;
  }

  // Whether case k of `file` lies in the program's declared domain.
  bool inside(const std::string& program, const TestCase& c, const std::vector<std::string>& ref_lines,
              std::size_t k) const {
    const auto d = def_.divergences.find(program);
    if (d == def_.divergences.end()) return true;
    for (const auto& [name, range] : d->second.ranges) {
      if (name == "answer") {
        long long v = 0;
        if (k >= ref_lines.size()) return false;
        try {
          std::size_t used = 0;
          v = std::stoll(ref_lines[k], &used);
          if (used != ref_lines[k].size()) return false;
        } catch (const std::exception&) {
          return false;
        }
        if (!range.contains(v)) return false;
      } else {
        for (long long v : format_->values(c, name))
          if (!range.contains(v)) return false;
      }
    }
    return true;
  }

  // Why `program` fails on `input` against the reference's answer, or nothing.
  std::optional<std::string> fault(const std::string& program, const std::string& input, const Outcome& ref,
                                   bool hunting) const {
    return judged(program, input, ref, run(program, input), hunting);
  }
  std::optional<std::string> judged(const std::string& program, const std::string& input, const Outcome& ref,
                                    const Outcome& got, bool hunting) const {
    const auto file = format_->parse(input);
    if (!file) return std::nullopt;
    const auto ref_lines = lines(ref.out);
    bool all_inside = true;
    for (std::size_t k = 0; k < file->cases.size(); ++k)
      all_inside = all_inside && inside(program, file->cases[k], ref_lines, k);
    if (!got.ok) {
      if (hunting || all_inside) return got.why;
      return std::nullopt;
    }
    const auto got_lines = lines(got.out);
    for (std::size_t k = 0; k < file->cases.size(); ++k) {
      const std::string mine = k < got_lines.size() ? got_lines[k] : std::string("(no line)");
      const std::string theirs = k < ref_lines.size() ? ref_lines[k] : std::string("(no line)");
      if (token_difference(mine, theirs) && (hunting || inside(program, file->cases[k], ref_lines, k)))
        return fmt::format("test case {}: {} answers {}, the reference {}", k + 1, program, mine, theirs);
    }
    if (got_lines.size() > file->cases.size()) return std::string("more answer lines than test cases");
    return std::nullopt;
  }

  std::string generate(const Call& call, std::uint64_t seed) const {
    std::vector<std::string> argv{path(def_.generator), call.generator};
    for (const auto& [k, v] : call.args) argv.push_back(k == "seed" ? "seed=" + std::to_string(seed) : k + "=" + v);
    ck::RunOptions options;
    options.timeout = std::chrono::seconds(60);
    const ck::RunResult r = ck::run(argv, "", options);
    if (!r.status.success())
      throw std::runtime_error("generator call '" + call.text + "' with seed=" + std::to_string(seed) + " failed: " +
                               r.status.describe() + " " + last_line(r.err));
    return r.out;
  }

  int run_batch() {
    if (!format_) throw UsageFault(def_.id + "/problem.yaml declares no input layout (input:), which shrinking needs");
    if (def_.stress.empty()) throw UsageFault(def_.id + "/problem.yaml has no stress: generator calls");
    const bool hunting = !o_.hunt.empty();
    std::vector<std::string> programs;
    if (hunting) {
      programs = {o_.hunt};
    } else if (!o_.programs.empty()) {
      programs = o_.programs;
    } else {
      for (const auto& [name, e] : def_.programs)
        if (name != def_.reference && !hunted_only(e)) programs.push_back(name);
    }
    for (const auto& p : programs) {
      if (!def_.expectation(p)) throw UsageFault("'" + p + "' is not a program of " + def_.id);
      if (p == def_.reference) throw UsageFault("'" + p + "' is the reference: it is what the others are compared with");
    }
    const auto start = Clock::now();
    const bool tty = ::isatty(2) != 0;
    long round = 0;
    for (;; ++round) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      if ((o_.count > 0 && round >= o_.count) || (o_.count == 0 && elapsed >= o_.seconds)) break;
      if (tty) std::cerr << fmt::format("\rstress {}: {} tests, {:.0f} s\033[K", def_.id, round, elapsed) << std::flush;
      const Call& call = def_.stress[static_cast<std::size_t>(round) % def_.stress.size()];
      const std::uint64_t seed = o_.seed + static_cast<std::uint64_t>(round);
      const std::string input = generate(call, seed);
      if (!valid(input))
        throw std::runtime_error("generator call '" + call.text + "' with seed=" + std::to_string(seed) +
                                 " made a file the validator rejects");
      const Outcome ref = run(def_.reference, input);
      if (!ref.ok)
        throw std::runtime_error("the reference " + def_.reference + " failed on '" + call.text +
                                 "' with seed=" + std::to_string(seed) + ": " + ref.why);
      for (const auto& p : programs) {
        const auto why = fault(p, input, ref, hunting);
        if (!why) continue;
        if (tty) std::cerr << "\r\033[K";
        std::cout << fmt::format("{}: {} fails on test {} (generator call '{}', seed={}): {}\n", def_.id, p, round + 1,
                                 call.text, seed, *why);
        report(p, input, hunting, start, round + 1, call.text + " (seed=" + std::to_string(seed) + ")");
        return hunting ? 0 : 1;
      }
    }
    if (tty) std::cerr << "\r\033[K";
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::cout << fmt::format("{}: {} tests in {:.1f} s (seed {}), {}\n", def_.id, round, elapsed, o_.seed,
                             hunting ? o_.hunt + " never failed" : "no difference outside the declared divergences");
    record(round, elapsed, {});
    return hunting ? 1 : 0;
  }

  // Prints the failing input (shrunk) and both outputs, and records them in the data folder.
  void report(const std::string& program, const std::string& input, bool hunting, Clock::time_point start, long rounds,
              const std::string& call) const {
    std::string shown = input;
    std::size_t steps = 0, tries = 0;
    if (o_.shrink) {
      const auto keep = [&](const std::string& text) {
        if (!valid(text)) return false;
        const Outcome ref = run(def_.reference, text);
        return ref.ok && fault(program, text, ref, hunting).has_value();
      };
      const auto t0 = Clock::now();
      Shrunk s;
      {
        ShrinkMeter meter(std::cerr, ::isatty(2) != 0, input.size(), t0);
        s = shrink(*format_, input, keep, std::ref(meter));
      }
      shown = s.input;
      steps = s.steps;
      tries = s.tries;
      std::cout << fmt::format("shrunk in {} steps ({} candidates tried, {:.1f} s) from {} to {} bytes:\n", steps,
                               tries, std::chrono::duration<double>(Clock::now() - t0).count(), input.size(),
                               shown.size());
    }
    std::cout << "--- input\n" << shown;
    const Outcome ref = run(def_.reference, shown);
    // A program whose runs differ (its coins come from the system) may need more than one run
    // to show the fault again: up to 50 runs, and the one that shows it is printed.
    Outcome got;
    std::optional<std::string> why;
    for (int attempt = 0; attempt < 50 && !why; ++attempt) {
      got = run(program, shown);
      why = judged(program, shown, ref, got, hunting);
    }
    std::cout << "--- " << def_.reference << " (reference)\n" << ref.out;
    std::cout << "--- " << program << "\n" << got.out;
    if (!got.ok) std::cout << "(" << got.why << ")\n";
    if (why) std::cout << "--- " << *why << "\n";
    std::cout << fmt::format("({:.1f} s in all)\n", std::chrono::duration<double>(Clock::now() - start).count());
    StressRecord found;
    found.found = true;
    found.program = program;
    found.why = why.value_or(got.why);
    found.call = call;
    found.input = shown;
    found.original_bytes = input.size();
    found.reference = def_.reference;
    found.reference_output = ref.out;
    found.program_output = got.out;
    record(rounds, std::chrono::duration<double>(Clock::now() - start).count(), std::move(found));
  }

  // What this run found, for the report page: OUT/<problem>/stress.json.
  void record(long rounds, double seconds, StressRecord r) const {
    r.problem = def_.id;
    r.seed = o_.seed;
    r.rounds = rounds;
    r.seconds = seconds;
    r.hunted = o_.hunt;
    save_stress_record(places_.out, r);
  }

  // The judge's sweep over a range of primes and its adversary, for each program.
  int run_interactive() {
    const Bound* q = def_.bound("queries");
    const std::string queries = q && q->max && q->max->value ? std::to_string(*q->max->value) : "0";
    std::vector<std::string> programs = o_.programs;
    if (!o_.hunt.empty()) programs = {o_.hunt};
    if (programs.empty())
      for (const auto& [name, e] : def_.programs)
        if (!hunted_only(e)) programs.push_back(name);
    int status = 0;
    for (const auto& p : programs) {
      const Expectation* e = def_.expectation(p);
      if (!e) throw UsageFault("'" + p + "' is not a program of " + def_.id);
      std::vector<std::string> sweep{path("prime_judge"), o_.all_primes ? "--all" : "--primes"};
      if (!o_.all_primes) sweep.push_back(o_.primes);
      sweep.insert(sweep.end(), {"--queries", queries, "--json", "--"});
      sweep.insert(sweep.end(), command(p).begin(), command(p).end());
      ck::RunOptions options;
      options.timeout = std::chrono::hours(2);
      const ck::RunResult r = ck::run(sweep, "", options);
      nlohmann::json s;
      try {
        s = nlohmann::json::parse(r.out);
      } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("the judge's sweep of " + p + " gave no summary: " + last_line(r.err));
      }
      std::vector<std::string> adaptive{path("prime_judge"), "--adaptive", "--queries", queries, "--json", "--"};
      adaptive.insert(adaptive.end(), command(p).begin(), command(p).end());
      const ck::RunResult ar = ck::run(adaptive, "", options);
      nlohmann::json a;
      try {
        a = nlohmann::json::parse(ar.out);
      } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("the judge's adversary gave no verdict for " + p + ": " + last_line(ar.err));
      }
      const long failed = s.value("not_accepted", 0L);
      const bool adaptive_failed = a.value("verdict", std::string()) != "accepted";
      const bool declared_right = e->accepted_on(def_.group_names());
      std::cout << fmt::format("{}: {} of {} primes from {} to {} not accepted; adversary: {}\n", p, failed,
                               s.value("runs", 0L), s.value("from", 0L), s.value("to", 0L),
                               a.value("detail", a.value("verdict", std::string("?"))));
      for (const auto& f : s.value("first_not_accepted", nlohmann::json::array()))
        std::cout << fmt::format("  x = {}: {}\n", f.value("x", 0L), f.value("report", std::string()));
      const bool fails = failed > 0 || adaptive_failed;
      if (declared_right && fails) status = 1;            // a fault in a program declared right
      if (!o_.hunt.empty() && !fails) status = 1;         // the hunted program was not caught
    }
    return status;
  }

 private:
  const Definition& def_;
  const Places& places_;
  const Options& o_;
  std::unique_ptr<Format> format_;
  mutable std::map<std::string, std::vector<std::string>> commands_;
};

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
  auto* cmd = app.add_subcommand("stress", "random small tests until programs disagree outside their declared "
                                           "divergences; the failing input shrunk to a least one");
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
  cmd->add_option("--timeout", o->timeout, "time limit of one run in seconds (default 5)")
      ->check(above_zero("a time limit"));
  cmd->add_option("--primes", o->primes, "interactive problem: the range A..B of hidden primes (default 2..20000)");
  cmd->add_flag("--all", o->all_primes, "interactive problem: every prime up to the limit");
  cmd->add_flag("!--no-shrink", o->shrink, "report the failing input as found");
  cmd->callback([o] {
    run_command("stress", [&] {
      try {
        const Places places = o->select.places();
        const auto defs = o->select.definitions(places);
        if (defs.size() != 1) throw UsageFault("choose one problem with --problem");
        Stress s(defs[0], places, *o);
        const int status = defs[0].type == "interactive" ? s.run_interactive() : s.run_batch();
        if (status != 0) throw CheckFailed();
      } catch (const UsageFault& e) {
        throw UsageError(e.what());
      }
    });
  });
}

}  // namespace jury
