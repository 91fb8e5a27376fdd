/*
 * Turns the outcome of a command's work into an exit status, and refuses unusable paths early.
 * run_command translates what the work throws into a CLI::RuntimeError that carries the status, so
 * code called inside the work, such as the two path checks, only has to throw. Those checks test
 * the file system at the moment of the call and keep nothing open afterwards.
 */
#include "base/command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "problem/definition.h"

namespace fs = std::filesystem;

namespace jury {

const char* const kExitTable =
    "Exit status (every command):\n"
    "  0  success\n"
    "  1  a check failed: a verdict not as declared, a fault in a package, a fault stress found\n"
    "  2  a usage error: an unknown option, problem or program, a file that cannot be read, a path that cannot be written\n"
    "  3  a broken definition (problem.yaml)\n"
    "  4  a tool failed: a program not built or not compiling, a generator, validator, reference or output validator "
    "that fails\n"
    "  5  incomplete: nothing failed in what was checked, but not everything could be (a package's language not "
    "built, a format feature not supported), each listed\n";

void run_command(std::string_view name, const std::function<void()>& work) {
  int code = 0;
  try {
    work();
    return;
  } catch (const CheckFailed& e) {
    code = e.status;
  } catch (const ToolFailed&) {
    code = kExitTool;
  } catch (const CLI::RuntimeError&) {
    // Already carries its exit status, so it passes unchanged; as a std::exception it would
    // otherwise be caught below and become kExitTool.
    throw;
  } catch (const UsageError& e) {
    std::cerr << "jury " << name << ": " << e.what() << "\n";
    code = kExitUsage;
  } catch (const DefinitionError& e) {
    std::cerr << "jury " << name << ": " << e.what() << "\n";
    code = kExitDefinition;
  } catch (const std::exception& e) {
    std::cerr << "jury " << name << ": " << e.what() << "\n";
    code = kExitTool;
  }
  // Reached only after a caught exception, since work that succeeds returns inside the try.
  throw CLI::RuntimeError(code);
}

void require_writable(const fs::path& file, std::string_view option) {
  const std::string shown = std::string(option) + " " + file.string();
  std::error_code ec;
  if (fs::is_directory(file, ec)) throw UsageError(shown + ": is a folder, not a file");
  // A bare name such as out.json has an empty parent path, so the current folder is tested
  // instead.
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) throw UsageError(shown + ": cannot make the folder " + dir.string());
  // Creating a file in a folder takes both write and search permission on it.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) throw UsageError(shown + ": the folder " + dir.string() + " is not writable");
  if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) throw UsageError(shown + ": the file is not writable");
}

void require_readable(const fs::path& file, std::string_view option) {
  const std::string shown = std::string(option) + " " + file.string();
  std::error_code ec;
  // Symbolic links are followed; a folder or a pipe is refused here, before the open.
  if (!fs::is_regular_file(file, ec)) throw UsageError(shown + ": no such file");
  std::ifstream in(file);
  if (!in) throw UsageError(shown + ": cannot be read");
}

}  // namespace jury
