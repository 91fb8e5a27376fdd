// Keeping a counterexample (a shrunk input of `jury stress`, a survivor's input of `jury
// mutate`) as a fixed test of the problem, so that the next data, matrix and export carry it:
//
//   <problem>/tests/<group>_kept_NN.in   the input, checked by the problem's validator first
//   <problem>/problem.yaml               one line added at the end of the group's list:
//                                          - {file: tests/<group>_kept_NN.in, why: "...", catches: [P]}
//                                        (the text edited in place: comments and layout stay)
//   <problem>/data.sha256                its pinned hash, after the group's other tests, under
//                                        the name the test gets: secret/<group>/MM-<group>_kept_NN.in
//                                        (MM its place in the group's list)
// Before anything is written the input is validated, refused when the same bytes are a fixed
// test of any group already, and judged as the matrix judges it: the reference must be
// accepted on it, and every program it is meant to catch must not be. Every file is written
// whole or not at all; a failure after the first write puts the earlier ones back. Tested by
// keep_test (the text edits), mutate_test (a kept survivor) and scaffold_test (a kept input that
// catches a program, and the same input refused for another group).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "problem/definition.h"
#include "base/places.h"

namespace jury {

// A request that cannot be served (an unknown group or program, a list written inline).
struct KeepUsage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An input the problem's validator refuses.
struct KeepRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct KeepRequest {
  std::string group;                 // a secret group of the definition
  std::string input;                 // the test file's bytes
  std::string why;                   // what it is for
  std::vector<std::string> catches;  // the programs it is meant to catch (may be empty)
};

struct Kept {
  std::filesystem::path file;  // the test file written
  std::string entry;           // the line added to problem.yaml, without its indentation
  std::string name;            // the test's name: secret/<group>/MM-<group>_kept_NN
};

// Validates the input (bin/VALIDATOR, 42 for valid; KeepRefused with its line otherwise), refuses
// bytes kept already in any group (KeepUsage), judges it by the problem's own rules (the
// reference must be accepted and every program of `catches` must not be: KeepRefused), then
// writes the three files and reads the definition back (a DefinitionError puts them back).
Kept keep_test(const Definition& def, const Places& places, const KeepRequest& request);

// The list entry: {file: FILE, why: "WHY", catches: [A, B]} (catches left out when empty).
std::string fixed_test_entry(std::string_view file, std::string_view why, const std::vector<std::string>& catches);

// `yaml` with `entry` added as the last item of tests.groups.<group>; `position` gets the
// entry's place in the list (from 1). Throws KeepUsage when the group is not found or its list
// is not a block list.
std::string add_to_group(std::string_view yaml, std::string_view group, std::string_view entry, std::size_t* position);

// `pins` with `line` added after the last line of secret/<group>/ (at the end when none).
std::string add_pin(std::string_view pins, std::string_view group, std::string_view line);

}  // namespace jury
