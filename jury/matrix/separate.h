// The separating set of one problem: from the matrix's results (its JSON), the fewest tests
// on which every program declared not accepted fails at least once (set_cover.h: exact when
// small, greedy otherwise), with what each chosen test catches, the tests that catch nothing
// and the programs no test catches. Shared by `jury separate` and the report page.
// Tested by set_cover_test (the cover) and report_test (on a matrix's JSON).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "problem/definition.h"

namespace jury {

struct Separation {
  std::vector<std::string> programs;  // declared not accepted, in the definition's order
  struct Pick {
    std::string test;
    std::vector<std::pair<std::string, std::string>> caught;  // (program, verdict name)
  };
  std::vector<Pick> chosen;          // in the tests' order
  bool exact = false;                // the least such set
  std::vector<std::string> idle;     // tests that catch no program
  std::vector<std::string> uncaught;  // programs declared not accepted that no test catches
};

// A program is declared not accepted when some group expects another verdict.
bool declared_wrong(const Expectation& e);

// `problem` is one entry of the matrix JSON's "problems".
Separation separate(const nlohmann::json& problem, const Definition& def);

}  // namespace jury
