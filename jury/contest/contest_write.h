// A contest written for the jury and for a judging system (`jury contest --out DIR`):
//
//   DIR/<package>/ and <package>.zip  every problem's package, as `jury export --zip` writes it
//   DIR/problemset.<lang>.pdf         the problem set in each of the contest's languages: a title
//                                     page (the contest's name, each problem's colour, label and
//                                     name), then each problem in label order on fresh pages,
//                                     with its stated limits and its samples
//   DIR/samples.zip                   every sample a contestant is given, <label>/<sample>.in,
//                                     .ans (when not empty) and .interaction (a dialogue)
//   DIR/contest.yaml                  the contest in the contest control system's form: name,
//                                     short-name, duration, scoreboard-freeze-length,
//                                     penalty-time (start-time when given)
//   DIR/problemset.yaml               its problems in label order: letter, short-name (the
//                                     package, the folder beside the file), name, color, rgb
//
// The contest is written to a hidden folder beside DIR and renamed into place, so a failure
// leaves an earlier contest whole; a DIR that exists and holds anything but a written contest
// is refused. The cost is that of the exports (the data, the invalid inputs, the interactive
// samples' replay) and about 0.5 s per problem set. Tested by contest_test.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "base/places.h"
#include "contest/contest.h"

namespace jury {

struct ContestWriteOptions {
  std::filesystem::path out;
  int jobs = 1;   // generator and reference runs at once
  int first = 0;  // keep only the first N tests of each group (0: every test)
};

// Why DIR cannot take a contest (it holds something else), or nothing. Nothing is written.
std::optional<std::string> contest_out_refused(const std::filesystem::path& out);
// What the writing needs and this machine lacks (pdflatex, pandoc, zip), or nothing.
std::optional<std::string> contest_tools_missing();

// Writes the contest; progress and a line per file to `out`, warnings to `err`. Throws
// std::runtime_error with one line when a step fails.
void write_contest(const Contest& contest, const Places& places, const ContestWriteOptions& options, std::ostream& out,
                   std::ostream& err);

// The two files of the contest control system's form, on their own for the tests.
std::string ccs_contest_yaml(const Contest& contest);
std::string ccs_problemset_yaml(const Contest& contest);

}  // namespace jury
