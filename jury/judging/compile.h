// Compiling C++ sources as a judging system does: the plain command g++ -O2 -std=gnu++20 over the
// files, nothing else (no include paths, no libraries), so that what passes here passes there.
// Results are cached by content: the key is the command and every file's name and bytes, the
// binary is CACHE/<sha256 of the key>, put there by a rename (parallel compiles of one source
// agree). Used by the package check, the matrix (programs declared with a source) and mutation
// testing. Tested by judging_test.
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
// sources are handed to the compiler) in a fresh folder below `work`. The binary goes to `cache`
// (created when missing), or below `work` when `cache` is empty.
Compiled compile_sources(std::span<const std::filesystem::path> files, const std::filesystem::path& cache,
                         const std::filesystem::path& work);

// A C++ source file by its extension (.cpp, .cc, .cxx, .c++).
bool is_cpp_source(const std::filesystem::path& p);

// The jury's scratch folders (a folder of its own, removed with everything in it).
using TempDir = ck::TempDir;

}  // namespace jury
