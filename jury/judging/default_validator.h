// The default output validator of the package format (2025-09): the answer check of a problem
// that has no output validator of its own, with the options a test group gives it
// (`output_validator_args`).
//
//   tokens         the output and the answer are compared as whitespace-separated tokens; a token
//                  count that differs is a wrong answer.
//   case_sensitive             tokens compared as they are (default: ASCII letters case-insensitively)
//   space_change_sensitive     the whitespace between (and around) the tokens must be the answer's too
//   float_relative_tolerance E a token where the answer's is a number passes when it is a number
//   float_absolute_tolerance E s with |s - a| <= E (absolute) or |s - a| <= E |a| (relative);
//   float_tolerance E          sets both. With any of them integers are compared as numbers too.
//                  A number is decimal: [+-]digits[.digits][e[+-]digits] (no inf, nan or hex).
// A flag given twice, float_tolerance beside one of the other two, a missing or negative E, or
// an unknown word is refused (DefaultValidatorArgsError): never judged with a silent default.
// Cost: one pass over both texts, no copies. Tested by judging_test (the options' table) and the
// token_difference fuzz target (the case without options).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace jury {

struct DefaultValidatorOptions {
  bool case_sensitive = false;
  bool space_change_sensitive = false;
  std::optional<double> float_absolute, float_relative;  // set: numbers compared within them
  bool floats() const { return float_absolute || float_relative; }
};

// A refused list of options: `index` is the argument at fault (its position in the list, or the
// list's size when a value is missing at its end).
struct DefaultValidatorArgsError : std::invalid_argument {
  DefaultValidatorArgsError(const std::string& why, std::size_t at) : std::invalid_argument(why), index(at) {}
  std::size_t index;
};

// The options of an argument list; throws DefaultValidatorArgsError.
DefaultValidatorOptions parse_default_validator_args(std::span<const std::string> args);

// Nothing when the output passes, otherwise where it first differs from the answer
// ("line 3: got \"5\", expected \"7\"").
std::optional<std::string> default_validator_difference(std::string_view output, std::string_view answer,
                                                        const DefaultValidatorOptions& options);

}  // namespace jury
