// The languages this judging system takes, from one table: per language its code (the package
// format's), name, file extensions, compile and run commands, entry point rule, the Debian 12
// package that provides it and the command that tells its version. A language's tools are looked
// up in the judged PATH (/usr/local/bin:/usr/bin:/bin), never the caller's, so that a compiler
// in a user's own folder (a rustup or pyenv one) cannot stand in for the judged one.
//
// Commands are word lists with place holders, filled in by the builder (build.h):
//   {files}   every source of the language in the program's folder (sorted, relative), one word each
//   {entry}   the entry file (relative), {main} the entry class (Java, Kotlin)
//   {binary}  the binary's name (relative), {dir} the program's folder (absolute)
// A word equal to one of the language's tools becomes that tool's absolute path. Compiling runs
// in the program's folder; the run command names everything by absolute path.
//
// Cost: the table is built once; a language's tool check is a few stat calls; its version is
// asked once per process by the builder (kotlinc takes about a second). Tested by build_test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jury {

// How a language finds the program's entry point.
enum class EntryRule {
  all_sources,  // C, C++: every source is compiled together; there is no entry point
  file,         // a source file: `entrypoint`, else the default file if present, else the only source
  java_class,   // a class: `entrypoint`, else the default class if built, else the only source's class
};

struct Language {
  std::string code{};                     // the format's code: cpp, python3, java, ...
  std::string name{};                     // C++, Python 3, Java, ...
  std::vector<std::string> extensions{};  // the files of the language; the first ones pick it (see picks)
  std::vector<std::string> companions{};  // files that belong to it and pick no language (headers)
  bool picks = true;                    // its extensions pick it (PyPy: only when named)
  std::vector<std::string> compile{};     // empty: nothing is compiled
  std::vector<std::string> run{};
  EntryRule entry = EntryRule::file;
  std::string default_entry{};            // Main, MainKt, __main__.py, main.js, main.rs
  std::vector<std::string> tools{};       // on the judged PATH (or absolute paths that must exist)
  std::vector<std::string> version{};     // prints the version (first word: a tool)
  std::string missing{};                  // what is missing without the tools: "Java compiler"
  std::string package{};                  // the Debian 12 package; empty: Debian 12 has none
  bool judged = true;                   // false: known by its code and extensions, not judged here
  bool validator_only = false;          // input validators only (.ctd, .viva)
  std::string include_as{};             // the include/<lang>/ folder when not the code (pypy3: python3)
  // The least memory limit under which a run can start (the JVM and Node.js reserve much address
  // space); 0: no such floor.
  long min_memory_mib = 0;
};

// Every language of the table, the judged ones first.
const std::vector<Language>& languages();

// A language by its code (cpp, python3, ...), or nullptr.
const Language* language_by_code(std::string_view code);

// The language a file's extension picks (".C" is C++, ".c" is C; extensions that never pick,
// like PyPy's, are skipped), or nullptr.
const Language* language_by_extension(std::string_view extension);

// Whether a file belongs to `lang` (its extensions and companions).
bool belongs_to(const Language& lang, const std::filesystem::path& file);

// The judged PATH: where tools are looked up and what every build and run gets.
std::string judged_path();

// A tool's absolute path in `path` (a PATH list), or nothing. An absolute tool must exist.
std::optional<std::filesystem::path> find_tool(std::string_view tool, std::string_view path);

// The first of `lang`'s tools missing from `path`, or empty when all are there.
std::string missing_tool(const Language& lang, std::string_view path);

// How to get a missing language: "./kit deps installs openjdk-17-jdk-headless", or what Debian
// 12 lacks.
std::string install_hint(const Language& lang);

}  // namespace jury
