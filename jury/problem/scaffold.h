// `jury new NAME [--kind batch|checker|interactive]`: a new problem's folder laid out as a
// working skeleton, the files a setter then edits: the definition (limits, statement, the input
// layout, the time limit, the programs with their expected verdicts, the test groups made by
// generator calls, stress calls), a strict validator and the generators (built by the folder's
// CMakeLists.txt, which the top one finds on its own), a reference and one wrong program of the
// kind (compiled by the jury from their sources). Each kind is a small problem that data, the
// matrix, stress (with shrinking), mutate, export and the package check take as it is:
//   batch        the sum of each test's integers, token-compared; the wrong program sums in 32 bits
//   checker      a permutation that sorts each test's values, any of them right: its output
//                checker (common/output_check.h) judges; the wrong program keeps one index per value
//   interactive  guess a hidden number with "is x <= m?" questions, a bound on them that only the
//                dialogue reaches (protocol: true); its interactor (output_check.h) holds the
//                dialogue; the wrong program asks about 1, 2, 3, ... and runs out of questions
// Tested by scaffold_test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jury {

enum class ProblemKind { batch, checker, interactive };

// "batch", "checker", "interactive"; nothing for anything else.
std::optional<ProblemKind> problem_kind(std::string_view name);

// The files written, relative to `into`. Throws UsageError for a name that is not
// [a-z][a-z0-9_]* or a folder that exists already.
std::vector<std::string> scaffold_problem(const std::string& name, const std::filesystem::path& into,
                                          ProblemKind kind = ProblemKind::batch);

}  // namespace jury
