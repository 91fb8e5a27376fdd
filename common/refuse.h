// Ending a program on input that would make it touch memory outside its storage (a size
// above a fixed table, a value used as an index outside its table, a size below 1 where one
// is needed): the answers written so far are flushed, one line goes to stderr, and the
// program exits with status 1 before it touches anything. Shared by every program.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace ck {

// Writes "<program>: <why>" and a line feed to stderr after flushing stdout; exits with 1.
[[noreturn]] inline void refuse(std::string_view program, std::string_view why) {
  std::cout.flush();
  std::cerr << program << ": " << why << '\n';
  std::exit(1);
}

}  // namespace ck
