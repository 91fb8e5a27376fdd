// Building any program of a package or a problem as a judging system does: a submission, an
// input validator, an output validator or an interactor, one file or a folder, in any language
// of the table (languages.h), or through its own `build` and `run` scripts (validators and
// interactors only).
//
//   ProgramSource  what to build: the file or folder, the language (a code, or empty: from the
//                  extensions, a legacy .py by its shebang), the entry point (or the table's
//                  default), whether build/run scripts are allowed.
//   BuildContext   where: the cache, a scratch folder, the package's include/ folder, the
//                  problem's constants ({{name}} replaced in the program's text files).
//   Built          the result: a status the caller counts and reports (ok, compile_error,
//                  toolchain_missing, unknown_language), the command that runs the program and
//                  its working folder, and one line saying what went wrong.
//
// How: the program's files are copied into a fresh folder, with include/default/ and
// include/<language>/ over them and the constants replaced; the key of the cache is the
// language, its compiler's version, the commands and every file's name and bytes. A key seen
// before is not built again (compile errors are kept too, so that a slow compiler is not asked
// twice). The built folder, CACHE/<sha256>/w, is the program's working folder: the program, its
// binaries and the include files, nothing else; runs may share it, so a caller that adds a
// case's `.files` or lets the program write copies it first (fresh_workdir).
//
// Cost: a copy of the program's files and a hash per call; a compile per new key (g++ about a
// second, javac one, kotlinc four to ten). Safe from several threads at once: parallel builds of
// one key agree (the folder is put in place by a rename). Tested by build_test.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "judging/languages.h"

namespace jury {

struct ProgramSource {
  std::filesystem::path path{};  // a file or a folder
  std::string language{};        // a code of the table; empty: from the extensions (or the scripts)
  std::string entrypoint{};      // empty: the table's default (or the only source)
  bool may_use_scripts = false;  // validators and interactors: a folder's build/run scripts are used
  bool legacy = false;           // the legacy format: a .py file's shebang says Python 2 or 3
};

struct BuildContext {
  std::filesystem::path cache{};         // built programs by key; empty: nothing is kept (built below work)
  std::filesystem::path work{};          // scratch space (required)
  std::filesystem::path include_root{};  // a package's include/ (its default/ and <language>/); empty: none
  std::map<std::string, std::string> constants{};  // {{name}} -> value in the program's text files
  bool pypy = false;                   // Python 3 programs that may not use scripts (submissions) run on PyPy
  double compile_seconds = 300;        // a compile (or a build script) still running then is stopped
  std::string path{};                    // where tools are looked up; empty: judged_path() (tests override it)
};

struct Built {
  enum class Status { ok, compile_error, toolchain_missing, unknown_language };
  Status status = Status::unknown_language;
  std::string language{};               // the code it was built as ("scripts" for build/run scripts)
  std::vector<std::string> argv{};      // runs it (absolute paths); when ok
  std::filesystem::path workdir{};      // its working folder; when ok
  bool cached = false;                // taken from the cache
  std::string message{};                // not ok: one line (the compiler's first error, what is missing)
  std::string log{};                    // compile_error: the compiler's output (at most 8 KiB)
  std::string missing{};                // toolchain_missing: what is missing ("Java compiler")
  std::string hint{};                   // toolchain_missing: how to get it
  // The least memory limit under which it can run (its language's floor; 0: none): a caller
  // judging it under less says so in one line rather than judging runs that cannot start.
  long min_memory_mib = 0;
  bool ok() const { return status == Status::ok; }
};

std::string_view status_name(Built::Status s);

// `lang`'s version as its version command prints it (warnings left out), asked once per PATH;
// empty when it cannot be run.
std::string language_version(const Language& lang, std::string_view path);

// Builds `source`. Never throws for a fault of the program; throws std::runtime_error when the
// scratch or cache folder cannot be written.
Built build_program(const ProgramSource& source, const BuildContext& context);

// A copy of `built`'s working folder below `parent`, for a run that adds files or writes there.
std::filesystem::path fresh_workdir(const Built& built, const std::filesystem::path& parent);

// One line per language whose toolchain is missing, over the builds given:
// "3 Java submissions not judged: no Java compiler; ./kit deps installs openjdk-17-jdk-headless".
// `noun` names what they are ("submission", "input validator"); an "s" is added for several.
std::vector<std::string> missing_toolchain_lines(std::span<const Built* const> builds, std::string_view noun);

}  // namespace jury
