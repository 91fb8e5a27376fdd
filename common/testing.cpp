/*
 * Finds built programs by name under CK_BIN_DIR and starts them through run.
 */
#include "testing.h"

namespace ck::testing {

std::string bin(std::string_view program) { return std::string(CK_BIN_DIR) + "/" + std::string(program); }

std::filesystem::path source_dir() { return CK_SOURCE_DIR; }

RunOptions program_options() {
  RunOptions options;
  options.stack_limit_bytes = kDefaultStackLimit;
  return options;
}

RunResult run_program(std::string_view program, std::string_view input, const RunOptions& options) {
  // Only the path is passed, so the program gets no arguments.
  const std::string argv[] = {bin(program)};
  return run(argv, input, options);
}

}  // namespace ck::testing
