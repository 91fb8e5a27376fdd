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

// The last non-empty line of a program's stderr (without its line feed), at most 200 bytes.
std::string last_line(std::string_view text);

}  // namespace jury
