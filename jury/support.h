// What the jury commands share: where things are (programs, definitions, the data folder),
// which problems a command works on, SHA-256, files written whole or not at all, a pool of
// workers each pinned to its own CPU (and, through progress.h, the progress of a phase).
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "definition.h"
#include "progress.h"

namespace jury {

// The folders a command works with.
struct Places {
  std::filesystem::path bin;     // the built programs, validators, generators, judges
  std::filesystem::path source;  // the repository's top folder, with PROBLEM/problem.yaml
  std::filesystem::path out;     // the generated data: OUT/<problem>/sample, OUT/<problem>/secret
};

// The options that choose the problems: --problem P (repeatable), --definition FILE (a
// problem.yaml anywhere, repeatable), --source DIR, --bin DIR, --out DIR.
struct Selection {
  std::vector<std::string> problems;
  std::vector<std::string> files;
  std::string source, bin, out;
  void add_options(CLI::App& cmd);
  Places places() const;
  // The chosen definitions (all of the source folder when neither --problem nor --definition
  // is given). Throws DefinitionError, or std::runtime_error for an unknown problem.
  std::vector<Definition> definitions(const Places& places) const;
};

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256_hex(std::string_view bytes);

std::string read_file(const std::filesystem::path& file);  // throws std::runtime_error
// Writes `bytes` to a temporary name beside `file` and renames it into place.
void write_file(const std::filesystem::path& file, std::string_view bytes);

// Runs task(i, cpu) for i in 0..count-1 on `jobs` threads, each pinned to its own CPU from the
// allowed set (cpu is that CPU, or -1 when there are fewer CPUs than jobs). The first
// exception a task throws is rethrown after every started task has ended; no new task starts
// once one has failed.
void parallel(std::size_t count, int jobs, const std::function<void(std::size_t, int)>& task);
// The default number of jobs: one per allowed CPU.
int default_jobs();

// The last non-empty line of a program's stderr (without its line feed), at most 200 bytes.
std::string last_line(std::string_view text);

}  // namespace jury
