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
// The memory limit of a run (one rule, applied by the judging core, judging/run_parts.cpp):
//   address_space  C, C++, Python (CPython, PyPy), Rust, Pascal: the limit is the program's
//                  address space (RLIMIT_AS); an allocation beyond it is refused.
//   resident       the JVM (Java, Kotlin), Node.js, Ruby and PHP, which reserve far more address
//                  space than they use (the JVM some GiB for its heap, code cache and class
//                  space, every thread its whole stack; Node.js 700 MiB, Ruby and PHP 4 to 5
//                  times what they hold): no address-space limit; the launcher watches
//                  the run's resident memory and stops it above the limit, and a peak above it
//                  is a memory limit exceeded all the same. The runtime's own caps come from
//                  the limit and the stack: its run starts with `/bin/sh -c WRAPPER`, and the
//                  wrapper reads both (`ulimit -m`, `ulimit -s`, which the launcher sets) to
//                  give the JVM -Xmx (the limit less 64 MiB, half of it below 128 MiB) and -Xss
//                  (the stack, at most 1 GiB), Node.js --max-old-space-size (the same share) and
//                  --stack-size (7/8 of the stack), PHP memory_limit (the same share), Ruby its
//                  VM stack (the stack).
//
// Cost: the table is built once; a language's tool check is a few stat calls; its version is
// asked once per process by the builder (kotlinc takes about a second). Tested by build_test.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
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

// How a language's runs are held to the memory limit (above).
enum class MemoryRule { address_space, resident };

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
  MemoryRule memory = MemoryRule::address_space;
  // The least memory limit under which a run can start (what the runtime holds resident before
  // the program does anything, with room for a small heap); 0: no such floor.
  long min_memory_mib = 0;
};

// Every language of the table, the judged ones first.
const std::vector<Language>& languages();

// A language by its code (cpp, python3, ...), or nullptr.
const Language* language_by_code(std::string_view code);

// The language a file's extension picks (".C" is C++, ".c" is C; extensions that never pick,
// like PyPy's, are skipped), or nullptr.
const Language* language_by_extension(std::string_view extension);

// A language's compile command as a person reads it, without its place holders and its output
// options: "g++ -O2 -std=gnu++20", "javac -encoding UTF-8". Empty for a language without one.
std::string compile_command_text(const Language& lang);

// The memory rule of a run command: resident for a command of a resident language (its run's
// `/bin/sh -c WRAPPER` start), address_space for any other.
MemoryRule memory_rule_of(std::span<const std::string> run);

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
