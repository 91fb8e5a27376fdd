// The mutation operators: small changes to a program's own source, each of the kind a
// contestant's mistake makes (a 64-bit type narrowed, a comparison off by one, a sign, a
// logical operator, a condition turned round, a forgotten statement). Each mutant is one
// change at one place, named by the operator and the line and column of the first byte it
// changes.
//
// The operators work on the tokens of cpp_tokens.h, so nothing inside a comment, a string or
// character literal or a preprocessor line is ever changed. A light reading of the structure
// tells apart what the tokens alone cannot: the angle brackets of template arguments from
// comparisons (std::set<std::pair<int, int>> holds no comparison), binary + and - from unary
// signs, && as a logical operator from an rvalue reference, and the statements of function
// bodies (with the conditions of if, while and for) from declarations and initializers.
// Where the reading is unsure it leaves the place alone, or makes a mutant that does not
// compile (it is then counted as such, not scored).
// Cost: linear in the source. Tested by mutants_test (the expected text per operator, and
// no mutant inside a comment or a literal).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jury {

struct MutationOperator {
  std::string_view name;  // "lt_to_le"
  std::string_view doc;   // one line
};

// Every operator, in the order mutants of one place are listed.
std::span<const MutationOperator> mutation_operators();

struct Mutant {
  std::string_view op;        // an operator's name
  std::size_t begin = 0, end = 0;  // the bytes of the source it replaces
  std::string replacement;
  int line = 1, column = 1;   // of `begin`, 1-based
};

// Every mutant of `source`, in source order (then in the operators' order).
std::vector<Mutant> make_mutants(std::string_view source);

// The source with the mutant's change made.
std::string apply_mutant(std::string_view source, const Mutant& m);

// "passes_ordered_sets.cpp:57:12 lt_to_le"
std::string mutant_name(std::string_view file, const Mutant& m);

}  // namespace jury
