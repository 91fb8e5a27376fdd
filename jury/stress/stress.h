// The stress engine: random tests until a program is judged otherwise than the reference, and
// the smallest input that still shows it. `jury stress` is its front end; `jury mutate` asks it
// whether a mutant that passed every test can still be told apart from the reference.
//
// Every run is judged by the judging core (judging.h) under the problem's own rules, as the
// matrix judges it: the policy's limits, then the answer check (the tokens against the
// reference's output with the default output validator's options, or the problem's output
// checker with the reference's output as the answer file), for an interactive problem the
// dialogue with its own interactor. A program differs from the reference on a file when the
// reference is accepted there and the program is not: the checker rejects its output (or the
// interactor its dialogue), or it fails (too slow, out of memory, a crash). The reference must
// be accepted on every file (the checker must accept its own answer); otherwise, or when the
// checker or interactor fails (a judge error), that is a tool failure: one line, and the command
// exits 4. Declared `divergences:` keep their meaning: a token-compared program's answer differs
// from the reference's only on the cases it answers otherwise, and only those inside its domain
// count; a failure (and a checker's rejection, which covers the whole file) counts when every
// case of the file lies inside it. When hunting, any difference counts.
//
// The generic strategy, for every problem: round k runs one of the definition's `stress:`
// generator calls (in turn) with seed = settings.seed + k, validates the file and judges the
// reference and the programs on it. The failing file is then shrunk (cases, items, values;
// shrink.h) through the declared input layout, a step kept when the judged difference remains.
// A problem may declare strategies of its own (`stress_strategies:`); the hidden prime's:
//   prime_judge_adversary  prime_judge --adaptive: the judge's adversary
//   prime_judge_sweep      prime_judge --primes A..B: every prime of a range (of bound x)
// No other problem runs prime_judge (stress_strategies.cpp holds them).
//
// A program is a Subject: the name it is declared under (its divergences, the messages) and
// the argv that starts it: a program of the definition (built in bin/, or compiled from its
// source), or any other binary (a mutant). The reference is the definition's.
// Tested by stress_test (through `jury stress`), scaffold_test (the three kinds of new problem)
// and mutate_test (through `jury mutate`).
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

#include "base/places.h"
#include "judging/default_validator.h"
#include "judging/judging.h"
#include "problem/definition.h"
#include "problem/input_layout.h"
#include "stress/shrink.h"

