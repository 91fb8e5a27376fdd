/*
 * Turns a problem name and a kind into a new folder of files made from templates. The kind selects
 * a skeleton, a list of paths and texts holding @...@ marks, and the same set of words is filled
 * into both before each file is written. The name and the folder are checked before the first
 * write, so a refused request leaves nothing behind.
 */
#include "problem/scaffold.h"

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "base/command.h"
#include "base/files.h"
#include "problem/scaffold_kinds.h"

namespace fs = std::filesystem;

namespace jury {
namespace {

// A random (version 4) UUID: the problem's stable identity, drawn once here.
std::string fresh_uuid() {
  std::random_device dev;
  // One draw of the device gives an unsigned int, usually 32 bits, so two are joined into the
  // 64-bit seed.
  std::mt19937_64 rng((static_cast<std::uint64_t>(dev()) << 32) ^ dev());
  std::uint64_t hi = rng(), lo = rng();
  hi = (hi & ~std::uint64_t{0xF000}) | 0x4000;                            // version 4
  // Clears the top two bits and sets them to 10, so the fourth group starts with 8, 9, a or b.
  lo = (lo & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60);  // variant 10
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", hi >> 32, (hi >> 16) & 0xFFFF, hi & 0xFFFF, lo >> 48,
                     lo & 0xFFFFFFFFFFFFull);
}

bool is_name(const std::string& s) {
  // The empty check must come before s[0]. Slashes and dots are refused too, which keeps the
  // folder directly under into.
  return !s.empty() && s[0] >= 'a' && s[0] <= 'z' &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The template's text with the new problem's words in place of @name@, @package@, @title@, @uuid@.
std::string filled(std::string_view text, const std::vector<std::pair<std::string, std::string>>& words) {
  std::string out;
  // Inserted values are not scanned again, and an @ that starts no known key is copied as it
  // stands.
  for (std::size_t at = 0; at < text.size();) {
    bool replaced = false;
    if (text[at] == '@')
      for (const auto& [key, value] : words)
        if (text.substr(at).starts_with(key)) {
          out += value;
          at += key.size();
          replaced = true;
          break;
        }
    if (!replaced) out += text[at++];
  }
  return out;
}

}  // namespace

std::optional<ProblemKind> problem_kind(std::string_view name) {
  if (name == "batch") return ProblemKind::batch;
  if (name == "checker") return ProblemKind::checker;
  if (name == "interactive") return ProblemKind::interactive;
  return std::nullopt;
}

std::vector<std::string> scaffold_problem(const std::string& name, const fs::path& into, ProblemKind kind) {
  if (!is_name(name)) throw UsageError("'" + name + "' is not a problem name ([a-z][a-z0-9_]*)");
  const fs::path dir = into / name;
  std::error_code ec;
  if (fs::exists(dir, ec)) throw UsageError(dir.string() + " exists already");
  std::string package = name, title = name;
  // For tree_tour the package becomes treetour and the title "Tree tour"; the capital relies on
  // is_name having ensured a first letter from a to z.
  std::erase(package, '_');
  std::replace(title.begin(), title.end(), '_', ' ');
  title[0] = static_cast<char>(title[0] - 'a' + 'A');
  const std::vector<std::pair<std::string, std::string>> words{
      {"@name@", name}, {"@package@", package}, {"@title@", title}, {"@uuid@", fresh_uuid()}};
  const std::vector<SkeletonFile> files = kind == ProblemKind::checker       ? checker_skeleton()
                                          : kind == ProblemKind::interactive ? interactive_skeleton()
                                                                             : batch_skeleton();
  std::vector<std::string> written;
  for (const auto& f : files) {
    const std::string file = filled(f.path, words);
    write_file(dir / file, filled(f.text, words));
    written.push_back((fs::path(name) / file).string());
  }
  return written;
}

}  // namespace jury
