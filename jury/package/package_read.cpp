// The package check's first step: the package found (a folder, or a .zip unpacked), problem.yaml
// read by its format (package_format.cpp), the statement folders, file names and text files
// by the format's rules, the test data (package_data.cpp), and the programs: input
// validators, output validators (legacy's several, or the one of the draft and 2025-09) and
// submissions by folder, each file said for what it is (a program, a disabled one, a
// validation-language file, a text that is no program).
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include "base/files.h"
#include "package/package.h"
#include "package/package_build.h"
#include "package/package_format.h"
#include "process.h"

namespace jury::package {
namespace fs = std::filesystem;

// ---- the faults ----

void Faults::add(const std::string& rel, const std::string& what) {
  // The lock covers the list and the stream together, so the printed lines come whole and in the
  // order of faults_, even when several threads add. An empty rel stands for the package itself:
  // the line then starts with root_ alone, without a slash.
  std::lock_guard lock(mutex_);
  faults_.push_back((rel.empty() ? root_ : root_ + "/" + rel) + ": " + what);
  err_ << faults_.back() << '\n';
}

// For a file that does not lie in the package: its name is put as given, without root_ before it.
void Faults::add_outside(const std::string& file, const std::string& what) {
  std::lock_guard lock(mutex_);
  faults_.push_back(file + ": " + what);
  err_ << faults_.back() << '\n';
}

// Counted twice over: the line goes into faults_, so count() includes it, and tools_ lets
// tool_count() tell how many of the faults are of this sort.
void Faults::tool(const std::string& rel, const std::string& what) {
  std::lock_guard lock(mutex_);
  faults_.push_back((rel.empty() ? root_ : root_ + "/" + rel) + ": " + what);
  ++tools_;
  err_ << faults_.back() << '\n';
}

// Not a fault: neither count() nor the error stream sees it. The entries are grouped by kind and
// keep their order of arrival within one.
void Faults::not_judged(const std::string& kind, const std::string& what) {
  std::lock_guard lock(mutex_);
  skipped_[kind].push_back(what);
}

// Kept for notes() alone; a note is not printed here and does not change count().
void Faults::note(const std::string& what) {
  std::lock_guard lock(mutex_);
  notes_.push_back(what);
}

std::size_t Faults::count() const {
  std::lock_guard lock(mutex_);
  return faults_.size();
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on adding.
std::vector<std::string> Faults::lines() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

std::size_t Faults::tool_count() const {
  std::lock_guard lock(mutex_);
  return tools_;
}

std::map<std::string, std::vector<std::string>> Faults::skipped() const {
  std::lock_guard lock(mutex_);
  return skipped_;
}

std::vector<std::string> Faults::notes() const {
  std::lock_guard lock(mutex_);
  return notes_;
}

// The pointer points into `groups` and holds only while that vector is not changed. An unknown
// name gives nullptr, and of two groups with one name the first is found.
const Group* Package::group(const std::string& n) const {
  const auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.name == n; });
  return it == groups.end() ? nullptr : &*it;
}