namespace jury {

// A request the engine cannot serve (no stress calls, an unknown program): the command's
// usage error.
struct StressUsage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The problem's output checker or interactor failed on a file (a judge error): a tool failure,
// never a difference. The message names it, the file and its exit status.
struct StressJudgeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The reference is not accepted on a file (a tool failure of stress; jury keep refuses the file).
struct ReferenceNotAccepted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct StressSettings {
  std::uint64_t seed = 1;  // round k uses seed + k
  double time_limit = 0;   // CPU seconds of a judged run; 0: the definition's
  bool shrink = true;
  int cpu = -1;            // pin every run to this CPU when >= 0
  // prime_judge_sweep in tell_apart: the range A..B it sweeps; empty: the whole range of x.
  std::string primes;
};

struct Subject {
  std::string name;               // the declared program (its divergences apply)
  std::vector<std::string> argv;  // how it is started
  // The policy its runs are judged under when not the problem's (a run under an emulator gets
  // more time and address space).
  std::optional<RunPolicy> policy = std::nullopt;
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
  bool stopped = false;  // its deadline came first
};

// The shrunk input judged once more: the reference's run and the program's (their outputs, or
// for a dialogue their transcripts), and why the program differs.
struct Replay {
  Run reference, program;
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
  std::string how;    // how it was found: "stress round 12 ('random seed=0 t=5', seed=13), shrunk from 812 to 9 bytes"
};

// One input's question counts (interactive problems): what the interactor counted for the
// program, and for the baseline when one is asked for, otherwise for the reference; -1 where
// nothing was counted (or the run was not made).
struct InputCounts {
  std::string input;
  long long program = -1, reference = -1, baseline = -1;
};

struct TellApartRequest {
  double seconds = 3;  // the budget: wall-clock seconds, shrinking included
  // Interactive: gather the question counts of every input judged (the subject's, and the
  // baseline's or the reference's on the same inputs, which costs their runs once per memo).
  bool counts = true;
  // Interactive: a program whose counts are gathered on the same inputs (jury mutate: the
  // program as given, whose mutant is the subject); its runs are kept in the memo.
  std::optional<Subject> baseline;
};

struct Apart {
  std::optional<Distinction> difference;
  std::string tried;    // what was tried: "412 rounds of stress calls and 20 of the groups' calls in 3.0 s"
  std::string counted;  // the count read ("queries": the protocol bound, or the judge's query count)
  std::vector<InputCounts> counts;  // every input judged, in order (interactive problems)
  // The first input whose program count differs from the baseline's (or, without a baseline,
  // from the reference's), when there is one.
  const InputCounts* first_count_difference() const;
};

// The rounds already made (input and the reference's run), and the runs of the reference and
// of a baseline on the hidden prime's sweep pieces, shared by the engines of one `jury mutate`
// run, so that each mutant's search runs only the mutant on them.
class StressMemo {
 public:
  struct Round {
    std::string input;
    Run reference;       // its output is the answer file of a batch round
    double seconds = 0;  // what the reference's run took (the price of the round)
    std::vector<std::string> args;  // the output validator arguments it is judged with
  };
  struct Piece {           // a sweep piece or the adversary, as the judge reported it
    nlohmann::json summary;
    std::vector<std::pair<std::string, long long>> counts;  // input, questions
  };
  std::optional<Round> find(long k) const;
  void keep(long k, const Round& r);
  std::optional<Run> find_run(const std::string& who, long k) const;
  void keep_run(const std::string& who, long k, const Run& r);
  std::optional<Piece> find_piece(const std::string& who, const std::string& what) const;
  void keep_piece(const std::string& who, const std::string& what, const Piece& p);

 private:
  mutable std::mutex mutex_;
  std::map<long, Round> rounds_;
  std::map<std::pair<std::string, long>, Run> runs_;
  std::map<std::pair<std::string, std::string>, Piece> pieces_;
};

class StressEngine {
 public:
  // With a memo, rounds are taken from it and added to it (the same seed and definition only).
  // Throws std::runtime_error when the problem's output validator is not built.
  StressEngine(const Definition& def, const Places& places, StressSettings settings,
               std::shared_ptr<StressMemo> memo = nullptr);

  const Definition& definition() const { return def_; }
  bool has_layout() const { return format_ != nullptr; }
  // Whether tell_apart can try: the problem's `stress:` calls or a strategy of its own.
  bool can_stress() const { return !def_.stress.empty() || !def_.stress_strategies.empty(); }
  // A program of the definition, as the jury runs it (programs.h).
  Subject subject(const std::string& program) const;

  // Rounds of the `stress:` calls from `first` on until one subject fails; `count` rounds are
  // run (when > 0) or `seconds` have passed (when count is 0). `tick(round, elapsed)` is called
  // before each.
  StressRun search(std::span<const Subject> subjects, bool hunting, long count, double seconds,
                   const std::function<void(long, double)>& tick = {}, long first = 0) const;
  // `input` shrunk while `s` still differs on it; with a deadline, as far as it gets by then.
  // `args`: the output validator arguments the file is judged with (default: the problem's).
  ShrinkReport shrink(const Subject& s, const std::string& input, bool hunting, const ShrinkWatch& watch = {},
                      std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt,
                      const std::vector<std::string>* args = nullptr) const;
  // A program whose runs differ (its coins come from the system) may need more than one run to
  // show the fault again: up to 50 runs, and the one that shows it is kept. A dialogue's runs
  // keep their transcripts.
  Replay replay(const Subject& s, const std::string& input, bool hunting,
                const std::vector<std::string>* args = nullptr) const;

