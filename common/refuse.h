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

}  // namespace ck