namespace {

// Compares contents, not pointers, since the left side is a std::string.
bool one_of(const std::string& s, std::initializer_list<const char*> set) {
  return std::any_of(set.begin(), set.end(), [&](const char* x) { return s == x; });
}

bool legacy(Format f) { return f == Format::legacy || f == Format::legacy_icpc; }

// Both patterns limit a name to 255 characters. The icpc one needs its second alternative for
// one-character names, as the first asks for a first and a last character. So "a_" and "_a" pass
// in the other formats and fail in legacy-icpc.
bool valid_name(const std::string& n, Format f) {
  // legacy-icpc: no '_' first, nor '.', '_' or '-' last.
  static const std::regex icpc("^[a-zA-Z0-9][a-zA-Z0-9_.-]{0,253}[a-zA-Z0-9]$|^[a-zA-Z0-9]$");
  // Static, so each pattern is compiled once, though the function runs for every entry of the
  // package.
  static const std::regex other("^[a-zA-Z0-9_][a-zA-Z0-9_.-]{0,254}$");
  return std::regex_match(n, f == Format::legacy_icpc ? icpc : other);
}

// What is wrong with a text file, or nothing.
std::string text_fault(const std::string& t) {
  // Looked for first because the mark is itself well-formed UTF-8 and would pass the loop below.
  if (t.starts_with("\xEF\xBB\xBF")) return "starts with a byte order mark";
  if (t.find('\r') != std::string::npos) return "has a carriage return (CRLF line ends?)";
  // An empty file is let through here, and the loop below has nothing to look at in it either.
  if (!t.empty() && t.back() != '\n') return "has no final line feed";
  for (std::size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    // The lead byte's top bits give the length of the sequence: 0xC3 >> 5 is 6, so two bytes; 0xE2
    // >> 4 is 14, so three; 0xF0 >> 3 is 30, so four. A continuation byte in the lead's place,
    // such as 0x80, fits none and gives 0.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The bounds test must come before the loop below, which reads t[i + k] unchecked. Both
    // messages name the sequence's first byte, counted from 1.
    if (len == 0 || i + len > t.size()) return "is not UTF-8 (byte " + std::to_string(i + 1) + ")";
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(t[i + k]) >> 6) != 2) return "is not UTF-8 (byte " + std::to_string(i + 1) + ")";
    i += len;
  }
  return {};
}

// Decided by the extension alone, with its dot and in lower case. Test inputs (.in) are not in the
// list, so their line ends and encoding are not looked at here.
bool text_file(const fs::path& p) {
  const std::string e = p.extension().string();
  return one_of(e, {".yaml", ".md", ".tex", ".cpp", ".cc", ".h", ".hpp", ".py", ".interaction", ".ans", ".txt"});
}

// Opened as binary so that a carriage return reaches text_fault() on platforms that translate line
// ends.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives "[de, en]", in the set's sorted order. The size is above 1 as soon as a name follows the
// bracket, which is when a comma is due.
std::string list(const std::set<std::string>& s) {
  std::string out = "[";
  for (const auto& x : s) out += (out.size() > 1 ? ", " : "") + x;
  return out + "]";
}

// A folder that is missing gives an empty list, so callers may pass one without asking first.
// Directory iteration has no set order; the sort makes programs and faults come out the same on
// each run.
std::vector<fs::path> entries(const fs::path& dir) {
  std::vector<fs::path> v;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (!n.starts_with('.') && !n.starts_with('-')) v.push_back(e.path());
    }
  std::sort(v.begin(), v.end());
  return v;
}

// Reads one package, once. The options, the package and the faults are held by reference and must
// outlive the reader.
class Reader {
 public:
  Reader(const CheckOptions& o, const fs::path& work, Package& p, Faults& f) : o_(o), work_(work), p_(p), f_(f) {}

  // The order matters: locate() sets the root that the other steps build paths on, and the steps
  // after problem.yaml choose by p_.format, custom_output and interactive. Only the first two can
  // stop the reading. True means that the package was read to its end, not that it has no faults.
  bool run() {
    if (!locate()) return false;
    if (!read_problem_yaml(p_, f_)) return false;
    read_layout();
    read_data(p_, f_);
    read_programs();
    return true;
  }

