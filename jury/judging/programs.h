// A problem's programs as the jury runs them: each program's command (a built program in bin/,
// or one built from the source its definition names, in any language of the table, C++ with the
// package's plain command, cached by content in OUT/cache), and the problem's judge (its limits
// and output validator). Shared by the matrix, stress, mutation testing and the export.
#pragma once

#include <string>
#include <vector>

#include "problem/definition.h"
#include "judging/judging.h"
#include "base/places.h"

namespace jury {

// The command that runs `program` of the definition. Throws std::runtime_error when it is not
// built or does not compile.
std::vector<std::string> program_command(const Definition& def, const Places& places, const std::string& program);

// The judge of a definition: its policy, and its output validator from bin/ when it has one.
// Throws std::runtime_error when that validator is not built.
Judge judge_of(const Definition& def, const Places& places);

// The output validator arguments of a test of `group` ("sample" or a secret group): the group's
// own when it gives them, otherwise the problem's (for a problem without an output validator,
// the default output validator's options). Every path that judges a definition's tests passes
// these as RunRequest::validator_args: the matrix, stress, mutation testing, the export.
std::vector<std::string> output_validator_args(const Definition& def, const std::string& group);

}  // namespace jury
