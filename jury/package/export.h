// Writing a problem as a problem package (format version 2025-09) that a judging system reads:
//
//   <package>/problem.yaml                   name, uuid, type, credits, license, limits (the
//                                            definition's), constants.stack_mib (the stack stated)
//   <package>/statement/problem.<lang>.md    the statement in each of its languages, the limits
//                                            written in; .tex and .pdf beside it (the PDF with
//                                            the stated limits and the samples), see
//                                            statement/package_statements.h
//   <package>/data/sample/NN-NAME.{in,ans}   (interactive: also .interaction, the sample's own
//                                            dialogue replayed through the interactor, and
//                                            .in/.ans.download)
//   <package>/data/secret/<group>/NN-NAME.{in,ans} and test_group.yaml
//   <package>/data/invalid_input/NN-KIND.in  every input rule broken once (invalid_inputs.h), and
//                                            the definition's hand-made files; each must be
//                                            rejected by the validator
//   <package>/input_validators/<validator>/  the validator's source with the headers it includes
//   <package>/output_validator/              the definition's output validator (an interactor or
//                                            an output checker) with the files it includes
//   <package>/submissions/<verdict>/<program>.cpp  each program as one file (its headers inlined)
//   <package>/submissions/submissions.yaml   the rules of the programs whose rules are not their
//                                            folder's (per group); left out when there are none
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

#include "problem/data.h"
#include "problem/definition.h"
#include "base/places.h"

namespace jury {

struct ExportOptions {
  std::filesystem::path out;  // the package goes to out/<package>
  int first = 0;              // keep only the first N tests of each group (0: every test)
  bool zip = false;           // also out/<package>.zip
  std::filesystem::path generated;  // the folder of the limits headers
};

struct ExportSummary {
  std::filesystem::path dir, zip;
  std::size_t tests = 0, invalid = 0, submissions = 0;
  std::vector<std::string> notes;  // what was left out and why (a statement PDF without pdflatex)
};

// The submissions folder of a program: its one verdict other than accepted over the groups
// (sample included), "accepted" when it has none, "rejected" when it has several.
std::string verdict_folder(const Expectation& e, const std::vector<std::string>& groups);

// The files' texts, on their own for the tests.
std::string problem_yaml(const Definition& def);
// Empty when no program needs a rule beyond its folder's own.
std::string submissions_yaml(const Definition& def, const std::vector<std::string>& groups);

ExportSummary export_problem(const Definition& def, const Places& places, const ProblemData& data,
                             const ExportOptions& options);

}  // namespace jury
