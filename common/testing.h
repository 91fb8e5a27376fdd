// Small helpers for tests that start the built programs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "process.h"

namespace ck::testing {

// Path of a built executable in the shared bin/ folder.
std::string bin(std::string_view program);
// The repository's top folder (for samples/).
std::filesystem::path source_dir();
// The default stack limit of a Linux shell; programs under test run with it in force, so a
// program that recursed on its main thread would fail here as it would for a user.
inline constexpr long kDefaultStackLimit = 8L << 20;

// Options for starting a program under test: the 8 MiB stack limit in force.
RunOptions program_options();
// Runs a built program by name with `input` on stdin.
RunResult run_program(std::string_view program, std::string_view input, const RunOptions& options = program_options());

// Under the sanitizers programs run several times slower; tests that size their inputs or
// timeouts by speed scale them with this.
inline constexpr bool kSanitized =
#ifdef CK_SANITIZED
    true;
#else
    false;
#endif

}  // namespace ck::testing
