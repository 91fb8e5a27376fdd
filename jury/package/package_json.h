// A package check's runs as the matrix's JSON (jury/README.md, "The matrix's --json output"), so
// that the report page draws a package as it draws a problem: one problem named for the package,
// its tests with their groups (sample, secret, a group of secret/ by its folder, a legacy tree's
// deeper group as a/b), every judged submission's runs (the program named for its place below
// submissions/: accepted/sum.py) with the verdicts under the limit the check applied, the slowest
// lower-bound run as the timing, the window of time_limit.h, the faults as mismatches and the notes
// and what was not judged as warnings. A "package" object adds what no definition gives: the
// format, the statement's source and each submission's rules in words. Tested by
// package_format_test (the report of a fixture package).
#pragma once

#include <nlohmann/json.hpp>

#include "package/package.h"

namespace jury::package {

nlohmann::ordered_json runs_json(const Package& p, const Faults& f);

}  // namespace jury::package
