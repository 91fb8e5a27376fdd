// The invalid inputs of a problem package (data/invalid_input/), made from the declared input
// layout: valid tests each broken in one way, every rule of the statement's input once.
//
//   grammar   empty_file, no_final_newline, blank_line_at_end, trailing_blank, leading_blank,
//             crlf, double_blank, leading_zero, plus_sign, letter_for_number, beyond_64_bits
//   count     fewer_cases_than_T, more_cases_than_T (T the count's bound)
//   bounds    B_below_min, B_above_max for every bound B on a line (dependent ends such as
//             a_i <= n taken from the value's own case), sum_X_above_max for a sum over the file
//   lines     line_too_short, line_too_long, missing_line, extra_line
//   a tree    loop, repeated_edge, cycle_and_forest (n - 1 edges that close a cycle and leave a
//             vertex out); its vertex 0 and n + 1 are the vertex bound's below_min and above_max
//
// Each kind is made from the first base test it applies to (the bases smallest first), and a
// candidate whose bytes another kind already gave is dropped, so no two files break the same
// rule the same way. Rules the layout cannot state come from the definition's invalid_inputs
// files. Without a layout only the grammar kinds that need no structure are made.
// Tested by invalid_inputs_test (each problem's kinds, each rejected by its validator for the
// rule its name says).
#pragma once

#include <string>
#include <vector>

#include "problem/definition.h"

namespace jury {

struct InvalidInput {
  std::string kind;  // the file's name part: "loop", "n_above_max", ...
  std::string why;   // what it breaks, for messages: "edge 1 joins a vertex to itself"
  std::string text;
};

// The candidates from `bases`, valid test files of the problem (smallest first is best).
std::vector<InvalidInput> invalid_inputs(const Definition& def, const std::vector<std::string>& bases);

}  // namespace jury
