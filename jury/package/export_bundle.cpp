/*
 * Follows quoted includes from a main source, line by line and without running a preprocessor, to
 * list the files reached, merge them into one text or copy them into one folder. Walker turns each
 * include name into a canonical path, and sets of such paths decide whether a file was already
 * met. Listing and merging each drive a queue of sources that grows while it is worked through,
 * because a header's companion joins it when the header is first met. Flattening works from the
 * collected list, while merging does its own walk, since it must write each header at the point of
 * its include.
 */
#include "package/export_bundle.h"

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace jury {
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on every platform, line endings included.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw BundleError(p.string() + ": cannot read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file named by a line `#include "NAME"`, if the line is one.
std::optional<std::string> quoted_include(std::string_view line) {
  // Index i only moves forward over the line, with blanks allowed at each step. For `  # include
  // "a/b.h" // x` it passes the two spaces, the #, a space and the word, stops at the opening
  // quote, and the result is a/b.h; what follows the closing quote is ignored.
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  blanks();
  if (i == line.size() || line[i] != '#') return std::nullopt;
  ++i;
  blanks();
  // A line that ends right after the # is fine here: substr at exactly the line's size gives an
  // empty view and does not throw.
  if (line.substr(i, 7) != "include") return std::nullopt;
  i += 7;
  blanks();
  if (i == line.size() || line[i] != '"') return std::nullopt;
  const std::size_t end = line.find('"', i + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(i + 1, end - i - 1));
}

bool pragma_once(std::string_view line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos || line[i] != '#') return false;
  line.remove_prefix(i + 1);
  i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos) return false;
  line.remove_prefix(i);
  return line.starts_with("pragma") && line.find("once") != std::string_view::npos;
}

// Splits without the newlines. A final newline adds no empty last line: "a\n\nb\n" gives a, an
// empty line and b, and empty text gives no lines. Index + 1 is therefore the line number used in
// error messages.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    const std::size_t end = nl == std::string::npos ? text.size() : nl;
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

class Walker {
 public:
  Walker(std::span<const fs::path> include_dirs) : dirs_(include_dirs.begin(), include_dirs.end()) {}

  // The including file's own folder comes first, then the include folders in the order given, and
  // the first regular file wins. The result is canonical so that two spellings of one path compare
  // equal in the callers' sets. A file system error while probing counts as not found there, and
  // the search goes on.
  fs::path resolve(const std::string& name, const fs::path& from, std::size_t line_no) const {
    std::vector<fs::path> where{from.parent_path()};
    where.insert(where.end(), dirs_.begin(), dirs_.end());
    for (const fs::path& d : where) {
      const fs::path p = d / name;
      std::error_code ec;
      if (fs::is_regular_file(p, ec)) return fs::weakly_canonical(p);
    }
    throw BundleError(from.string() + ":" + std::to_string(line_no) + ": cannot find \"" + name + "\"");
  }

  // The companion source of a header: same folder, same stem, .cpp.
  static std::optional<fs::path> companion(const fs::path& header) {
    // Only headers have companions, so an included .cpp brings nothing further along. The path
    // returned is not made canonical here; callers do that before they look it up in a set.
    if (header.extension() != ".h" && header.extension() != ".hpp") return std::nullopt;
    fs::path cpp = header;
    cpp.replace_extension(".cpp");
    std::error_code ec;
    if (fs::is_regular_file(cpp, ec)) return cpp;
    return std::nullopt;
  }

  std::vector<fs::path> dirs_;
};

}  // namespace

SourceClosure collect(const fs::path& main, std::span<const fs::path> include_dirs) {
  const Walker w(include_dirs);
  SourceClosure c;
  std::set<fs::path> seen;
  std::vector<fs::path> queue{fs::weakly_canonical(main)};
  // Entered before the walk, so that a main source which includes its own header (x.cpp with x.h)
  // is not queued a second time as that header's companion.
  seen.insert(queue.front());
  // Breadth-first over sources; headers depth-first inside each, so they appear in the order
  // a reader meets them.
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const fs::path source = queue[q];  // a copy: the queue grows meanwhile
    c.sources.push_back(source);
    std::vector<fs::path> stack{source};
    while (!stack.empty()) {
      const fs::path file = stack.back();
      stack.pop_back();
      const auto lines = lines_of(read_file(file));
      std::vector<fs::path> found;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = quoted_include(lines[i]);
        if (!name) continue;
        const fs::path h = w.resolve(*name, file, i + 1);
        if (!seen.insert(h).second) continue;
        c.headers.push_back(h);
        found.push_back(h);
        if (auto cpp = Walker::companion(h); cpp && seen.insert(fs::weakly_canonical(*cpp)).second)
          queue.push_back(fs::weakly_canonical(*cpp));
      }
      // Pushed in reverse, so the first include found ends on top of the stack and is the next
      // file read.
      stack.insert(stack.end(), found.rbegin(), found.rend());
    }
  }
  return c;
}

