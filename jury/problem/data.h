// The test data of one problem: every generator call of its definition run (bin/GENERATOR
// NAME key=value ...) and every fixed test file copied, each file validated as it is made (bin/VALIDATOR --coverage, 42 for
// valid), written under OUT/<problem>/sample/NN-NAME.in and secret/<group>/NN-NAME.in with the
// reference's answer beside it (.ans; empty for an interactive problem), and compared
// with the hashes pinned in <problem>/data.sha256.
//
// A file whose generator call, generator and reference are unchanged since the last build is
// reused (OUT/.../NN-NAME.key holds what it was made from). Every file is written to a
// temporary name and renamed; files of calls no longer in the definition are removed.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "problem/definition.h"
#include "base/places.h"

namespace jury {

struct DataFile {
  std::string name;   // sample/01-example, secret/small_random/02-random
  std::string group;  // "sample" or the secret group's name
  const TestEntry* entry = nullptr;
  std::filesystem::path in, ans;
  std::map<std::string, std::pair<bool, bool>> coverage;  // bound -> reached its min, its max
};

struct ProblemData {
  std::filesystem::path dir;    // OUT/<problem>
  std::vector<DataFile> tests;  // sample first, then the groups, in the definition's order
  std::vector<std::string> pin_faults;  // "secret/x/01-random.in changed", ... (empty: as pinned)
  bool pinned = false;                  // data.sha256 was rewritten (--pin)
  int made = 0, reused = 0;
};

// Builds (or reuses) the data of `def`. Throws std::runtime_error with one line naming the test
// when a generator, the validator or the reference fails, or a program is missing.
ProblemData build_data(const Definition& def, const Places& places, int jobs, bool pin);

// The pinned-hash file's text for the data: "<sha256>  <name>.in" per test, in order.
std::string pin_text(const ProblemData& data);

// The bound ends no test reaches: "n max", "t min", ... (a protocol bound is not one of them:
// no test file holds it).
std::vector<std::string> unreached_bounds(const Definition& def, const ProblemData& data);

}  // namespace jury
