/*
 * Reads and replaces files, swaps finished results into place, and finds tools and the telling
 * line of their output. Both writers prepare the new content under another name and rename it at
 * the end, so a failure before that leaves the old content at its path. Temporary names carry the
 * process id, which keeps two processes from using the same one.
 */
#include "base/files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace jury {

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream s;
  s << in.rdbuf();
  // The stream read from is tested, not s: an empty file inserts nothing, which sets failbit on s,
  // yet it is a valid empty result.
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return std::move(s).str();
}

void write_file(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  const fs::path tmp = file.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, so that an error in flushing the last buffered bytes is seen too.
    o.close();
    if (!o) {
      fs::remove(tmp, ec);
      throw std::runtime_error("cannot write " + tmp.string());
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw std::runtime_error("cannot rename " + tmp.string() + " to " + file.string());
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  if (!keep) fs::remove_all(dir, ec);
}

void put_in_place(const fs::path& fresh, const fs::path& place) {
  std::error_code ec;
  std::string aside = ".";
  aside += place.filename().string();
  aside += ".old-" + std::to_string(::getpid());
  // In the same folder as place, so the move is a plain rename within one file system.
  const fs::path old = place.parent_path() / aside;
  const bool had = fs::exists(place);
  if (had) {
    fs::rename(place, old, ec);
    if (ec) throw std::runtime_error("cannot move " + place.string() + " aside: " + ec.message());
  }
  fs::rename(fresh, place, ec);
  if (ec) {
    if (had) fs::rename(old, place);
    throw std::runtime_error("cannot rename " + fresh.string() + " to " + place.string() + ": " + ec.message());
  }
  // The new one is already in place, so a failed removal is ignored.
  if (had) fs::remove_all(old, ec);
}

bool on_path(std::string_view tool) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  // The bound is <= so that an empty last entry is still tried: in "/a:" the second round starts
  // at 3, the size, and looks for the tool in the current folder.
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const fs::path p = fs::path(dirs.substr(at, end - at)) / tool;
    if (::access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p)) return true;
    at = end + 1;
  }
  return false;
}

std::string last_line(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  const auto nl = text.rfind('\n');
  std::string_view line = nl == std::string_view::npos ? text : text.substr(nl + 1);
  // A line of 250 bytes becomes its first 200 and three dots.
  std::string out(line.substr(0, 200));
  if (line.size() > 200) out += "...";
  return out;
}

}  // namespace jury