  // The reference judged on `input` (the file it names in messages): ReferenceNotAccepted when
  // it is not accepted, StressJudgeError when the checker or interactor fails.
  Run judge_reference(const std::string& input) const { return reference_run(input, "the input", nullptr); }

  // prime_judge_sweep and prime_judge_adversary: the judge's sweep over `primes` (A..B, or
  // every prime when empty) and its adversary. StressUsage for a problem that declares neither.
  JudgeSweep judge(const Subject& s, const std::string& primes, int jobs = 0) const;

  // Whether stress tells `s` apart from the reference within the budget, and the question
  // counts of every input it judged. In turn, as the budget lasts:
  //   the problem's strategies: the judge's adversary, then its sweep over pieces of primes
  //     across the range of x (settings.primes), growing from the bottom and, between them,
  //     pieces spread over the range (the top first, then the middle, the quarters, ...);
  //   rounds of the `stress:` calls, and beside them the test groups' own generator calls at
  //     fresh seeds (the large and extreme shapes), as long as those have had no more of the
  //     time than the small ones.
  // A failure counts once a second run shows it again; the failing input is then shrunk.
  Apart tell_apart(const Subject& s, const TellApartRequest& request) const;
  // The same with a budget of `seconds` and no counts; `tried` says what was tried ("412 rounds
  // ... in 3.0 s").
  std::optional<Distinction> tell_apart(const Subject& s, double seconds, std::string* tried = nullptr) const;

  std::string path(const std::string& program) const { return (places_.bin / program).string(); }

 private:
  using Round = StressMemo::Round;
  struct Source;  // where a round's file comes from
  const std::vector<std::string>& reference() const;
  bool valid(const std::string& input) const;
  // `args` null: the problem's output validator arguments.
  Run judged_run(std::span<const std::string> argv, const std::string& input, const std::string& answer,
                 bool transcript = false, const RunPolicy* policy = nullptr,
                 const std::vector<std::string>* args = nullptr) const;
  Run judged_run(const Subject& s, const std::string& input, const std::string& answer, bool transcript = false,
                 const std::vector<std::string>* args = nullptr) const {
    return judged_run(s.argv, input, answer, transcript, s.policy ? &*s.policy : nullptr, args);
  }
  Run reference_run(const std::string& input, const std::string& what, std::string* answer,
                    bool transcript = false, const std::vector<std::string>* args = nullptr) const;
  std::string answer_of(const Run& reference) const;
  bool inside(const std::string& program, const TestCase& c, const std::vector<std::string>& ref_lines,
              std::size_t k) const;
  std::optional<std::string> judged(const std::string& program, const std::string& input, const Run& ref,
                                    const Run& got, bool hunting) const;
  std::string generate(const Call& call, std::uint64_t seed) const;
  Round round(long k) const;
  const Call& call_of(long k, std::uint64_t* seed) const;
  std::optional<Distinction> confirmed(const Subject& s, const std::string& input, std::string how,
                                       std::chrono::steady_clock::time_point deadline,
                                       const std::vector<std::string>* args) const;
  std::optional<Distinction> strategies(const Subject& s, const TellApartRequest& request, double seconds,
                                        Apart& apart, std::vector<std::string>& tried) const;
  const std::string& count_name() const { return count_name_; }

  const Definition& def_;
  Places places_;
  StressSettings settings_;
  std::unique_ptr<Format> format_;
  Judge judge_;        // the problem's: its policy and its output validator
  Judge token_judge_;  // the policy alone with the token comparison: the reference's own run
  std::vector<std::pair<const Call*, std::string>> group_calls_;  // the test groups' calls, one of each shape, and their group
  std::string count_name_;
  // The output validator arguments of a stress file (the problem-wide ones; a group's call is
  // judged with its group's), and for the token comparison the options they give it.
  std::vector<std::string> validator_args_;
  DefaultValidatorOptions token_options_;
  mutable std::mutex reference_mutex_;
  mutable std::vector<std::string> reference_;  // the reference's command, once it is needed
  std::shared_ptr<StressMemo> memo_;
};

}  // namespace jury
