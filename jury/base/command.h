// What every jury subcommand shares: one table of exit statuses, the error types that map to it,
// and checks that refuse a bad path before any work is done.
//
//   0  success
//   1  a check failed: a verdict not as declared, a fault in a package, a fault stress found
//   2  a usage error: an unknown option, problem or program, a file that cannot be read, a path
//      that cannot be written
//   3  a broken definition (problem.yaml)
//   4  a tool failed: a program not built or not compiling, a generator, validator, reference
//      or output validator that fails
//   5  incomplete: nothing failed in what was checked, but not everything could be (a package's
//      language that is not built, a format feature not supported), each listed
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace jury {

inline constexpr int kExitCheckFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDefinition = 3;
inline constexpr int kExitTool = 4;
inline constexpr int kExitIncomplete = 5;

// The exit table as `jury --help` prints it.
extern const char* const kExitTable;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A command's failed check, its account already printed; `status` is the exit status (1, or 4
// and 5 where the account says a tool failed or the check is incomplete).
struct CheckFailed : std::runtime_error {
  explicit CheckFailed(int exit_status = kExitCheckFailed) : std::runtime_error("a check failed"), status(exit_status) {}
  int status;
};

// A tool that failed, its account already printed (exit 4).
struct ToolFailed : std::runtime_error {
  ToolFailed() : std::runtime_error("a tool failed") {}
};

// Runs a command's work: a UsageError exits 2, a DefinitionError 3, CheckFailed its status,
// ToolFailed 4, any other exception 4; each with one line "jury NAME: message" on stderr
// (CheckFailed and ToolFailed print nothing).
void run_command(std::string_view name, const std::function<void()>& work);

// A file to be written later: its folder is made now and a file can be created there (the file
// itself is left as it was). Throws UsageError.
void require_writable(const std::filesystem::path& file, std::string_view option);
// A file to be read later exists and can be read. Throws UsageError.
void require_readable(const std::filesystem::path& file, std::string_view option);

}  // namespace jury
