// The stress engine: random small tests until a program disagrees with the reference, and
// the smallest input that still shows it. `jury stress` is its front end; `jury mutate` asks
// it whether a mutant that passed every test can still be told apart from the reference.
//
// Batch problems: round k runs one of the definition's `stress:` generator calls (in turn)
// with seed = settings.seed + k, validates the file and runs the reference and the programs
// on it. A program fails a round when it crashes, runs out of time, or answers a test case
// differently from the reference while the case lies inside the program's declared
// `divergences:` domain; when hunting, any difference counts. The failing file is then shrunk
// (cases, items, values; shrink.h) through the declared input layout, every step validated and
// run again. A problem without a layout compares whole outputs and cannot shrink.
//
// The interactive problem: the judge's sweep over a range of primes (prime_judge --primes
// A..B --json) and its adversary (--adaptive), for each program.
//
// A program is a Subject: the name it is declared under (its divergences, the messages) and
// the argv that starts it: a program of the definition (built in bin/, or compiled from its
// source), or any other binary (a mutant). The reference is the definition's.
// Tested by stress_test (through `jury stress`) and mutate_test (through `jury mutate`).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "problem/definition.h"
#include "problem/input_layout.h"
#include "base/places.h"
#include "stress/shrink.h"

namespace jury {

// A request the engine cannot serve (no stress calls, an unknown program): the command's
// usage error.
struct StressUsage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct StressSettings {
  std::uint64_t seed = 1;   // round k uses seed + k
  double timeout = 5;       // seconds of wall-clock time for one run
  bool shrink = true;
  int cpu = -1;             // pin every run to this CPU when >= 0
  std::string primes = "2..20000";  // interactive: what tell_apart sweeps at most
};

struct Subject {
  std::string name;               // the declared program (its divergences apply)
  std::vector<std::string> argv;  // how it is started
};

// One run of a program on one file.
struct StressOutcome {
  bool ok = true;   // ended with status 0 within the time limit
  std::string why;  // otherwise: how it ended
  std::string out;
};

// The round on which a program failed.
struct Found {
  std::string program;
  long round = 0;  // from 0
  const Call* call = nullptr;
  std::uint64_t seed = 0;
  std::string why;
  std::string input;
};

struct StressRun {
  long rounds = 0;  // rounds run (the failing one included)
  double seconds = 0;
  std::optional<Found> found;
};

struct ShrinkReport {
  std::string input;
  std::size_t steps = 0, tries = 0;
  double seconds = 0;
};

// The shrunk input run once more: what the reference and the program print, and why it fails.
struct Replay {
  StressOutcome reference, program;
  std::optional<std::string> why;
};

// The judge's verdicts on one program: the sweep's summary and the adversary's verdict.
struct JudgeSweep {
  nlohmann::json sweep, adaptive;
};

// What tells a program apart from the reference, found within a budget.
struct Distinction {
  std::string input;  // the (shrunk) test file: a batch input, or an interactive one ("x\n", "adaptive\n")
  std::string why;    // how it fails on it
  std::string how;    // how it was found: "stress round 12 (random seed=13 ...), shrunk from 812 to 9 bytes"
};

// The rounds already made (input and the reference's answer), shared by the engines of one
// `jury mutate` run, so that each mutant's search runs only the mutant on them.
class StressMemo {
 public:
  struct Round {
    std::string input;
    StressOutcome reference;
  };
  std::optional<Round> find(long k) const;
  void keep(long k, const Round& r);

 private:
  mutable std::mutex mutex_;
  std::map<long, Round> rounds_;
};

class StressEngine {
 public:
  // With a memo, rounds are taken from it and added to it (the same seed and definition only).
  StressEngine(const Definition& def, const Places& places, StressSettings settings,
               std::shared_ptr<StressMemo> memo = nullptr);

  const Definition& definition() const { return def_; }
  bool has_layout() const { return format_ != nullptr; }
  // Whether tell_apart can try: a batch problem needs its `stress:` calls.
  bool can_stress() const { return def_.type == "interactive" || !def_.stress.empty(); }
  // A program of the definition, as the jury runs it (programs.h).
  Subject subject(const std::string& program) const;

  // Batch: rounds from `first` on until one subject fails, `count` rounds are run (when > 0)
  // or `seconds` have passed (when count is 0). `tick(round, elapsed)` is called before each.
  StressRun search(std::span<const Subject> subjects, bool hunting, long count, double seconds,
                   const std::function<void(long, double)>& tick = {}, long first = 0) const;
  ShrinkReport shrink(const Subject& s, const std::string& input, bool hunting, const ShrinkWatch& watch = {}) const;
  // A program whose runs differ (its coins come from the system) may need more than one run to
  // show the fault again: up to 50 runs, and the one that shows it is kept.
  Replay replay(const Subject& s, const std::string& input, bool hunting) const;

  // Interactive: the judge's sweep over `primes` (A..B, or every prime when empty) and its
  // adversary.
  JudgeSweep judge(const Subject& s, const std::string& primes, int jobs = 0) const;

  // Whether stress tells `s` apart from the reference within about `seconds`. Batch: random
  // rounds (a failure counts once a second run shows it again), then the failing input
  // shrunk. Interactive: the judge's adversary, then its sweep over pieces of settings.primes
  // from the start, each followed by one from the top of the whole range, sized to the budget.
  // `tried` says what was tried ("412 rounds of stress in 3.0 s").
  std::optional<Distinction> tell_apart(const Subject& s, double seconds, std::string* tried = nullptr) const;

  std::string path(const std::string& program) const { return (places_.bin / program).string(); }

 private:
  using Round = StressMemo::Round;
  const std::vector<std::string>& reference() const;
  StressOutcome run(const std::vector<std::string>& argv, const std::string& input) const;
  bool valid(const std::string& input) const;
  bool inside(const std::string& program, const TestCase& c, const std::vector<std::string>& ref_lines,
              std::size_t k) const;
  std::optional<std::string> judged(const std::string& program, const std::string& input, const StressOutcome& ref,
                                    const StressOutcome& got, bool hunting) const;
  std::string generate(const Call& call, std::uint64_t seed) const;
  Round round(long k) const;
  std::optional<Distinction> tell_apart_interactive(const Subject& s, double seconds, std::string* tried) const;

  const Definition& def_;
  Places places_;
  StressSettings settings_;
  std::unique_ptr<Format> format_;
  mutable std::mutex reference_mutex_;
  mutable std::vector<std::string> reference_;  // the reference's command, once it is needed
  std::shared_ptr<StressMemo> memo_;
};

}  // namespace jury
