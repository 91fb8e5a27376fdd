// What each file of a package's program folders is, and how a program is built and run: the one
// place where the package check meets the languages. A file is a program (by its extension in
// the format's language table, or a folder), or it is said for what else it is: disabled (a
// `.disabled` name), a validation-language file (`.ctd`, `.viva`: run where its tool is on PATH,
// otherwise not run, said), a text that is no program, a shell script or an extension no
// language has (not judged, said), build/run scripts where the format allows none (a fault).
//
// Building: C++ with the plain g++ -O2 -std=gnu++20 over the program's files, cached by content
// (judging/compile.h); the other languages are not built here yet and are said so by kind, one
// line per language, so that the check reports itself incomplete instead of passing silently.
// Tested by package_format_test.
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

// The language code of the format's table by a file's extension (c, cpp, python3, java, ...), ""
// for none; a folder by the files it holds (the first language found, sources before others).
std::string language_of(const std::filesystem::path& entry);
// Its name for people: "C++", "Python 3", ...
std::string language_name(const std::string& code);

struct BuildPlace {
  std::filesystem::path cache;  // binaries by content; empty: below `work`
  std::filesystem::path work;
  std::map<std::string, std::string> constants;  // problem.yaml constants, for {{name}} in programs
};

// Builds `p` (its language: declared, else by extension) and sets p.build.
void build_program(Program& p, ProgramKind kind, const BuildPlace& place);

}  // namespace jury::package
