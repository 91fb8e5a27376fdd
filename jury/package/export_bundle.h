// Turning a program of this repository into sources a judging system compiles with its plain
// command (g++ -O2 -std=gnu++20 over the files, no include paths, no libraries).
//
// A source's quoted includes ("big_stack.h") are followed recursively: each is looked up beside
// the file that includes it, then in the given include folders. A header whose folder holds a
// source of the same stem (big_stack.h beside big_stack.cpp) brings that source along, as the
// build links it. System includes (<vector>) are left alone.
//
//   collect()     the closure: every header and every source, the main source first
//   amalgamate()  one file: the main source with each quoted include inlined at its first
//                 #include (later ones dropped, #pragma once removed), then the companion
//                 sources the same way
//   amalgamate_alone()  one source (its text given: a changed copy of the file) with its quoted
//                 includes inlined, without the companion sources, which are compiled apart
//   flatten()     the closure's files side by side in one folder (names must not clash)
// A missing include, or two different files of one name in a flattened bundle, is a
// BundleError naming the file and the line.
// Tested by package_test (ExportBundle: a bundle compiled with the plain command).
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace jury {

struct BundleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SourceClosure {
  std::vector<std::filesystem::path> sources;  // the main source first, then the companions
  std::vector<std::filesystem::path> headers;  // in the order they are first included
};

SourceClosure collect(const std::filesystem::path& main, std::span<const std::filesystem::path> include_dirs);

// `shown_root`: paths below it are written relative to it in the file's comments.
std::string amalgamate(const std::filesystem::path& main, std::span<const std::filesystem::path> include_dirs,
                       const std::filesystem::path& shown_root);

// `main` as amalgamate() writes it, from `main_text` in place of the file's bytes, and without
// the companion sources: their paths go to `companions` when it is given.
std::string amalgamate_alone(const std::filesystem::path& main, std::string_view main_text,
                             std::span<const std::filesystem::path> include_dirs,
                             const std::filesystem::path& shown_root,
                             std::vector<std::filesystem::path>* companions = nullptr);

// Copies the closure into `out` (created if needed); returns the file names written.
std::vector<std::string> flatten(const std::filesystem::path& main, std::span<const std::filesystem::path> include_dirs,
                                 const std::filesystem::path& out);

}  // namespace jury
