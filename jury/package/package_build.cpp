// What each program file of a package is, and building it (package_build.h).
#include "package/package_build.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <regex>

#include <fmt/format.h>

#include "base/files.h"
#include "judging/compile.h"

namespace jury::package {
namespace fs = std::filesystem;

namespace {

struct Language {
  const char* code;
  const char* name;
  std::array<const char*, 5> extensions;
};

// The format's language table (its extensions pick the language; .C is C++, .c is C).
constexpr Language kLanguages[] = {
    {"c", "C", {".c"}},
    {"cpp", "C++", {".cc", ".cpp", ".cxx", ".c++", ".C"}},
    {"python3", "Python 3", {".py", ".py3"}},
    {"python2", "Python 2", {".py2"}},
    {"java", "Java", {".java"}},
    {"kotlin", "Kotlin", {".kt"}},
    {"rust", "Rust", {".rs"}},
    {"go", "Go", {".go"}},
    {"csharp", "C#", {".cs"}},
    {"javascript", "JavaScript", {".js"}},
    {"haskell", "Haskell", {".hs"}},
    {"ocaml", "OCaml", {".ml"}},
    {"pascal", "Pascal", {".pas"}},
    {"php", "PHP", {".php"}},
    {"ruby", "Ruby", {".rb"}},
    {"scala", "Scala", {".scala"}},
};

const Language* by_extension(const std::string& ext) {
  for (const Language& l : kLanguages)
    for (const char* e : l.extensions)
      if (e && ext == e) return &l;
  return nullptr;
}

bool is_text(const std::string& ext) {
  for (const char* e : {".md", ".txt", ".pdf", ".tex", ".html", ".yaml", ".json", ".in", ".ans", ".out"})
    if (ext == e) return true;
  return false;
}

bool is_header(const std::string& ext) {
  for (const char* e : {".h", ".hpp", ".hh", ".hxx"})
    if (ext == e) return true;
  return false;
}

}  // namespace

std::string language_of(const fs::path& entry) {
  if (!fs::is_directory(entry)) {
    const Language* l = by_extension(entry.extension().string());
    return l ? l->code : "";
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(entry))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files)
    if (const Language* l = by_extension(f.extension().string())) return l->code;
  return "";
}

std::string language_name(const std::string& code) {
  for (const Language& l : kLanguages)
    if (code == l.code) return l.name;
  return code;
}

EntryKind classify(const fs::path& entry, ProgramKind kind, Format format) {
  using K = EntryKind::Kind;
  const std::string name = entry.filename().string();
  const std::string ext = entry.extension().string();
  const bool validator = kind != ProgramKind::submission;
  if (ext == ".disabled") return {K::note, "disabled (its name ends in .disabled): not judged", ""};
  if (fs::is_directory(entry)) {
    const bool scripts = fs::exists(entry / "build") || fs::exists(entry / "run");
    if (scripts && !validator) return {K::fault, "build and run scripts are for validators, never submissions", ""};
    if (scripts)
      return {K::not_judged, "a program with build and run scripts: not built here yet", "format feature not supported"};
    if (language_of(entry).empty()) {
      if (validator) return {K::fault, "a folder holding no source of any language of the format", ""};
      return {K::not_judged, "a folder holding no source of any language of the format", "language unknown"};
    }
    return {K::program, "", ""};
  }
  if (ext == ".ctd" || ext == ".viva") {
    const char* tool = ext == ".ctd" ? "checktestdata" : "viva";
    if (kind != ProgramKind::input_validator) return {K::fault, fmt::format("a {} file is an input validator only", tool), ""};
    return {K::not_judged,
            fmt::format("a {} script: not run ({} is not packaged by Debian 12, and this check runs no tool of its own "
                        "for it)",
                        tool, tool),
            "validation language not supported"};
  }
  if (ext == ".sh")
    return validator ? EntryKind{K::fault,
                                 "a shell script is no validator the format runs (a folder holding build and run "
                                 "scripts is one)",
                                 ""}
                     : EntryKind{K::not_judged, "a shell script: no language of the format's table", "language unknown"};
  if (is_text(ext) || name == "README" || name == "LICENSE") return {K::note, "not a program (a text file)", ""};
  if (is_header(ext)) return {K::note, "a header, not a program (a program that includes it is a folder)", ""};
  const Language* l = by_extension(ext);
  if (!l) {
    const std::string what = ext.empty() ? "a file without an extension names no language of the format's table"
                                         : "the extension " + ext + " names no language of the format's table";
    return validator ? EntryKind{K::fault, what, ""} : EntryKind{K::not_judged, what, "language unknown"};
  }
  // 2025-09 (and the draft) run validators written in Python 3, C or C++; legacy any language.
  if (validator && format != Format::legacy && format != Format::legacy_icpc &&
      std::string_view(l->code) != "c" && std::string_view(l->code) != "cpp" && std::string_view(l->code) != "python3")
    return {K::fault,
            fmt::format("a {} validator: {} validators are Python 3, C or C++ (or a folder with build and run scripts)",
                        l->name, format_name(format)),
            ""};
  return {K::program, "", ""};
}

namespace {

// The program's files, with {{constants}} substituted into copies below `work` when it uses any.
std::vector<fs::path> sources(const Program& p, const BuildPlace& place) {
  std::vector<fs::path> files;
  if (fs::is_directory(p.entry)) {
    for (const auto& e : fs::directory_iterator(p.entry))
      if (e.is_regular_file()) files.push_back(e.path());
  } else {
    files.push_back(p.entry);
  }
  if (place.constants.empty()) return files;
  static const std::regex braces(R"(\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\})");
  std::vector<fs::path> out;
  const fs::path dir = place.work / ("constants-" + std::to_string(::getpid()) + "-" + p.name + "-" +
                                     std::to_string(std::hash<std::string>{}(p.rel)));
  for (const fs::path& f : files) {
    const std::string text = read_file(f);
    std::string result;
    std::size_t last = 0;
    bool changed = false;
    for (std::sregex_iterator it(text.begin(), text.end(), braces), end; it != end; ++it) {
      const auto c = place.constants.find((*it)[1].str());
      if (c == place.constants.end()) continue;
      result += text.substr(last, static_cast<std::size_t>(it->position()) - last) + c->second;
      last = static_cast<std::size_t>(it->position() + it->length());
      changed = true;
    }
    if (!changed) {
      out.push_back(f);
      continue;
    }
    fs::create_directories(dir);
    write_file(dir / f.filename(), result + text.substr(last));
    out.push_back(dir / f.filename());
  }
  return out;
}

}  // namespace

void build_program(Program& p, ProgramKind, const BuildPlace& place) {
  Build& b = p.build;
  const std::string code = p.language.empty() ? language_of(p.entry) : p.language;
  b.language = language_name(code);
  if (code != "cpp" && code != "c++") {
    b.status = Build::Status::not_supported;
    b.message = b.language + " is not built by this check yet (C++ is)";
    return;
  }
  const std::vector<fs::path> files = sources(p, place);
  const Compiled c = compile_sources(files, place.cache.empty() ? place.work / "bin" : place.cache, place.work);
  b.cached = c.cached && !place.cache.empty();
  if (!c.ok) {
    b.status = Build::Status::compile_error;
    b.message = "does not compile with " + std::string(kCompileCommand) + ": " + c.error;
    return;
  }
  b.status = Build::Status::ok;
  b.argv = {c.binary.string()};
}

}  // namespace jury::package
