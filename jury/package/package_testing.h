// Helpers of the package and mutation tests: files read and written whole, a folder's files,
// the jury command run, a fresh scratch folder under the build tree, a line pattern with '*'
// wildcards.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"
#include "testing.h"

namespace jury::package_testing {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spit(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Every file of a folder with its bytes, by its path below the folder.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[std::filesystem::relative(e.path(), dir).string()] = slurp(e.path());
  return out;
}

// A fresh folder of this test under the build tree.
inline std::filesystem::path scratch(const std::string& name) {
  const std::filesystem::path d = std::filesystem::path(CK_BIN_DIR).parent_path() / "package_test" / name;
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

inline std::filesystem::path compile_cache() {
  return std::filesystem::path(CK_BIN_DIR).parent_path() / "package_test" / "compile-cache";
}

inline ck::RunResult run_jury(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ck::testing::bin("jury")};
  argv.insert(argv.end(), args.begin(), args.end());
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(900);
  return ck::run(argv, "", o);
}

// The first `from` in the file replaced by `to` (a test's failure when it is not there).
inline void replace_in(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::string t = slurp(file);
  const auto at = t.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << file;
  t.replace(at, from.size(), to);
  spit(file, t);
}

// Whether `text` is `pattern` with each '*' replaced by some text.
inline bool glob_match(std::string_view text, std::string_view pattern) {
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return text == pattern;
  if (!text.starts_with(pattern.substr(0, star))) return false;
  text.remove_prefix(star);
  pattern.remove_prefix(star + 1);
  for (std::size_t skip = 0; skip <= text.size(); ++skip)
    if (glob_match(text.substr(skip), pattern)) return true;
  return false;
}

// Whether some line of `text` matches `pattern` anywhere in it.
inline bool has_line(const std::string& text, std::string_view pattern) {
  std::string p(1, '*');
  p.append(pattern).push_back('*');
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (glob_match(l, p)) return true;
  return false;
}

}  // namespace jury::package_testing
