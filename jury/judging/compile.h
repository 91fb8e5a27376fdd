// Compiling C++ sources as a judging system does: the plain command g++ -O2 -std=gnu++20 over the
// files, nothing else (no include paths, no libraries), so that what passes here passes there.
// A front of the builder (build.h) for callers that hold a list of files: they are put side by
// side in a folder and built as one C++ program, cached by content (the compiler's version, the
// command, every file's name and bytes). Used by the package check. Tested
// by judging_test.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "temp_dir.h"

namespace jury {

inline constexpr std::string_view kCompileCommand = "g++ -O2 -std=gnu++20";

struct Compiled {
  bool ok = false;
  bool cached = false;           // taken from the cache
  std::filesystem::path binary;  // when ok
  std::string error;             // otherwise: the compiler's first error line
};

// Compiles `files` (sources and the headers they include, side by side by file name; only the
// sources are handed to the compiler) in a fresh folder below `work`. The binary is kept below
// `cache` (created when missing), or below `work` when `cache` is empty.
Compiled compile_sources(std::span<const std::filesystem::path> files, const std::filesystem::path& cache,
                         const std::filesystem::path& work);

// A C++ source file by its extension (.cpp, .cc, .cxx, .c++, .C).
bool is_cpp_source(const std::filesystem::path& p);

// The jury's scratch folders (a folder of its own, removed with everything in it).
using TempDir = ck::TempDir;

}  // namespace jury
