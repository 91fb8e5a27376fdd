// Mutation testing of a problem's accepted programs: how many of the small mistakes the
// operators of mutants.h make in a program's own source the problem's tests catch.
//
// Each program (by default every one declared accepted on every group) is first compiled as
// given the way each mutant will be, and run on every test under the problem's judge
// (judging.h: the definition's limits and answer check): it must pass them all. Its CPU times
// order the tests, the cheapest first. A program declared in mutation.dispatch runs on this
// processor and on the emulated one without the feature (mutation.dispatch.*.emulate), as given
// and for every mutant. Each program's coverage build (coverage.h) runs on every test on each of
// its processors. Then every mutant:
//   covered?   on a line no test executes on any of its processors: not covered, neither
//              compiled nor run;
//   compiled   the package's plain command, g++ -O2 -std=gnu++20, over the program as the
//              package ships it (export_bundle.h: the quoted includes inlined), except that the
//              unchanged companion sources (common/big_stack.cpp) are compiled once into an
//              object that every mutant links, and the standard headers the program includes
//              first come from a precompiled header; the binary is cached by the hash of
//              everything that goes into it, under OUT/mutants/.
//   run        on each processor whose coverage reaches its line (this one first), on the tests
//              in that processor's order under the problem's judge, stopped at its first
//              failing test (killed, with the processor; a run that hangs is stopped at the
//              time limit: too slow). Interactive: a mutant every test accepts but whose
//              question counts differ from the program's is weakened.
//   classified killed (the test and the verdict), not compiled (the first error), likely
//              equivalent (it compiles to the program's own binary, or it passes every test and
//              stress finds no difference from the reference within the budget), survived (it
//              passes every test, and stress tells it apart: a test is missing; the shrunk
//              input is kept under OUT/<problem>/mutate/ for `jury keep`).
// The score is killed / (killed + survived), per problem, program, operator and source line;
// the headline says what it leaves out, and the definition's mutation.min_score is its floor. The result goes to OUT/<problem>/mutate.json in the format of
// jury/README.md, with what an earlier run found for unchanged sources that this one left out
// (other programs; with --operator, the other operators' mutants).
// Tested by mutate_test on the tiny problem of jury/testdata/mutant.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "problem/definition.h"
#include "base/places.h"

