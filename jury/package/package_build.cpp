// What each program file of a package is, and building it (package_build.h).
#include "package/package_build.h"

#include <algorithm>

#include <fmt/format.h>

#include "judging/languages.h"

namespace jury::package {
namespace fs = std::filesystem;

namespace {

// The match is exact and case-sensitive, on the extension with its dot: ".txt" is a text, ".TXT"
// is not and goes on to the language lookup in classify.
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

// The language a folder's files pick (the first source of a language, sorted), or nullptr.
const Language* folder_language(const fs::path& dir) {
  // Only regular files directly in the folder count; a source in a subfolder picks no language.
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  // directory_iterator gives no fixed order, so without the sort a folder with main.cpp and
  // tool.py could change language between machines; sorted, main.cpp is asked first.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files)
    if (const Language* l = language_by_extension(f.extension().string())) return l;
  return nullptr;
}

}  // namespace

// The first test that matches decides, so their order matters. Where no language is found, a
// validator gives a fault and a submission only not_judged, which goes with a kind for the
// summary.
EntryKind classify(const fs::path& entry, ProgramKind kind, Format format) {
  using K = EntryKind::Kind;
  const std::string name = entry.filename().string();
  const std::string ext = entry.extension().string();
  const bool validator = kind != ProgramKind::submission;
  const bool old_format = format == Format::legacy || format == Format::legacy_icpc;
  // Tested before the directory check, so a disabled folder is skipped too; extension() is the
  // last suffix only, so sol.cpp.disabled matches.
  if (ext == ".disabled") return {K::note, "disabled (its name ends in .disabled): not judged", ""};
  const Language* lang = nullptr;
  if (fs::is_directory(entry)) {
    // Either name alone is enough. A validator folder is then a program whatever its other files
    // are, while a submission folder is a fault even if it also holds sources.
    const bool scripts = fs::exists(entry / "build") || fs::exists(entry / "run");
    if (scripts && !validator) return {K::fault, "build and run scripts are for validators, never submissions", ""};
    if (scripts) return {K::program, "", ""};
    lang = folder_language(entry);
    if (!lang) {
      const std::string what = "a folder holding no source of any language of the format";
      return validator ? EntryKind{K::fault, what, ""} : EntryKind{K::not_judged, what, "language unknown"};
    }
  } else {
    if (ext == ".sh")
      return validator ? EntryKind{K::fault,
                                   "a shell script is no validator the format runs (a folder holding build and run "
                                   "scripts is one)",
                                   ""}
                       : EntryKind{K::not_judged, "a shell script: no language of the format's table", "language unknown"};
    // README and LICENSE have no extension, so without this test they would be a fault among
    // validators.
    if (is_text(ext) || name == "README" || name == "LICENSE") return {K::note, "not a program (a text file)", ""};
    if (is_header(ext)) return {K::note, "a header, not a program (a program that includes it is a folder)", ""};
    lang = language_by_extension(ext);
    if (!lang) {
      const std::string what = ext.empty() ? "a file without an extension names no language of the format's table"
                                           : "the extension " + ext + " names no language of the format's table";
      return validator ? EntryKind{K::fault, what, ""} : EntryKind{K::not_judged, what, "language unknown"};
    }
  }
  // lang is never null from here on: each path that found no language has returned, as have
  // folders with scripts.
  if (lang->validator_only && kind != ProgramKind::input_validator)
    return {K::fault, fmt::format("a {} file is an input validator only", lang->name), ""};
  // 2025-09 (and the draft) run validators written in Python 3, C or C++, or a validation
  // language; legacy any language of the table.
  if (validator && !old_format && !lang->validator_only && lang->code != "c" && lang->code != "cpp" &&
      lang->code != "python3")
    return {K::fault,
            fmt::format("a {} validator: {} validators are Python 3, C or C++ (or a folder with build and run scripts)",
                        lang->name, format_name(format)),
            ""};
  return {K::program, "", ""};
}

// Failure is not returned: build_all reads it from p.build afterwards. It calls this from parallel
// jobs, each with its own Program and all sharing one const place.
void build_program(Program& p, ProgramKind kind, const BuildPlace& place) {
  ProgramSource source;
  source.path = p.entry;
  source.language = p.language;
  source.entrypoint = p.entrypoint;
  // The same rule as in classify, where scripts in a submission folder are a fault.
  source.may_use_scripts = kind != ProgramKind::submission;
  source.legacy = place.legacy;
  BuildContext context;
  context.cache = place.cache;
  context.work = place.work;
  context.include_root = place.include_root;
  context.constants = place.constants;
  context.pypy = place.pypy;
  p.build = jury::build_program(source, context);
}

}  // namespace jury::package
