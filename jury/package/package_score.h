// The scores of a scoring problem's submissions, by the package's format, and their check
// against what the submissions declare. How a score is made (the formats' rules as this check
// reads them; jury/README.md, "Package formats"):
//
//   a case    rejected: 0 (legacy: its group's reject_score); accepted: the output validator's
//             score.txt, else score_multiplier.txt x 1, else 1 (legacy: accept_score); its most
//             is 1 (accept_score), unknown when a score.txt gave it;
//   a group   its cases and groups in order (legacy: after the first rejected case, with on_reject
//             break, the rest count as rejected), aggregated by sum (the default) or min (legacy
//             grader_flags, the draft's aggregation, 2025-09's score_aggregation), or pass-fail
//             (the draft: the most when every case is accepted, else 0); max_score scales a group
//             whose most is known to it (and bounds one whose most is not); require_pass: 0
//             unless every named group or case (below data/) is all accepted;
//   the whole the secret group's (2025-09 and the draft: samples never count); legacy: sample's
//             and secret's aggregated as secret aggregates, sample left out with ignore_sample.
//
// The checks: an accepted/ submission gets the most (where it is known), a legacy
// partially_accepted/ one more than 0 and less than the most, and a submissions.yaml `score`
// (a number or [lo, hi]; under a test glob naming a group, that group's) holds.
// Tested by package_format_test (the fixtures scoring and legacyscoring).
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>

#include "package/package.h"

namespace jury::package {

struct Score {
  double score = 0;
  std::optional<double> most;  // unknown when a score.txt gave a case its score and no max_score bounds it
};

// The score of a group (its name below data/; "" the whole) from one submission's runs on every case.
Score group_score(const Package& p, std::span<const Run> runs, double tl, const std::string& group);

// Every judged submission's score against its rules; a line per submission on `out`.
void check_scores(const Package& p, Faults& f, std::ostream& out);

}  // namespace jury::package
