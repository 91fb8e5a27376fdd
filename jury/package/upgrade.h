// `jury upgrade`: the 2025-09 package of a legacy, legacy-icpc or 2023-07-draft one, written from
// the one model the package check reads (package.h), so that the check of the upgraded package
// gives the same verdicts:
//
//   problem.yaml     problem_format_version 2025-09; type from `validation:` (custom
//                    interactive, score, multipass) and legacy `type`; author -> credits.authors,
//                    source_url -> source.url, keywords as a list, embargo-until -> embargo_until;
//                    the legacy time_multiplier and time_safety_margin -> time_multipliers (their
//                    values, not 2025-09's defaults); a .timelimit file -> limits.time_limit (with a
//                    time_resolution it is a multiple of); validation, validator_flags, grading
//                    and the draft's scoring left out (what they said is carried elsewhere);
//   statement/       problem_statement/ renamed (problem.tex -> problem.en.tex);
//   output_validator/  legacy's one output validator (several, each of which must accept, have no
//                    2025-09 form: refused); none when legacy validation is default;
//   input_validators/  with input_format_validators/ merged in;
//   data/            test_group.yaml in sample/, secret/ and each folder of secret/ (a group),
//                    holding the arguments each had (flags strings as lists, validator_flags
//                    before the output validator's), the scoring keys 2025-09 has; a <case>.yaml
//                    where a case's arguments differ from its group's (a deeper legacy folder, a
//                    .args file), with its .hint and .desc; invalid_inputs/ -> invalid_input/;
//   submissions/submissions.yaml  the legacy folders' rules where 2025-09's differ
//                    (wrong_answer and run_time_error bound no limit; time_limit_exceeded may also
//                    be wrong; run_time_error anything else too; partially_accepted), a Python 2
//                    shebang as `language: python2`, and the draft's own rules kept.
//
// Written to a hidden folder beside the target and renamed into place. Tested by
// package_format_test (Upgrade).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace jury {

struct UpgradeRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct UpgradeReport {
  std::string from_format;
  std::vector<std::string> changes;  // one line each, for a person
};

// Writes the upgraded package of `package` (a folder or a .zip) to the folder `out`, which must
// not exist or be empty. The package's own faults go to `err`, as the check names them.
// Throws UpgradeRefused for a package that cannot be upgraded (already 2025-09, unreadable,
// several output validators).
UpgradeReport upgrade_package(const std::filesystem::path& package, const std::filesystem::path& out, std::ostream& err);

}  // namespace jury
