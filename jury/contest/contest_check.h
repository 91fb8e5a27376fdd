// The check of a written contest (`jury contest --check DIR`), as a jury would check it before
// it is imported and printed:
//
//   1. contest.yaml and problemset.yaml read (a name, problems with letter and short-name), each
//      problem's package folder there;
//   2. every package judged by the package check (package_check.h), as many at once as the jobs
//      allow, the jobs shared among them, each one's account printed whole in label order;
//   3. each problemset.<lang>.pdf read back (pdftotext): the contest's name on the first page,
//      each problem's heading at the top of a fresh page, in label order, and every sample of
//      its package (each input, answer and dialogue line's tokens, in order) on its pages;
//   4. samples.zip holding every sample of the packages, byte for byte, and nothing else.
//
// Every fault is one line naming the file; one summary line at the end. A step that cannot be
// done here (no pdftotext, no unzip) is said in one line, not counted as a fault.
// Tested by contest_test.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace jury {

struct ContestCheckOptions {
  std::filesystem::path dir;
  std::optional<std::filesystem::path> matrix;  // the JSON of `jury matrix --json`, for every package
  std::filesystem::path cache;                 // compiled programs by content hash; empty: none
  int jobs = 1;
};

// Returns 0 when the contest passes, 1 otherwise.
int check_contest(const ContestCheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace jury
