// Mutation testing of a problem package's accepted C and C++ submissions against the package's
// own tests, in any format the package check reads (`jury mutate --package DIR`), judged exactly
// as `jury check-package` judges them: the package read, its programs built and its
// submissions run by the check's own steps (package/package_judge.h), so there is no second
// judging path.
//
//   chosen     every submission whose rules require accepted on every case (its folder's and
//              submissions.yaml's) that is one C or C++ source (by its declared language, else
//              its extension), or those named by --program; each other accepted submission is
//              one line saying why it is not mutated (another language, a folder of files).
//   as given   built with the language table's command, the package's include/ and constants
//              (judging/build.h), and judged on every case; without a stated time limit the
//              runs that bound it from below come first and the limit is inferred from them,
//              as the check does. A chosen submission that is not accepted on every case is a
//              request that cannot be served. Its CPU times order the cases, the cheapest first.
//   coverage   its prepared source compiled with gcov's counters (coverage.h) and run on every
//              case: a mutant on a line no case executes is not covered (neither compiled nor run).
//   mutants    the operators of mutants.h over its own source, each built as the submission is
//              (cached by content in the build cache), run on the cases in that order under the
//              package's judge (its output validator with each case's arguments, or the default
//              one with its options; interactors, multi-pass), stopped at the first failure.
//              Killed (the case and the verdict), not compiled, the same binary as the
//              submission's own (likely equivalent), or survived: a package has no generator
//              and no reference of ours, so no stress tells a survivor apart, and the run says so.
// The result is a MutationRun, printed by mutation_text and mutation_json (mutate.h).
// Cost: one build and one run per mutant and case up to its first failure, the submissions as
// given once (plus every lower-bound run of a package without a time limit), one coverage
// build (about a second) per submission. Tested by package_mutation_test on
// testdata/packages/mutation.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mutation/mutate.h"

namespace jury {

struct PackageMutateOptions {
  std::filesystem::path package;       // a package folder, or a .zip of one
  std::vector<std::string> programs;   // submissions by name (the file's stem) or path below the package; empty: every accepted C/C++ one
  std::vector<std::string> operators;  // empty: every operator
  int jobs = 1;
  std::filesystem::path cache;         // built programs and mutants by content (required)
  bool allow_incomplete = false;       // an inferred limit without some submission's runs: still exit 0
  std::optional<double> min_score;     // the floor of the score (--min-score)
};

// A run that cannot go on, its lines already printed: `status` 3 (the package cannot be read), 4
// (a tool of the package failed: an output validator that does not build or fails), 5 (what
// the run depends on could not be judged: the output validator's language not installed).
struct PackageMutationStopped : std::runtime_error {
  PackageMutationStopped(int exit_status, const std::string& what) : std::runtime_error(what), status(exit_status) {}
  int status;
};

struct PackageMutation {
  MutationRun run;
  // The limit was inferred while some submission could not be judged (its line in the
  // run's warnings): the inferred limit may be another than with it.
  bool incomplete = false;
};

// Runs the mutants. The check's account (the format read, the builds, the inferred limit) goes
// to `out`, the package's faults to `err`, each one line. Throws MutateUsage for a request that
// cannot be served (no accepted C/C++ submission, a --program that is not one, one that does not
// compile or is not accepted as given, an unknown operator), PackageMutationStopped, and
// std::runtime_error for a tool that fails during the run.
PackageMutation run_package_mutation(const PackageMutateOptions& o, std::ostream& out, std::ostream& err);

// The mutants of the chosen submissions without building or running anything.
std::string list_package_mutants(const PackageMutateOptions& o, std::ostream& err);

}  // namespace jury
