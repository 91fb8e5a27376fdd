// What each file of a package's program folders is, and how a program is built and run: the one
// place where the package check meets the builder (judging/build.h). A file is a program (its
// extension picks a language of the table, or it is a folder), or it is said for what else it is:
// disabled (a `.disabled` name), a text that is no program, a header, a shell script or an
// extension no language has (not judged, said), build/run scripts where the format allows none
// (a fault), a validator in a language the format does not run (2025-09 and the draft: Python 3,
// C or C++, or scripts).
//
// Building goes through build_program with the package's include/ and constants; a `.ctd` or
// `.viva` validator is built (run) where its tool is on PATH. Tested by package_format_test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "package/package.h"

namespace jury::package {

enum class ProgramKind : std::uint8_t { submission, input_validator, output_validator };

struct EntryKind {
  enum class Kind : std::uint8_t { program, fault, note, not_judged } kind = Kind::program;
  std::string says;             // what it is, when it is no program
  std::string not_judged_kind;  // for not_judged: the summary's kind
};
EntryKind classify(const std::filesystem::path& entry, ProgramKind kind, Format format);

struct BuildPlace {
  std::filesystem::path cache;  // built programs by content; empty: below `work`
  std::filesystem::path work;
  std::filesystem::path include_root;            // the package's include/, or empty
  std::map<std::string, std::string> constants;  // problem.yaml constants, for {{name}} in programs
  bool legacy = false;                           // a legacy .py's shebang says Python 2 or 3
  bool pypy = false;                             // Python 3 submissions run on PyPy
};

// Builds `p` (its language: declared, else by its extensions) and sets p.build.
void build_program(Program& p, ProgramKind kind, const BuildPlace& place);

}  // namespace jury::package