namespace {

// amalgamate() and amalgamate_alone(): `main_text`, when given, stands for the main source's
// bytes; without `with_companions` the companion sources are only listed.
std::string amalgamated(const fs::path& main, const std::string* main_text, std::span<const fs::path> include_dirs,
                        const fs::path& shown_root, bool with_companions, std::vector<fs::path>* companions) {
  const Walker w(include_dirs);
  const fs::path root = fs::weakly_canonical(shown_root);
  // A path outside the root has a relative form that is empty or starts with "..", and is shown by
  // its file name alone. With root /r, /r/lib/a.h is shown as lib/a.h and /x/a.h as a.h.
  auto shown = [&](const fs::path& p) {
    const fs::path rel = p.lexically_relative(root);
    return rel.empty() || rel.native().starts_with("..") ? p.filename().string() : rel.string();
  };
  const fs::path top = fs::weakly_canonical(main);
  std::set<fs::path> emitted;
  std::vector<fs::path> queue{top};
  std::set<fs::path> queued{queue.front()};
  std::string out;

  // Writes `file` with its quoted includes inlined, in place.
  auto emit = [&](auto&& self, const fs::path file) -> void {  // a copy: the queue grows meanwhile
    // Marked before its lines are read, so headers that include each other end the recursion
    // instead of looping.
    emitted.insert(file);
    // The given text replaces only the main source's bytes; its includes are still looked up from
    // the folder of the real file.
    const auto lines = lines_of(file == top && main_text ? *main_text : read_file(file));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (pragma_once(line)) continue;
      if (const auto name = quoted_include(line)) {
        const fs::path h = w.resolve(*name, file, i + 1);
        if (emitted.contains(h)) continue;
        // Queued rather than written here, so a companion's code comes after the whole main
        // source. The set keeps a source from being queued twice.
        if (auto cpp = Walker::companion(h); cpp && queued.insert(fs::weakly_canonical(*cpp)).second)
          queue.push_back(fs::weakly_canonical(*cpp));
        out += "// ---- " + shown(h) + " ----\n";
        self(self, h);
        out += "// ---- end of " + shown(h) + " ----\n";
        continue;
      }
      out += line;
      out += '\n';
    }
  };
  for (std::size_t q = 0; q < queue.size(); ++q) {
    // Companions are named but never opened in this mode, so the list holds only those of headers
    // reached from the main source, not those that a companion's own includes would bring.
    if (q > 0 && !with_companions) {
      if (companions) companions->push_back(queue[q]);
      continue;
    }
    if (q > 0) out += "// ---- " + shown(queue[q]) + " ----\n";
    emit(emit, queue[q]);
  }
  // The heading is put together last because the queue is complete only after everything has been
  // written. Without companions it names the main source alone.
  const std::size_t listed = with_companions ? queue.size() : 1;
  std::string head = "// " + main.stem().string() + ": one file for a judging system, made by `jury export` from\n//";
  for (std::size_t i = 0; i < listed; ++i) head += (i > 0 ? ", " : " ") + shown(queue[i]);
  head += " and the headers they include.\n";
  return head + out;
}

}  // namespace

std::string amalgamate(const fs::path& main, std::span<const fs::path> include_dirs, const fs::path& shown_root) {
  return amalgamated(main, nullptr, include_dirs, shown_root, true, nullptr);
}

std::string amalgamate_alone(const fs::path& main, std::string_view main_text, std::span<const fs::path> include_dirs,
                             const fs::path& shown_root, std::vector<fs::path>* companions) {
  // An owned copy, since the shared routine takes a pointer to a string, where null means reading
  // the file.
  const std::string text(main_text);
  return amalgamated(main, &text, include_dirs, shown_root, false, companions);
}

// Both checks run over the whole closure before the folder is created, so a name clash or an
// include with a folder in it throws with nothing written.
std::vector<std::string> flatten(const fs::path& main, std::span<const fs::path> include_dirs, const fs::path& out) {
  const SourceClosure c = collect(main, include_dirs);
  std::map<std::string, fs::path> by_name;
  std::vector<fs::path> all = c.sources;
  all.insert(all.end(), c.headers.begin(), c.headers.end());
  for (const fs::path& p : all) {
    const auto [it, fresh] = by_name.emplace(p.filename().string(), p);
    if (!fresh && it->second != p)
      throw BundleError(p.string() + ": its name clashes with " + it->second.string() + " in one folder");
  }
  // Every include must name a file by its bare name, or the copies side by side would not find it.
  for (const fs::path& p : all) {
    // An include of "a.h" passes, while "lib/a.h" has the parent path lib and is refused, even
    // though it was found during collection.
    const auto lines = lines_of(read_file(p));
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (const auto name = quoted_include(lines[i]); name && fs::path(*name).has_parent_path())
        throw BundleError(p.string() + ":" + std::to_string(i + 1) + ": \"" + *name +
                          "\" names a folder; the bundle is one folder");
  }
  fs::create_directories(out);
  std::vector<std::string> names;
  for (const fs::path& p : all) {
    // Files of the same name from an earlier run are replaced; other files already in the folder
    // stay. The names are returned in closure order, so the main source's is first.
    fs::copy_file(p, out / p.filename(), fs::copy_options::overwrite_existing);
    names.push_back(p.filename().string());
  }
  return names;
}

}  // namespace jury
