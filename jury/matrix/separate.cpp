/*
 * Turns a problem's results into a set cover: each test is the set of wrong-declared programs that
 * fail on it, and min_cover picks tests that cover them. Tests and programs are handled as
 * positions in their lists, so neither list may be reordered once its index map is built.
 */
#include "matrix/separate.h"

#include <map>
#include <set>

#include "matrix/set_cover.h"

namespace jury {

bool declared_wrong(const Expectation& e) {
  // The groups are not consulted when the program-wide verdicts already permit something besides
  // accepted.
  if (!e.verdicts.only_accepted()) return true;
  for (const auto& [group, v] : e.groups)
    if (!v.only_accepted()) return true;
  return false;
}

Separation separate(const nlohmann::json& problem, const Definition& def) {
  Separation s;
  std::vector<std::string> tests;
  std::map<std::string, std::size_t> test_index;
  for (const auto& t : problem.at("tests")) {
    test_index.emplace(t.at("name").get<std::string>(), tests.size());
    tests.push_back(t.at("name").get<std::string>());
  }
  std::map<std::string, std::size_t> program_index;
  for (const auto& [name, e] : def.programs) {
    if (!declared_wrong(e)) continue;
    program_index.emplace(name, s.programs.size());
    s.programs.push_back(name);
  }
  std::vector<std::vector<std::size_t>> catches(tests.size());
  std::map<std::pair<std::size_t, std::size_t>, std::string> verdict;  // (test, program)
  for (const auto& r : problem.at("results")) {
    const auto pi = program_index.find(r.at("program").get<std::string>());
    const auto ti = test_index.find(r.at("test").get<std::string>());
    if (pi == program_index.end() || ti == test_index.end()) continue;
    const std::string v = r.at("verdict").get<std::string>();
    // Every other verdict counts as a catch, even one that differs from the declared verdict.
    if (v == "accepted") continue;
    catches[ti->second].push_back(pi->second);
    verdict[{ti->second, pi->second}] = v;
  }
  const Cover cover = min_cover(catches, s.programs.size());
  s.exact = cover.exact;
  std::set<std::size_t> caught;
  for (std::size_t t : cover.chosen) {
    Separation::Pick pick{tests[t], {}};
    for (std::size_t k : catches[t]) {
      pick.caught.emplace_back(s.programs[k], verdict[{t, k}]);
      caught.insert(k);
    }
    s.chosen.push_back(std::move(pick));
  }
  // A test that catches something but was not chosen appears in neither list.
  for (std::size_t t = 0; t < tests.size(); ++t)
    if (catches[t].empty()) s.idle.push_back(tests[t]);
  // caught holds only what the chosen tests catch, so this relies on the cover reaching every
  // program that some test catches.
  for (std::size_t k = 0; k < s.programs.size(); ++k)
    if (!caught.count(k)) s.uncaught.push_back(s.programs[k]);
  return s;
}

}  // namespace jury