namespace jury {

// A request that cannot be served: no accepted program, a program not accepted, one that does
// not compile or fails a test as given. The command's usage error.
struct MutateUsage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MutateOptions {
  std::vector<std::string> programs;   // empty: every program declared accepted on every group
  std::vector<std::string> operators;  // empty: every operator
  int jobs = 1;
  double stress_seconds = 3;  // stress time for a mutant that passes every test; 0: no stress
  std::string primes;  // the hidden prime: the range A..B its sweep for such a mutant keeps to; empty: all of x
  std::uint64_t seed = 1;     // stress's first seed
  double time_limit = 0;      // CPU seconds; 0: the definition's
};

// not_covered: on a line that no test executes (on any processor it was run on), decided
// from the coverage build before the mutant is compiled. weakened (interactive): every verdict
// is the program's, but the question counts differ.
enum class MutantStatus { killed, survived, likely_equivalent, not_compiled, not_covered, weakened };
// "killed", "survived", "likely_equivalent", "not_compiled", "not_covered", "weakened"
std::string status_name(MutantStatus s);

struct MutantResult {
  std::string name;  // "passes_ordered_sets.cpp:57:12 lt_to_le"
  std::string program, file, op;
  int line = 0, column = 0;
  std::string original, replacement;  // the bytes changed and what took their place
  std::string before, after;          // the source line, before and after the change
  MutantStatus status = MutantStatus::survived;
  std::string test;      // killed: the test that caught it
  std::string verdict;   // killed: wrong_answer, time_limit_exceeded, run_time_error
  std::string detail;    // why it was killed, the compiler's first error, why it is likely equivalent,
                         // why its line is not covered, how its question counts differ
  std::string processor;       // a program that dispatches: the processor that killed it ("without avx2 (qemu-x86_64 -cpu SandyBridge)")
  long queries = 0, program_queries = 0;  // weakened: its largest question count, and the program's
  std::string counterexample;  // survived: the file holding the input stress found
  std::string found_by;        // survived: how stress found it
  bool same_binary = false;    // likely equivalent: it compiles to the program's own binary
  double seconds = 0;          // compiling and running it
  bool cached = false;         // its binary came from the cache
};

// The mutants by class. equivalent counts the likely equivalent ones that do not compile to the
// program's own binary, same_binary those that do; neither is scored, nor are the not covered,
// the weakened and the not compiled ones.
struct Tally {
  std::size_t mutants = 0, killed = 0, survived = 0, equivalent = 0, same_binary = 0, not_covered = 0, weakened = 0,
              not_compiled = 0;
  void add(const MutantResult& m);
  std::size_t scored() const { return killed + survived; }
  std::optional<double> score() const;  // killed / scored; nothing when nothing is scored
  // "score 100.0 % of 201 scored; left out: 84 likely equivalent, 40 same binary, 24 not covered, 1 not compiled"
  std::string headline() const;
};

struct ProgramMutation {
  std::string program;
  std::string source;  // as shown: relative to the repository's top folder when inside it
  std::string sha256;  // of the source's text
  double compile_seconds = 0;  // the program as given, compiled as each mutant is
  bool earlier = false;        // taken over from an earlier run (its source unchanged)
  // The processors its mutants ran on: "this processor", or for a program that dispatches
  // "with avx2 (this processor)" and "without avx2 (qemu-x86_64 -cpu SandyBridge)".
  std::vector<std::string> processors;
  // Its coverage: "41 of 52 executable lines run by the tests", or why it was not gathered.
  std::vector<std::string> coverage;
  std::vector<MutantResult> mutants;  // in source order
};

struct MutationRun {
  std::string problem;
  double time_limit = 0, cut = 0;  // CPU seconds; wall-clock seconds at which a run is stopped
  std::string time_limit_from;     // where the limit came from
  double stress_seconds = 0;
  std::string no_stress;           // why no stress ran at all (a package: it has no generator); empty: none
  std::size_t tests = 0;
  std::string compile_command;          // "g++ -O2 -std=gnu++20"
  std::vector<std::string> speedups;    // "precompiled header of 9 standard headers", "common/big_stack.cpp linked as an object"
  std::size_t compiled = 0, cached = 0;  // mutants compiled in this run, binaries taken from the cache
  double compile_seconds = 0;            // their compile time in all
  double seconds = 0;                    // the whole run
  std::string keep_group;                // the group the printed keep commands name
  std::string keep_problem;              // how they name the problem: "--problem P" or "--definition FILE"
  std::optional<double> min_score;       // the definition's floor (mutation.min_score)
  std::vector<std::string> warnings;     // what was not done as asked (no emulator, coverage not gathered)
  std::vector<ProgramMutation> programs;
};

// Runs the mutants of the chosen programs. Throws MutateUsage for a request that cannot be
// served, std::runtime_error for a broken tool (a generator, the validator, the judge).
MutationRun run_mutation(const Definition& def, const Places& places, const MutateOptions& o);

// The mutants of one program without running them: "name  `original` -> `replacement`" lines.
std::string list_mutants(const Definition& def, const Places& places, const MutateOptions& o);

Tally tally(const MutationRun& run);

// Whether the run's score is below the definition's floor (nothing scored is not below it).
bool below_floor(const MutationRun& run);

// For a person: the score, the table per operator, the lines with survivors, each survivor
// with its input and the command that keeps it, the likely equivalent ones.
std::string mutation_text(const MutationRun& run);

// The JSON of jury/README.md, and back (for merging an earlier run).
nlohmann::ordered_json mutation_json(const MutationRun& run);
MutationRun mutation_from_json(const nlohmann::json& j);

// OUT/<problem>/mutate.json
std::filesystem::path mutation_json_path(const Places& places, const Definition& def);

}  // namespace jury
