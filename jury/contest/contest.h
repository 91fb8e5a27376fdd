// A contest: contest.yaml in a folder beside its problem folders (the repository's top holds
// the default contest of the four problems), read strictly and checked whole before anything is
// built or written:
//
//   name: contest_kit practice contest     # the contest's name (the problem set's title page)
//   short_name: ckpractice                 # optional, [a-z0-9_-]+ (default: from the folder)
//   duration: "5:00:00"                    # optional, H:MM:SS, for the judging system (default 5:00:00)
//   scoreboard_freeze: "1:00:00"           # optional, H:MM:SS (default 1:00:00)
//   penalty_time: 20                       # optional, minutes (default 20)
//   start_time: "2025-10-04T10:00:00+02:00"  # optional, for the judging system
//   languages: [en]                        # optional: the problem set's languages (default [en])
//   problems:                              # the problem folders beside this file
//     - {problem: passes, label: A, colour: red}   # label: default A, B, ... by place in the list;
//     - {problem: tree_tour, colour: "#2e7d32"}    # colour: a CSS name or #rgb / #rrggbb, optional
//
// The problems are in the order of their labels (A, B, ..., Z, AA; A1, A2, A10), whatever the
// list's order. Each fault is one line naming the file, the line and the key, a DefinitionError
// (exit 3): an unknown key, a label given twice or not [A-Za-z0-9]{1,10}, a problem listed twice,
// a listed folder without a problem.yaml, a broken definition, two problems with the same package
// name or uuid (naming both files), a colour that is not one, a language some problem has no
// statement in. A problem folder beside contest.yaml that the list leaves out is a warning.
// Tested by contest_test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "problem/definition.h"

namespace jury {

struct ContestProblem {
  std::string folder;  // the problem's folder name (tree_tour)
  std::string label;   // A
  std::string colour;  // as given (red, #2e7d32); empty for none
  std::string rgb;     // #rrggbb; empty for none
  Definition def;
};

struct Contest {
  std::filesystem::path file;  // the contest.yaml
  std::string name, short_name, duration = "5:00:00", scoreboard_freeze = "1:00:00", start_time;
  int penalty_time = 20;
  std::vector<std::string> languages{"en"};
  std::vector<ContestProblem> problems;  // in label order
  std::vector<std::string> warnings;     // problem folders beside it that it leaves out
};

// Reads `folder`/contest.yaml and every problem it lists. Throws DefinitionError.
Contest load_contest(const std::filesystem::path& folder);

// The contest of the repository's top folder, for the report page of all its problems: nothing
// without a contest.yaml; nothing, and `warning` saying why, for a broken one.
std::optional<Contest> repository_contest(const std::filesystem::path& source, std::string& warning);

// Labels in a contest's order: A < B < Z < AA, A2 < A10.
bool label_before(const std::string& a, const std::string& b);

}  // namespace jury
