// Files read whole, files written whole or not at all, and the last line of a program's
// diagnostics.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace jury {

std::string read_file(const std::filesystem::path& file);  // throws std::runtime_error
// Writes `bytes` to a temporary name beside `file` and renames it into place.
void write_file(const std::filesystem::path& file, std::string_view bytes);

// A folder removed with what it holds when the object goes, unless kept: where a whole result
// is written before put_in_place renames it into place.
struct ScratchFolder {
  std::filesystem::path dir;
  bool keep = false;
  ~ScratchFolder();
};

// Puts `fresh` (a finished folder or file beside `place`) at `place`; an old one there is moved
// aside first and removed only afterwards, so a failure leaves the old one whole.
void put_in_place(const std::filesystem::path& fresh, const std::filesystem::path& place);

// A command found on PATH (an executable file of that name in one of its folders).
bool on_path(std::string_view tool);

// The last non-empty line of a program's stderr (without its line feed), at most 200 bytes.
std::string last_line(std::string_view text);

}  // namespace jury
