// Writing a problem as a problem package (format version 2025-09) that a judging system reads:
//
//   <package>/problem.yaml                   name, uuid, type, limits (time limit from the matrix)
//   <package>/statement/problem.en.md        the statement with the limits written in
//   <package>/data/sample/NN-NAME.{in,ans}   (interactive: also .interaction, .in/.ans.download)
//   <package>/data/secret/<group>/NN-NAME.{in,ans} and test_group.yaml
//   <package>/data/invalid_input/NN-KIND.in  every input rule broken once (invalid_inputs.h), and
//                                            the definition's hand-made files; each must be
//                                            rejected by the validator
//   <package>/input_validators/<validator>/  the validator's source with the headers it includes
//   <package>/output_validator/              interactive only: the judge's dialogue sources and
//                                            the small main that plays it in the validator role
//   <package>/submissions/<verdict>/<program>.cpp  each program as one file (its headers inlined)
//   <package>/submissions/submissions.yaml   per-group rules of the programs whose verdict
//                                            depends on the group
//
// The package is written to a hidden temporary folder beside its place and renamed into it, so
// a failed export leaves the previous package whole; the .zip is made the same way.
// Tested by package_test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data.h"
#include "definition.h"
#include "support.h"

namespace jury {

struct ExportOptions {
  std::filesystem::path out;  // the package goes to out/<package>
  int first = 0;              // keep only the first N tests of each group (0: every test)
  bool zip = false;           // also out/<package>.zip
  std::optional<double> time_limit;                // written as limits.time_limit when known
  std::filesystem::path output_validator_source;  // interactive problems: the validator's main
  std::filesystem::path generated;                // the folder of the limits headers
};

struct ExportSummary {
  std::filesystem::path dir, zip;
  std::size_t tests = 0, invalid = 0, submissions = 0;
};

// The time limit the matrix derived for the problem, if the matrix JSON has it.
std::optional<double> matrix_time_limit(const nlohmann::json& matrix, const std::string& problem);

// The submissions folder of a program: its one verdict other than accepted over the groups
// (sample included), "accepted" when it has none, "rejected" when it has several.
std::string verdict_folder(const Expectation& e, const std::vector<std::string>& groups);

// The files' texts, on their own for the tests.
std::string problem_yaml(const Definition& def, std::optional<double> time_limit);
std::string submissions_yaml(const Definition& def, const std::vector<std::string>& groups);

ExportSummary export_problem(const Definition& def, const Places& places, const ProblemData& data,
                             const ExportOptions& options);

}  // namespace jury
