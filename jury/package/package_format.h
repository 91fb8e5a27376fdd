// The package formats the check reads, and what differs between them, in one place (read with
// package.h, the one model they are read into):
//
//   legacy          no problem_format_version (or "legacy"): problem_statement/, validation:
//                   (default, or custom with score and/or interactive), validator_flags,
//                   limits.time_multiplier (5) and time_safety_margin (2), no time_limit key (a
//                   .timelimit file, which judging tools write, is read as the limit, with a
//                   note), output_validators/ (several, all must accept), input_validators/ or
//                   input_format_validators/, testdata.yaml (*_flags strings, or {name, flags}
//                   maps; accept_score, reject_score, range, on_reject, grader_flags,
//                   ignore_sample) in a tree of groups of any depth, .hint and .desc files; the
//                   folders accepted, wrong_answer (may be accepted), time_limit_exceeded (may
//                   also be wrong), run_time_error (anything else too) and partially_accepted;
//                   the limit bounded by accepted/ from below, time_limit_exceeded/ from above.
//   legacy-icpc     legacy without type, scoring, graders or nested groups (said, then read as legacy).
//   2023-07-draft   every spelling the draft had over its two years: validation: (with
//                   multipass) or type:, problem_statement/ or statement/, testdata.yaml or
//                   test_group.yaml with *_flags strings or *_args lists, the draft's scoring
//                   maps, .args files or <case>.yaml, time_multipliers (2, 1.5) and an explicit
//                   time_limit that need not be a multiple of time_resolution; the legacy
//                   folders' rules (the draft kept them) and its time-limit rule: T_ac the slowest
//                   accepted submission, T_tle the fastest time_limit_exceeded one.
//   2025-09         type:, statement/, output_validator/ (one), test_group.yaml with lists of
//                   strings, groups that are secret/ folders holding one, <case>.yaml, .files,
//                   args, constants; the folders' rules of the format and submissions.yaml.
//
// A key of problem.yaml or of a group's configuration that another format has and the package's
// does not is a fault naming both ("'validation' is a key of legacy and 2023-07-draft, not of
// 2025-09: 2025-09 says type"); the package is still read as its own format says.
// Tested by package_format_test (a fixture package per rule, jury/testdata/packages/).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/package.h"

namespace jury::package {

// Format bits for the key tables.
enum : unsigned { kLegacy = 1, kLegacyIcpc = 2, kDraft = 4, k2025 = 8, kAllFormats = 15 };
unsigned format_bit(Format f);
// "legacy and 2023-07-draft": the formats of a set of bits.
std::string formats_text(unsigned bits);

// A key of one map of a package file, the formats that have it, and what the others say instead.
struct FormatKey {
  std::string_view name;
  unsigned formats;
  std::string_view instead = {};
};

// The fault for a key that is not one of `keys` for the format: "" when it is one.
std::string key_fault(Format f, std::string_view key, std::span<const FormatKey> keys, std::string_view prefix);

// Flags or arguments as a format writes them: a string split on blanks, or a list of strings.
std::vector<std::string> split_flags(std::string_view s);

}  // namespace jury::package
