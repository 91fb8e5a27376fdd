// `jury new NAME`: a new problem's folder laid out as a working skeleton, the files a setter then
// edits: the definition (limits, statement, the input layout, the time limit, the programs with
// their expected verdicts, the test groups made by generator calls, stress calls), a strict
// validator and the generators (built by the folder's CMakeLists.txt, which the top one finds
// on its own), a reference and one wrong program (compiled by the jury from their sources). The
// skeleton is a small problem, the sum of each test's values, whose wrong program sums in 32
// bits: the matrix, stress, export and the package check work on it as it is.
// Tested by scaffold_test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace jury {

// The files written, relative to `into`. Throws UsageError for a name that is not
// [a-z][a-z0-9_]* or a folder that exists already.
std::vector<std::string> scaffold_problem(const std::string& name, const std::filesystem::path& into);

}  // namespace jury
