// Where a jury command finds things (the built programs, the repository, the data folder) and
// which problems it works on (--problem, --definition, --source, --bin, --out).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "problem/definition.h"

namespace jury {

// The folders a command works with.
struct Places {
  std::filesystem::path bin;     // the built programs, validators, generators, judges
  std::filesystem::path source;  // the repository's top folder, with PROBLEM/problem.yaml
  std::filesystem::path out;     // the generated data: OUT/<problem>/sample, OUT/<problem>/secret
};

// The options that choose the problems: --problem P (repeatable), --definition FILE (a
// problem.yaml anywhere, repeatable), --source DIR, --bin DIR, --out DIR.
struct Selection {
  std::vector<std::string> problems;
  std::vector<std::string> files;
  std::string source, bin, out;
  void add_options(CLI::App& cmd);
  Places places() const;
  // The chosen definitions (all of the source folder when neither --problem nor --definition
  // is given). Throws DefinitionError, or std::runtime_error for an unknown problem.
  std::vector<Definition> definitions(const Places& places) const;
};

}  // namespace jury
