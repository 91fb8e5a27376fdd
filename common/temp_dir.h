// A fresh folder of its own under the system's temporary folder (mkdtemp), removed with
// everything in it when the object goes: the scratch space of figures, benchmarks, the
// package check and compiles. Throws std::runtime_error with one line when none can be made.
#pragma once

#include <filesystem>
#include <string_view>

namespace ck {

class TempDir {
 public:
  // The folder is named PREFIX-XXXXXX.
  explicit TempDir(std::string_view prefix = "ck");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace ck
