/*
 * Creates the folder on construction and deletes it on destruction.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace ck {

TempDir::TempDir(std::string_view prefix) {
  const auto base = std::filesystem::temp_directory_path();
  // mkdtemp rewrites the six X's in place, so it needs this writable copy.
  std::string t = (base / (std::string(prefix) + "-XXXXXX")).string();
  if (!::mkdtemp(t.data())) throw std::runtime_error("cannot make a temporary folder in " + base.string());
  path_ = t;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace ck
