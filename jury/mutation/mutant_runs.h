// What a mutation run does the same way for a problem's programs (mutate.h) and for a package's
// submissions (package_mutation.h): the mutants chosen by operator and listed, the tests
// ordered cheapest first, and the loop over the mutants: each one's result filled in, the one on
// a line no test reaches set aside (neither compiled nor run), the others compiled by the
// caller's builder (not compiled: the first error; the program's own binary: likely
// equivalent), a binary made before by another mutant given that mutant's verdict, the rest
// judged by the caller, the progress on stderr with the counts so far.
// Cost: the callers' compiles and runs, in parallel; nothing of its own. Tested through
// mutate_test and package_mutation_test.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mutation/coverage.h"
#include "mutation/mutants.h"
#include "mutation/mutate.h"

namespace jury {

// Throws MutateUsage for a name that is no operator.
void check_operators(const std::vector<std::string>& operators);

// The mutants of `text` of the operators named (every one when none is named), in source order.
std::vector<Mutant> chosen_mutants(std::string_view text, const std::vector<std::string>& operators);

// "PROGRAM: N mutants of SHOWN" and a line per mutant, "  name  `original` -> `replacement`".
std::string mutant_list(const std::string& program, const std::string& shown, const std::string& file,
                        std::string_view text, const std::vector<std::string>& operators);

// The tests' indices by a program's CPU time on each, then by the input's size.
std::vector<std::size_t> cheapest_first(const std::vector<double>& cpu, const std::vector<std::filesystem::path>& inputs);

// "41 of 52 executable lines run by the tests", or "no coverage"; `where` after it when given.
std::string coverage_summary(const LineCoverage& c, const std::string& where = "");

// One program whose mutants run.
struct MutationSubject {
  std::string name;         // the program's name, in the results
  std::string file;         // its file's name, in the mutants' names
  std::string text;         // its source, as the operators change it
  std::string binary_sha;   // of the program's own binary (as given), for likely equivalents
};

struct MutantJob {
  std::size_t program = 0;  // index into the subjects
  Mutant mutant;
};

// A mutant compiled (or not).
struct MutantBinary {
  std::optional<std::filesystem::path> binary;
  std::filesystem::path workdir;  // its working folder, where the caller's runs need one
  std::string error;              // not compiled: the first error
  std::string sha256;             // of the binary
  bool cached = false;
  double seconds = 0;
};

struct MutantHooks {
  // Why no test reaches the mutant's line; nothing: it is compiled and run.
  std::function<std::optional<std::string>(const MutantJob&)> not_covered;
  std::function<MutantBinary(const MutantJob&, const std::string& text)> build;
  // Sets r.status (and test, verdict, detail, ...) for a binary that is not the program's own.
  std::function<void(const MutantJob&, const MutantBinary&, MutantResult& r)> judge;
};

struct MutantRunCounts {
  std::size_t compiled = 0, cached = 0;
  double compile_seconds = 0;
};

// Every mutant of every subject (by `operators`), `jobs` at once, progress as `label`. The
// results per subject, in source order. Rethrows what a hook throws.
std::vector<std::vector<MutantResult>> run_mutants(const std::vector<MutationSubject>& subjects,
                                                   const std::vector<std::string>& operators, int jobs,
                                                   const std::string& label, const MutantHooks& hooks,
                                                   MutantRunCounts& counts);

}  // namespace jury
