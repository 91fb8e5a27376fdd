// Judging a problem package (format version 2025-09) the way a judging system does, to prove
// an export before it reaches one:
//
//   1. the layout: the required files and folders, problem.yaml's keys (an unknown key is an
//      error), file names, text files (UTF-8 without a BOM, LF line ends, a final line feed),
//      test cases with their answers, groups with their test_group.yaml;
//   2. every input validator, output validator and submission compiled with the plain command
//      g++ -O2 -std=gnu++20 over its files, in a temporary folder (results cached by content
//      when a cache folder is given);
//   3. every input validator on every test (42 required) and on every invalid input (some
//      validator must give another code); an exit code other than 42 or 43 is an error;
//   4. every submission on every test under the time limit (CPU time) and the memory limit, its
//      output judged by the default output validator (tokens, case-insensitive) or, for an
//      interactive problem, by the output validator wired to it over crossed pipes;
//   5. each submission's verdicts against the rules of its folder and submissions.yaml
//      (permitted and required verdicts, per test glob), and the time limit against the
//      bounds the submissions set (lower: ac_to_time_limit x the slowest accepted-type run;
//      upper: the fastest too-slow submission / time_limit_to_tle);
//   6. with a matrix (the JSON of `jury matrix --json`), every verdict against the matrix's,
//      program by program and test by test (a memory limit exceeded counts as a run-time error).
//
// Every fault is one line naming the file; the check fails when there is any.
// Tested by package_test.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace jury {

struct CheckOptions {
  std::filesystem::path package;               // a package folder, or a .zip of one
  std::optional<std::filesystem::path> matrix;  // the JSON of `jury matrix --json`
  std::string matrix_problem;  // the problem's name in the matrix (default: found by the package's name)
  int jobs = 1;
  std::filesystem::path cache;  // compiled programs by content hash; empty: no cache
};

// A glob of submissions.yaml: `*` within one path part, `?`, {a,b}; a glob matching a path's
// parent matches the path.
bool glob_matches(const std::string& glob, const std::string& path);

// Runs the check: the account goes to `out`, each fault as one line to `err`. Returns 0 when the
// package passes, 1 otherwise.
int check_package(const CheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace jury
