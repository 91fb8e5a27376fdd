// Ending a program on input that would make it touch memory outside its storage (a size
// above a fixed table, a value used as an index outside its table, a size below 1 where one
// is needed, input that ends in the middle of a test): the answers written so far are
// flushed, one line goes to stderr, and the program exits with status 1 before it touches
// anything. A refused allocation ends the same way with its own status, so that a judge
// tells a program out of memory from one refusing its input without reading its messages.
// Shared by every program.
#pragma once

#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>

namespace ck {

inline constexpr int kRefusedExit = 1;      // input outside what the program can hold
inline constexpr int kOutOfMemoryExit = 3;  // an allocation was refused
inline constexpr std::string_view kOutOfMemoryMessage = "out of memory: an allocation was refused";

// Writes "<program>: <why>" and a line feed to stderr after flushing stdout; exits with `status`.
[[noreturn]] inline void refuse(std::string_view program, std::string_view why, int status = kRefusedExit) {
  std::cout.flush();
  std::cerr << program << ": " << why << '\n';
  std::exit(status);
}

// The width in bits of the integer type Int, for messages.
template <class Int>
inline constexpr int kBits = std::numeric_limits<Int>::digits + (std::numeric_limits<Int>::is_signed ? 1 : 0);

// Whether a failed formatted read left `value` at an end of its type's range: the stream does
// that for a token that is an integer too large for the type.
template <class Int>
bool clamped(Int value) {
  return value == std::numeric_limits<Int>::max() || value == std::numeric_limits<Int>::min();
}

// Why the formatted read of `item` ("n", "a value", ...), an integer of `bits` bits, from
// std::cin failed: the input ends there, or the token there is not such an integer (a token
// beyond the type's range leaves the value clamped, which `was_clamped` tells).
inline std::string read_failure(std::string_view item, int bits, bool was_clamped = false) {
  if (std::cin.eof() && !was_clamped) return "the input ends where " + std::string(item) + " is due";
  return std::string(item) + " is not a " + std::to_string(bits) + "-bit integer";
}

// Reads the test count, the first token of every input; one that is missing or does not fit an
// Int is refused.
template <class Int>
Int read_test_count(std::string_view program) {
  Int t = 0;
  std::cin >> t;
  if (!std::cin) refuse(program, read_failure("the test count", kBits<Int>, clamped(t)));
  return t;
}

}  // namespace ck
