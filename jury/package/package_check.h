// Judging a problem package the way a judging system does, by the rules of its own format
// (legacy, legacy-icpc, 2023-07-draft or 2025-09: package_format.h), to prove a package before
// it reaches one:
//
//   1. the layout: the format told ("read as legacy") and its files, problem.yaml's keys by the
//      format's table (an unknown key, or another format's key named with both, is a fault),
//      file names, text files (UTF-8 without a BOM, LF line ends, a final line feed), test
//      cases with their answers in folders of any depth, groups with their configuration;
//   2. every input validator, output validator and submission built (package_build.h: what each
//      file is; C++ with the plain g++ -O2 -std=gnu++20, cached by content when a cache folder
//      is given), what is not built said by kind;
//   3. every input validator on every test with its arguments (42 valid, anything else not
//      valid, as the format says) and on every invalid input (some validator must say not valid);
//   4. every submission on every test with its arguments, working folder and the case's files,
//      under the time limit (CPU time) and the memory limit, its output judged by the default
//      output validator with the case's output validator arguments, or by the package's output
//      validators (legacy: each of them must accept), or for an interactive problem by the
//      interactor wired to it. Without a stated time limit, the submissions that bound the limit
//      from below run first; the limit is inferred from them (time_limit.h) and the rest run
//      under it, so that a too-slow submission costs the inferred cut, not a fixed ten seconds;
//   5. each submission's verdicts against the rules of its folder (the format's) and of
//      submissions.yaml (permitted and required verdicts and messages, per test glob), and the
//      time limit against the bounds the submissions set (judging/time_limit.h);
//   6. with a matrix (the JSON of `jury matrix --json`), every verdict against the matrix's,
//      program by program and test by test (a memory limit exceeded counts as a run-time error).
//
// Every fault is one line naming the file. An output validator or interactor that fails (a judge
// error, or one that cannot be built) is one line naming it, the test and its status, and the
// judging that depends on it stops: never another comparison in its place. What was not judged
// (a language not built, a format feature not supported) is listed by kind at the end.
// check_package returns 0 (passed, complete), 1 (a fault of the package), 4 (a tool of the
// package failed), 5 (nothing failed, but not everything was judged; 0 with allow_incomplete).
// Tested by package_test and package_format_test.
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
  bool allow_incomplete = false;  // what is not judged is listed, and the check passes without it
  std::filesystem::path json;     // the runs as the matrix's JSON (package_json.h), for the report page; empty: none
  bool pypy = false;              // Python 3 submissions run on PyPy instead of CPython
};

// A glob of submissions.yaml: `*` within one path part, `?`, {a,b}; a glob matching a path's
// parent matches the path.
bool glob_matches(const std::string& glob, const std::string& path);

// Runs the check: the account goes to `out`, each fault as one line to `err`. Returns the exit
// status (above).
int check_package(const CheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace jury