 private:
  bool locate() {
    // With an error code the file tests answer false for a path that cannot be looked at instead
    // of throwing, so it ends in the last branch as a fault.
    std::error_code ec;
    if (fs::is_regular_file(o_.package, ec) && o_.package.extension() == ".zip") {
      const fs::path into = work_ / "unzipped";
      fs::create_directories(into);
      const ck::RunResult r = ck::run({"unzip", "-q", o_.package.string(), "-d", into.string()}, "");
      if (!r.status.success()) {
        f_.add("", "cannot unzip: " + last_line(r.err));
        return false;
      }
      std::vector<fs::path> tops;
      for (const auto& e : fs::directory_iterator(into)) tops.push_back(e.path());
      // A zip may hold the package's folder or the package's files directly. With abc/ as its one
      // top entry, the root is that folder and the name is "abc"; with problem.yaml and data/ at
      // the top, the root is the unpacking folder and the name comes from the zip's own.
      p_.root = tops.size() == 1 && fs::is_directory(tops[0]) ? tops[0] : into;
      p_.name = p_.root == into ? o_.package.stem().string() : p_.root.filename().string();
    } else if (fs::is_directory(o_.package, ec)) {
      // Made canonical so that a path such as "." still ends in the folder's real name, which the
      // next line takes.
      p_.root = fs::weakly_canonical(o_.package);
      p_.name = p_.root.filename().string();
    } else {
      f_.add("", "no such package folder or .zip");
      return false;
    }
    // Starts as false for an empty name, which the loop could not catch. A bad name is a fault but
    // does not stop the reading.
    bool lower = !p_.name.empty();
    for (char c : p_.name)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) lower = false;
    if (!lower) f_.add("", "the package's name '" + p_.name + "' is not [a-z0-9]+");
    return true;
  }

  // The folder of a kind the format names one way and another format another: the fault names
  // both, and the folder is read all the same. Returns the folder used ("" when none is there).
  std::string folder(const char* ours, const char* theirs, const std::string& theirs_formats) {
    // With only `theirs` there, it is a fault and is read; with both, it is a fault and `ours` is
    // read; with neither, nothing is said here, and the caller decides whether the folder was
    // needed.
    const bool have_ours = fs::exists(p_.root / ours), have_theirs = fs::exists(p_.root / theirs);
    if (have_theirs)
      f_.add(theirs, fmt::format("{}/ is the {} name; {} says {}/{}", theirs, theirs_formats, format_name(p_.format), ours,
                                 have_ours ? "" : ": read as it"));
    return have_ours ? ours : have_theirs ? theirs : "";
  }

  void read_layout() {
    std::string statement;
    if (legacy(p_.format)) {
      statement = folder("problem_statement", "statement", "2023-07-draft and 2025-09");
    } else if (p_.format == Format::draft) {
      // The draft takes both names without a fault, and statement/ wins when both are there.
      statement = fs::exists(p_.root / "statement") ? "statement" : fs::exists(p_.root / "problem_statement") ? "problem_statement" : "";
    } else {
      statement = folder("statement", "problem_statement", "legacy and 2023-07-draft");
    }
    if (statement.empty())
      f_.add(legacy(p_.format) ? "problem_statement" : "statement", "missing (a package needs it)");
    for (const char* dir : {"data/secret", "submissions"})
      if (!fs::is_directory(p_.root / dir)) f_.add(dir, "missing (a package needs it)");
    // Either name will do here; read_programs() says what is to be said about the older one.
    if (!fs::is_directory(p_.root / "input_validators") && !fs::is_directory(p_.root / "input_format_validators"))
      f_.add("input_validators", "missing (a package needs it)");
    // Statements: problem.<lang>.{md,tex,pdf} (legacy: .tex, .pdf, and problem.tex for English).
    std::set<std::string> langs;
    if (!statement.empty())
      for (const auto& e : fs::directory_iterator(p_.root / statement)) {
        const std::string n = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        // Other files in the folder, such as pictures, are passed over.
        if (!n.starts_with("problem.") || !one_of(ext, {".md", ".tex", ".pdf"})) continue;
        if (ext == ".md" && legacy(p_.format)) {
          f_.add(p_.rel(e.path()), "a Markdown statement: the legacy format has .tex and .pdf");
        }
        // The language is the inner extension: problem.de.tex has the stem "problem.de" and so
        // gives ".de", put in as "de". For problem.tex the stem has no extension, which counts as
        // English.
        const std::string lang = e.path().stem().extension().string();
        langs.insert(lang.empty() ? "en" : lang.substr(1));
        if (ext == ".tex" && legacy(p_.format) && slurp(e.path()).find("\\problemname") == std::string::npos)
          f_.add(p_.rel(e.path()), "no \\problemname (the legacy format requires it)");
      }
    if (!statement.empty() && langs.empty()) f_.add(statement, "no statement (problem.<language>.md, .tex or .pdf)");
    // Compared as sets, so order does not matter. An empty side is left out: a lack of statements
    // has its own fault just above.
    if (p_.format == Format::v2025_09 && !langs.empty() && !p_.name_languages.empty() && langs != p_.name_languages)
      f_.add("problem.yaml", "the name's languages " + list(p_.name_languages) + " are not the statements' " + list(langs));
    // What the check does not run: a static validator, visualizers.
    if (!legacy(p_.format) && fs::exists(p_.root / "static_validator"))
      f_.not_judged("format feature not supported", "static_validator/: the static validation of submissions is not run");
    for (const char* v : {"input_visualizer", "output_visualizer"})
      if (fs::exists(p_.root / v)) f_.note(std::string(v) + "/: a visualizer, not part of judging: not run");
    // The folders other versions have.
    if (!legacy(p_.format) && fs::exists(p_.root / "graders"))
      f_.add("graders", "graders/ is a legacy folder; " + std::string(format_name(p_.format)) + " aggregates scores itself");
    if (legacy(p_.format) && fs::exists(p_.root / "graders"))
      f_.not_judged("format feature not supported", "graders/: a custom grader (the default grader's sum and min are judged)");
    // Names and text files everywhere (names starting with '.' or '-' are not part of a package).
    for (auto it = fs::recursive_directory_iterator(p_.root); it != fs::recursive_directory_iterator(); ++it) {
      const std::string n = it->path().filename().string();
      if (n.starts_with('.') || n.starts_with('-')) {
        // `continue` alone would skip the folder's own entry but still walk into it, so a .git/
        // would have all its files checked.
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      const std::string r = p_.rel(it->path());
      if (!valid_name(n, p_.format))
        f_.add(r, p_.format == Format::legacy_icpc ? "the file name does not match legacy-icpc's [a-zA-Z0-9][a-zA-Z0-9_.-]*[a-zA-Z0-9]"
                                                    : "the file name does not match [a-zA-Z0-9_][a-zA-Z0-9_.-]*");
      // Files under data/invalid_input/ have their names checked like the others, but not their
      // text.
      if (it->is_regular_file() && text_file(it->path()) && !r.starts_with("data/invalid_input/")) {
        if (const std::string t = text_fault(slurp(it->path())); !t.empty()) f_.add(r, "the text file " + t);
      }
    }
  }

  // One entry of a program folder: a program (kept), or what else it is (said, not kept).
  void add_program(const fs::path& entry, const std::string& folder, ProgramKind kind, std::vector<Program>& into) {
    Program p;
    p.entry = entry;
    p.rel = p_.rel(entry);
    p.folder = folder;
    // A folder keeps its whole name, since stem() would cut "v1.2" to "v1"; a file loses its
    // extension, so sol.py is named "sol".
    p.name = fs::is_directory(entry) ? entry.filename().string() : entry.stem().string();
    // For legacy the shebang is the only source of the language read here, as read_rules() does
    // not read submissions.yaml for that format.
    if (kind == ProgramKind::submission && legacy(p_.format)) p.language = legacy_python(entry);
    const EntryKind what = classify(entry, kind, p_.format);
    // Only the first case moves `p` away; the others still need p.rel for their message.
    switch (what.kind) {
      case EntryKind::Kind::program:
        into.push_back(std::move(p));
        return;
      case EntryKind::Kind::fault:
        f_.add(p.rel, what.says);
        return;
      case EntryKind::Kind::note:
        f_.note(p.rel + ": " + what.says);
        return;
      case EntryKind::Kind::not_judged:
        f_.not_judged(what.not_judged_kind, p.rel + ": " + what.says);
        return;
    }
  }

  // Legacy: a .py file's shebang names Python 2 or 3.
  static std::string legacy_python(const fs::path& entry) {
    // An empty result means that the shebang decides nothing: a folder, another extension, or a
    // first line like "#!/usr/bin/env python" without a digit.
    if (fs::is_directory(entry) || entry.extension() != ".py") return {};
    std::ifstream in(entry);
    std::string first;
    std::getline(in, first);
    static const std::regex py2("^#!.*python2"), py3("^#!.*python3");
    if (std::regex_search(first, py2)) return "python2";
    if (std::regex_search(first, py3)) return "python3";
    return {};
  }

  void read_programs() {
    // Input validators: input_validators/, and legacy's deprecated input_format_validators/.
    for (const char* dir : {"input_validators", "input_format_validators"}) {
      // When both folders are there, both are read into the one list of validators.
      if (!fs::is_directory(p_.root / dir)) continue;
      if (std::string(dir) == "input_format_validators") {
        if (legacy(p_.format)) {
          f_.note("input_format_validators/: the legacy format's deprecated name of input_validators/");
        } else {
          f_.add(dir, fmt::format("input_format_validators/ is the legacy name; {} says input_validators/: read as it",
                                  format_name(p_.format)));
        }
      }
      for (const fs::path& e : entries(p_.root / dir)) add_program(e, "", ProgramKind::input_validator, p_.validators);
    }
    // Only for a folder that is there and gave no program; a package with neither folder has its
    // fault from read_layout().
    if (p_.validators.empty() && (fs::is_directory(p_.root / "input_validators") || fs::is_directory(p_.root / "input_format_validators")))
      f_.add("input_validators", "holds no validator");
    // Output validators: legacy's output_validators/ holds several (all must accept); the others' output_validator/ is one.
    const bool several = legacy(p_.format);
    const std::string dir = several ? folder("output_validators", "output_validator", "2023-07-draft and 2025-09")
                                    : folder("output_validator", "output_validators", "legacy");
    if (!dir.empty()) {
      // Goes by the folder found, not by the format: a draft package with output_validators/ is
      // still read entry by entry, and more than one program there is the fault below.
      const bool is_several_folder = dir == "output_validators";
      if (is_several_folder) {
        for (const fs::path& e : entries(p_.root / dir)) add_program(e, "", ProgramKind::output_validator, p_.output_validators);
      } else {
        add_program(p_.root / dir, "", ProgramKind::output_validator, p_.output_validators);
      }
      if (!several && p_.output_validators.size() > 1)
        f_.add(dir, fmt::format("{} output validators: {} has one", p_.output_validators.size(), format_name(p_.format)));
    }
    // Legacy judges by its output validators only under validation: custom; the others whenever
    // there is one.
    if (!legacy(p_.format) && !p_.output_validators.empty()) p_.custom_output = true;
    if (legacy(p_.format) && !p_.custom_output && !p_.output_validators.empty())
      f_.add("problem.yaml", "validation is default, yet output_validators/ holds a validator: the legacy format judges by "
                             "the default validator then (validation: custom uses it)");
    // Must follow the test above, which needs the list still filled. From here on a non-empty
    // output_validators implies custom_output, in all formats.
    if (legacy(p_.format) && !p_.custom_output) p_.output_validators.clear();
    if (p_.custom_output && p_.output_validators.empty() && dir.empty())
      f_.add(several ? "output_validators" : "output_validator",
             p_.interactive ? "missing (an interactive problem needs it)" : "missing (validation: custom needs it)");
    if (p_.interactive && p_.output_validators.size() > 1)
      f_.add("output_validators", "an interactive problem has one interactor, not several");
    for (const fs::path& d : entries(p_.root / "submissions")) {
      // Files lying directly in submissions/, such as submissions.yaml, are no submissions. The
      // sub-folder's name goes into Program::folder, by which read_rules() picks the rules.
      if (!fs::is_directory(d)) continue;
      for (const fs::path& e : entries(d)) add_program(e, d.filename().string(), ProgramKind::submission, p_.submissions);
    }
    const auto accepted = [](const Program& s) { return s.folder == "accepted"; };
    // Counts only the programs kept, so an accepted/ whose entries were all refused by
    // add_program() is a fault too.
    if (std::none_of(p_.submissions.begin(), p_.submissions.end(), accepted))
      f_.add("submissions/accepted", "no accepted submission (a package needs one)");
  }

  const CheckOptions& o_;
  fs::path work_;
  Package& p_;
  Faults& f_;
};

}  // namespace

// For a .zip the root lies under `work`, so that folder must stay for as long as the package's
// files are used. On false, `p` may be filled only in part.
bool read_package(const CheckOptions& o, const fs::path& work, Package& p, Faults& f) {
  return Reader(o, work, p, f).run();
}

}  // namespace jury::package
