/*
 * Checks a problem package, a folder or a .zip, by reading its layout and YAML files, compiling
 * its C++ programs, running the input validators on the test files and the submissions on the
 * cases, and holding the outcomes to the rules and the time limit. Checker keeps all the state,
 * and run() calls its steps in a fixed order, since each builds on what earlier ones stored in
 * members. Faults are collected and printed as they are found, so one run can report many.
 * Compiling, validating and judging spread over worker threads that write to slots of their own.
 * The globs, text checks and small structs above Checker serve those steps.
 */
#include "package_check.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include "package_run.h"
#include "process.h"
#include "support.h"

namespace jury {
namespace fs = std::filesystem;

namespace {

// Goes into the hash that names a cached binary, so a changed flag here leads to new cache
// entries. compile() spells the same flags out in its argv, and the two must change together.
const std::string kCompile = "g++ -O2 -std=gnu++20";

bool one_of(const std::string& s, std::initializer_list<const char*> set) {
  return std::any_of(set.begin(), set.end(), [&](const char* x) { return s == x; });
}

// ---- globs ----

std::vector<std::string> expand_braces(const std::string& g) {
  // Expands the first brace group and calls itself for the rest: a{b,c{d,e}} splits into b and
  // c{d,e}, which end as ab, acd and ace. A glob without a brace comes back as the one result.
  const auto open = g.find('{');
  if (open == std::string::npos) return {g};
  int depth = 0;
  std::size_t close = std::string::npos;
  std::vector<std::string> parts;
  std::size_t from = open + 1;
  // Starts on the brace itself, so that depth is 1 inside the outermost group.
  for (std::size_t i = open; i < g.size(); ++i) {
    if (g[i] == '{') {
      ++depth;
    } else if (g[i] == '}') {
      if (--depth == 0) {
        close = i;
        // The last alternative has no comma after it and is taken at the closing brace.
        // Alternatives may be empty: x{,y} gives x and xy.
        parts.push_back(g.substr(from, i - from));
        break;
      }
    } else if (g[i] == ',' && depth == 1) {
      // Commas deeper than the first level belong to a nested group, which stays whole here and is
      // expanded by the recursive call.
      parts.push_back(g.substr(from, i - from));
      from = i + 1;
    }
  }
  // A brace that is not closed is no group, and the glob is kept as written, to be matched
  // literally.
  if (close == std::string::npos) return {g};
  std::vector<std::string> out;
  for (const std::string& p : parts)
    for (std::string& e : expand_braces(g.substr(0, open) + p + g.substr(close + 1))) out.push_back(std::move(e));
  return out;
}

bool match_simple(std::string_view g, std::string_view s) {
  if (g.empty()) return s.empty();
  if (g[0] == '*') {
    // Runs up to and including s.size(), so that a star at the end can take all that is left.
    for (std::size_t i = 0; i <= s.size(); ++i) {
      if (match_simple(g.substr(1), s.substr(i))) return true;
      if (i < s.size() && s[i] == '/') break;
    }
    return false;
  }
  if (s.empty()) return false;
  if (g[0] == '?') return s[0] != '/' && match_simple(g.substr(1), s.substr(1));
  return g[0] == s[0] && match_simple(g.substr(1), s.substr(1));
}

// ---- small helpers ----

std::string slurp(const fs::path& p) {
  // Binary mode keeps the bytes as they are, which the text checks and the cache hash depend on. A
  // file that cannot be opened gives an empty string, the same as an empty file.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Accepts 1 to 255 bytes; a dot or a hyphen may stand anywhere but first. The ranges are written
// out, so the locale has no say in what a letter is.
bool valid_name(const std::string& n) {
  if (n.empty() || n.size() > 255) return false;
  auto ok = [](char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           (!first && (c == '.' || c == '-'));
  };
  for (std::size_t i = 0; i < n.size(); ++i)
    if (!ok(n[i], i == 0)) return false;
  return true;
}

// What is wrong with a text file, or nothing.
std::string text_fault(const std::string& t) {
  // The tests run in this order and the first fault found is the one returned, so a file is
  // reported once even if several apply. An empty file passes them all.
  if (t.starts_with("\xEF\xBB\xBF")) return "starts with a byte order mark";
  if (t.find('\r') != std::string::npos) return "has a carriage return (CRLF line ends?)";
  if (!t.empty() && t.back() != '\n') return "has no final line feed";
  for (std::size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    // The high bits of the lead byte give the length of the sequence, and 0 marks a byte that
    // cannot start one. For example 0xC3 shifted by 5 is 6, so two bytes; 0xA9 fits none of the
    // four patterns.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The sum catches a sequence cut off by the end of the file, and keeps the loop below within
    // the string. Byte numbers in messages count from 1 and name the sequence's first byte.
    if (len == 0 || i + len > t.size()) return "is not UTF-8 (byte " + std::to_string(i + 1) + ")";
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(t[i + k]) >> 6) != 2) return "is not UTF-8 (byte " + std::to_string(i + 1) + ")";
    i += len;
  }
  return {};
}

// Decided by the extension alone. Test inputs (.in) are not in the list and so are not held to the
// text rules, while answers (.ans) are.
bool text_file(const fs::path& p) {
  const std::string e = p.extension().string();
  return one_of(e, {".yaml", ".md", ".tex", ".cpp", ".cc", ".h", ".hpp", ".py", ".interaction", ".ans", ".txt"});
}

// Names what goes on the compiler's command line. Headers are not among these, but compile() still
// copies them beside the sources and hashes them. The comparison is case-sensitive.
bool cpp_file(const fs::path& p) { return one_of(p.extension().string(), {".cpp", ".cc", ".cxx", ".c++"}); }

// Picks the first line that mentions an error, passing over warnings before it; without one, the
// last non-empty line stands in. It serves both g++ and unzip, and the cut at 300 bytes keeps a
// fault to a readable line.
std::string first_error_line(const std::string& err) {
  std::istringstream in(err);
  std::string line, last;
  while (std::getline(in, line)) {
    if (line.find("error") != std::string::npos) return line.substr(0, 300);
    if (!line.empty()) last = line;
  }
  return last.substr(0, 300);
}

// A size above 1 means something already follows the bracket, so a comma is due. The set is
// ordered, so the text is stable: [AC, WA], or [] when empty.
std::string list(const std::set<std::string>& s) {
  std::string out = "[";
  for (const auto& x : s) out += (out.size() > 1 ? ", " : "") + x;
  return out + "]";
}

std::string seconds(double s) { return fmt::format("{:.3f} s", s); }

// Owns the scratch folder of one check: the unzipped package, copied sources, binaries and
// feedback folders. It cannot be copied, since two owners would each remove the same folder.
struct Temp {
  fs::path dir;
  Temp() {
    std::string t = (fs::temp_directory_path() / "ck-package-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer it is given, which is why the string's own data is
    // passed and read back afterwards.
    if (!::mkdtemp(t.data())) throw std::runtime_error("cannot make a temporary folder in " + fs::temp_directory_path().string());
    dir = t;
  }
  ~Temp() {
    // The form with an error code is used because a destructor must not throw; what cannot be
    // removed is left behind.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Temp(const Temp&) = delete;
  Temp& operator=(const Temp&) = delete;
};

// ---- the package as read ----

struct Case {
  std::string name;  // sample/01-example, secret/g/01-random, invalid_input/01-x
  std::string group;  // sample, the secret group ("" for cases directly in secret/), invalid_input
  // ans is the path the answer belongs at, set whether or not the file exists.
  fs::path in, ans;
};

// A validator or submission. The first four members are set while reading the package, the rest by
// compile(). Later steps keep pointers to these objects, so the vectors that hold them must not
// grow once read_programs() is done.
struct Program {
  std::string rel;   // submissions/accepted/x.cpp, input_validators/v, output_validator
  std::string name;  // x (the file's stem or the folder's name)
  std::string folder;  // submissions: accepted, wrong_answer, ...
  fs::path entry;
  fs::path binary;
  // True after a successful compile or a cache hit. Programs without it have had their fault
  // reported and are left out of validating and judging.
  bool ok = false;
  bool cached = false;
};

struct Rule {
  // No value means no demand, which is not the same as an empty set. permitted must hold for each
  // case in scope; required is met by one case in scope.
  std::optional<std::set<std::string>> permitted, required;
  std::string use;        // use_for_time_limit: "", "false", "lower", "upper"
  std::string test_glob;  // empty: every case
  std::string origin;     // "its folder accepted/" or "submissions.yaml:12"
};

struct Run {
  CaseResult r;
};

// One object is for one package and one run: members such as faults_ and cases_ are filled and not
// reset.
class Checker {
 public:
  Checker(const CheckOptions& o, std::ostream& out, std::ostream& err) : o_(o), out_(out), err_(err) {}

  // The data is read before submissions.yaml because test globs are compared with the cases, and
  // the programs because rules are built per submission. Rules, time limit and matrix come after
  // judging, as they work on its results.
  int run() {
    if (!locate()) return finish();
    if (!read_problem_yaml()) return finish();
    read_layout();
    read_data();
    read_programs();
    read_submissions_yaml();
    compile_all();
    validate_all();
    judge_all();
    check_rules();
    check_time_limit();
    if (o_.matrix) compare_matrix();
    return finish();
  }

 private:
  // ---- faults ----
  std::string shown(const std::string& rel) const { return rel.empty() ? shown_root_ : shown_root_ + "/" + rel; }
  // Takes the lock because compile() reports from worker threads; it guards both the list and the
  // stream. The mutex is not recursive, so this must not be called with it held.
  void fault(const std::string& rel, const std::string& what) {
    std::lock_guard lock(mutex_);
    faults_.push_back(shown(rel) + ": " + what);
    err_ << faults_.back() << '\n';
  }
  // Turns the collected faults into the exit code: 0 for none, 1 otherwise. The name is still
  // empty when locate() failed early, and the path as given stands in for it.
  int finish() {
    if (faults_.empty()) {
      out_ << "package " << name_ << ": check passed\n";
      return 0;
    }
    out_ << "package " << (name_.empty() ? shown_root_ : name_) << ": check FAILED, " << faults_.size()
         << (faults_.size() == 1 ? " fault" : " faults") << "\n";
    return 1;
  }
  // Works on the text of the path only, without following links, so it expects paths built from
  // root_. It gives data/secret/01.in for that file under the root.
  std::string rel(const fs::path& p) const { return p.lexically_relative(root_).generic_string(); }

  // ---- 1. the layout ----
  bool locate() {
    // shown_root_ is the path as the caller gave it and is used in messages; root_ is where the
    // files are read from, which for a .zip is in the temporary folder.
    shown_root_ = o_.package.string();
    while (shown_root_.size() > 1 && shown_root_.ends_with('/')) shown_root_.pop_back();
    std::error_code ec;
    if (fs::is_regular_file(o_.package, ec) && o_.package.extension() == ".zip") {
      const fs::path into = temp_.dir / "unzipped";
      fs::create_directories(into);
      const ck::RunResult r = ck::run({"unzip", "-q", o_.package.string(), "-d", into.string()}, "");
      if (!r.status.success()) {
        fault("", "cannot unzip: " + first_error_line(r.err));
        return false;
      }
      std::vector<fs::path> tops;
      for (const auto& e : fs::directory_iterator(into)) tops.push_back(e.path());
      // A .zip may wrap the package in one folder or hold its files directly. foo.zip with just
      // bar/ in it gives the root bar and the name bar; with problem.yaml at its top, the name is
      // foo.
      if (tops.size() == 1 && fs::is_directory(tops[0])) {
        root_ = tops[0];
      } else {
        root_ = into;
      }
      name_ = root_ == into ? o_.package.stem().string() : root_.filename().string();
    } else if (fs::is_directory(o_.package, ec)) {
      // Resolves a path such as . or one ending in a slash, so that its last part is a real folder
      // name.
      root_ = fs::weakly_canonical(o_.package);
      name_ = root_.filename().string();
    } else {
      fault("", "no such package folder or .zip");
      return false;
    }
    // An empty name fails too. A bad name is a fault but does not stop the check, since nothing
    // later needs it to be well formed.
    bool lower = !name_.empty();
    for (char c : name_)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) lower = false;
    if (!lower) fault("", "the package's name '" + name_ + "' is not [a-z0-9]+");
    return true;
  }

  // Returns false when there is no map of keys to work with, which ends the check. Faults in
  // single keys are reported and reading goes on, with the members' defaults where a value could
  // not be read.
  bool read_problem_yaml() {
    const fs::path file = root_ / "problem.yaml";
    if (!fs::is_regular_file(file)) {
      fault("problem.yaml", "missing (a package needs it)");
      return false;
    }
    YAML::Node y;
    try {
      y = YAML::LoadFile(file.string());
    } catch (const YAML::Exception& e) {
      // yaml-cpp counts lines from 0, people from 1; hence the +1 here and wherever a mark is
      // shown.
      fault("problem.yaml:" + std::to_string(e.mark.line + 1), "not YAML: " + e.msg);
      return false;
    }
    if (!y.IsMap()) {
      fault("problem.yaml", "not a map of keys");
      return false;
    }
    auto at = [](const YAML::Node& n) { return "problem.yaml:" + std::to_string(n.Mark().line + 1); };
    // Reports each key of a map that is not in the given list. The prefix gives nested keys their
    // full name, as in limits.memory.
    auto unknown = [&](const YAML::Node& map, std::initializer_list<const char*> keys, const std::string& prefix) {
      for (const auto& kv : map) {
        const std::string k = kv.first.as<std::string>();
        if (!one_of(k, keys)) fault(at(kv.first), "unknown key '" + prefix + k + "'");
      }
    };
    unknown(y,
            {"problem_format_version", "name", "uuid", "type", "version", "credits", "source", "license",
             "rights_owner", "embargo_until", "limits", "keywords", "languages", "allow_file_writing", "constants"},
            "");
    for (const char* k : {"problem_format_version", "name", "uuid"})
      if (!y[k]) fault("problem.yaml", std::string("the required key '") + k + "' is missing");
    // IsScalar comes first because as<std::string>() throws on a list or a map.
    if (y["problem_format_version"] && (!y["problem_format_version"].IsScalar() || y["problem_format_version"].as<std::string>() != "2025-09"))
      fault(at(y["problem_format_version"]), "problem_format_version is not \"2025-09\"");
    if (y["uuid"] && (!y["uuid"].IsScalar() || y["uuid"].as<std::string>().empty())) fault(at(y["uuid"]), "uuid is not a string");
    if (const YAML::Node n = y["name"]) {
      if (n.IsScalar()) {
        // A plain string counts as the English name, so the package then needs an English
        // statement and no other; read_layout() compares the two sets.
        name_languages_.insert("en");
      } else if (n.IsMap()) {
        for (const auto& kv : n) name_languages_.insert(kv.first.as<std::string>());
      } else {
        fault(at(n), "name is neither a string nor a map of languages to names");
      }
    }
    // type may be one word or a list of them; both end in types. An unknown word is reported and
    // still stored.
    if (const YAML::Node t = y["type"]) {
      std::vector<std::string> types;
      if (t.IsScalar()) types.push_back(t.as<std::string>());
      if (t.IsSequence())
        for (const auto& x : t) types.push_back(x.as<std::string>());
      for (const std::string& v : types) {
        if (!one_of(v, {"pass-fail", "scoring", "multi-pass", "interactive", "submit-answer"}))
          fault(at(t), "unknown type '" + v + "'");
        types_.insert(v);
      }
      auto both = [&](const char* a, const char* b) { return types_.contains(a) && types_.contains(b); };
      if (both("pass-fail", "scoring") || both("submit-answer", "multi-pass") || both("submit-answer", "interactive"))
        fault(at(t), "type combines kinds that exclude each other");
    }
    // Without a type the problem is pass-fail. interactive_ is taken from the finished set, and
    // later decides which files are required and how submissions are run.
    if (types_.empty()) types_.insert("pass-fail");
    interactive_ = types_.contains("interactive");
    if (const YAML::Node l = y["license"]) {
      const std::string v = l.as<std::string>();
      if (!one_of(v, {"unknown", "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission"}))
        fault(at(l), "unknown license '" + v + "'");
      if (v == "public domain" && y["rights_owner"]) fault(at(y["rights_owner"]), "rights_owner is set for a public domain problem");
    }
    // Only the map form has keys to compare; credits of another form are not looked into.
    if (const YAML::Node c = y["credits"]; c && c.IsMap())
      unknown(c, {"authors", "contributors", "testers", "packagers", "acknowledgements", "translators"}, "credits.");
    if (const YAML::Node l = y["limits"]) {
      if (!l.IsMap()) {
        fault(at(l), "limits is not a map");
      } else {
        unknown(l,
                {"time_multipliers", "time_limit", "time_resolution", "memory", "output", "code", "compilation_time",
                 "compilation_memory", "validation_time", "validation_memory", "validation_output", "validation_passes"},
                "limits.");
        // Returns whether a number was read into v. When the key is absent or not a number, v
        // keeps what it had, so a member passed here keeps its default. A number below lo is a
        // fault, yet it is stored and the result is true.
        auto number = [&](const YAML::Node& n, const char* key, double& v, double lo) {
          if (!n) return false;
          try {
            v = n.as<double>();
          } catch (const YAML::Exception&) {
            fault(at(n), std::string(key) + " is not a number");
            return false;
          }
          // Written as a negated comparison so that a NaN, for which every comparison is false, is
          // reported as well.
          if (!(v >= lo)) fault(at(n), std::string(key) + " is below " + fmt::format("{}", lo));
          return true;
        };
        if (const YAML::Node m = l["time_multipliers"]) {
          unknown(m, {"ac_to_time_limit", "time_limit_to_tle"}, "limits.time_multipliers.");
          number(m["ac_to_time_limit"], "ac_to_time_limit", ac_, 1);
          number(m["time_limit_to_tle"], "time_limit_to_tle", tle_, 1);
        }
        // A scratch value shared by the keys below; each is copied on only when number() says it
        // was read. time_limit_ has no value if the key is absent, which makes the later steps
        // infer a limit.
        double v = 0;
        if (number(l["time_limit"], "time_limit", v, 0)) time_limit_ = v;
        number(l["time_resolution"], "time_resolution", resolution_, 0);
        // The member is a whole number of MiB, so a fraction is dropped: 256.5 becomes 256.
        if (number(l["memory"], "memory", v, 1)) memory_mib_ = static_cast<long>(v);
        if (number(l["output"], "output", v, 1)) output_mib_ = static_cast<long>(v);
        if (number(l["validation_time"], "validation_time", v, 1)) validation_time_ = v;
        if (number(l["validation_memory"], "validation_memory", v, 1)) validation_memory_ = static_cast<long>(v);
      }
    }
    return true;
  }

  // Reports missing folders but does not stop, which is why the readers after it test again that a
  // folder exists before listing it.
  void read_layout() {
    for (const char* dir : {"statement", "data/secret", "submissions", "input_validators"})
      if (!fs::is_directory(root_ / dir)) fault(dir, "missing (a package needs it)");
    // Statements: problem.<lang>.{md,tex,pdf}; their languages must be the name's.
    std::set<std::string> langs;
    if (fs::is_directory(root_ / "statement"))
      for (const auto& e : fs::directory_iterator(root_ / "statement")) {
        const std::string n = e.path().filename().string();
        if (!n.starts_with("problem.")) continue;
        const std::string ext = e.path().extension().string();
        if (!one_of(ext, {".md", ".tex", ".pdf"})) continue;
        langs.insert(e.path().stem().extension().string().substr(1));
      }
    if (fs::is_directory(root_ / "statement") && langs.empty())
      fault("statement", "no statement (problem.<language>.md, .tex or .pdf)");
    // The two sets must be equal, so a name without its statement fails as much as the reverse. An
    // empty set is skipped, since its own fault has been reported already.
    if (!langs.empty() && !name_languages_.empty() && langs != name_languages_)
      fault("problem.yaml", "the name's languages " + list(name_languages_) + " are not the statements' " + list(langs));
    if (interactive_ && !fs::exists(root_ / "output_validator"))
      fault("output_validator", "missing (an interactive problem needs it)");
    if (fs::exists(root_ / "output_validators"))
      fault("output_validators", "the folder is named output_validator (one validator)");
    // Names and text files everywhere (names starting with '.' or '-' are not part of a package).
    for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator(); ++it) {
      const std::string n = it->path().filename().string();
      if (n.starts_with('.') || n.starts_with('-')) {
        // Without this the walk would still enter the hidden folder and report on the files in it.
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      const std::string r = rel(it->path());
      if (!valid_name(n)) fault(r, "the file name does not match [a-zA-Z0-9_][a-zA-Z0-9_.-]*");
      // Files under data/invalid_input/ are exempt from the text rules, as an invalid input may
      // break them on purpose; the rule for names still applies to them.
      if (it->is_regular_file() && text_file(it->path()) && !r.starts_with("data/invalid_input/")) {
        if (const std::string f = text_fault(slurp(it->path())); !f.empty()) fault(r, "the text file " + f);
      }
      if (it->is_regular_file() && r.ends_with(".yaml") && it->path().filename() == "testdata.yaml")
        fault(r, "the old name of test_group.yaml");
    }
  }

  // Checks the keys of one test_group.yaml and keeps the input validator arguments under the
  // group's name. The caller passes an empty group for data/secret's own file, which args_for()
  // uses as the fallback.
  void read_group_yaml(const fs::path& file, const std::string& group) {
    YAML::Node y;
    try {
      y = YAML::LoadFile(file.string());
    } catch (const YAML::Exception& e) {
      fault(rel(file) + ":" + std::to_string(e.mark.line + 1), "not YAML: " + e.msg);
      return;
    }
    // An empty file loads as a null node and is allowed: a group may have nothing to say.
    if (y.IsNull()) return;
    if (!y.IsMap()) {
      fault(rel(file), "not a map of keys");
      return;
    }
    for (const auto& kv : y) {
      const std::string k = kv.first.as<std::string>();
      const std::string where = rel(file) + ":" + std::to_string(kv.first.Mark().line + 1);
      if (!one_of(k, {"args", "input_validator_args", "output_validator_args", "input_visualizer_args",
                      "output_visualizer_args", "static_validator_args", "full_feedback", "max_score",
                      "score_aggregation", "require_pass", "static_validation_score"})) {
        fault(where, "unknown key '" + k + "'");
        continue;
      }
      // Each of these keys is refused as a string, but only input_validator_args is stored, as the
      // other arguments are not used by the steps here.
      if (k.ends_with("_args") || k == "args") {
        if (kv.second.IsScalar()) {
          fault(where, k + " is a string; it must be a list of strings");
        } else if (k == "input_validator_args" && kv.second.IsSequence()) {
          // A plain list is for every validator and is filed under the empty name. The map form
          // below files a list under each validator's name.
          validator_args_[group][""] = kv.second.as<std::vector<std::string>>();
        } else if (k == "input_validator_args" && kv.second.IsMap()) {
          for (const auto& v : kv.second)
            validator_args_[group][v.first.as<std::string>()] = v.second.as<std::vector<std::string>>();
        }
      }
    }
  }

  // Collects the .in files directly in dir as cases named prefix plus stem, appended to into.
  // answers says whether a missing .ans is a fault: true for sample and secret, false for invalid
  // inputs.
  void add_cases(const fs::path& dir, const std::string& prefix, const std::string& group, bool answers,
                 std::vector<Case>& into) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (n.starts_with('.') || n.starts_with('-')) continue;
      if (e.is_directory()) {
        // The groups of data/secret are read on their own.
        if (!n.ends_with(".files") && !(prefix == "secret/" && group.empty())) fault(rel(e.path()), group == "sample" ? "sample/ holds no groups" : "groups do not nest");
        continue;
      }
      if (n.ends_with(".in")) files.push_back(e.path());
    }
    // Directory order is unspecified; sorting makes the faults come in the same order on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& in : files) {
      // Drops the three characters of .in, so 01-a.in gives 01-a, from which the names of its
      // sibling files are built.
      const std::string stem = in.filename().string().substr(0, in.filename().string().size() - 3);
      Case c{prefix + stem, group, in, in.parent_path() / (stem + ".ans")};
      // The case is kept even when its answer is missing, so its input is still validated.
      if (answers && !fs::exists(c.ans)) fault(rel(c.ans), "missing (every test case needs its answer)");
      const fs::path interaction = in.parent_path() / (stem + ".interaction");
      if (fs::exists(interaction)) {
        if (!interactive_) fault(rel(interaction), "an interaction file in a problem that is not interactive");
        for (const char* ext : {".in.download", ".ans.download"})
          if (!fs::exists(in.parent_path() / (stem + ext)))
            fault(rel(in.parent_path() / (stem + ext)), "missing (an .interaction needs it)");
      }
      into.push_back(std::move(c));
    }
  }

  // Fills cases_ from sample/ and secret/, and invalid_ from invalid_input/. Invalid inputs are
  // kept apart because they go to the input validators and are not judged.
  void read_data() {
    const fs::path data = root_ / "data";
    if (fs::is_directory(data / "sample")) {
      if (fs::exists(data / "sample" / "test_group.yaml")) read_group_yaml(data / "sample" / "test_group.yaml", "sample");
      add_cases(data / "sample", "sample/", "sample", true, cases_);
    }
    if (fs::is_directory(data / "secret")) {
      if (fs::exists(data / "secret" / "test_group.yaml")) read_group_yaml(data / "secret" / "test_group.yaml", "");
      std::vector<fs::path> groups;
      bool loose = false;
      for (const auto& e : fs::directory_iterator(data / "secret")) {
        const std::string n = e.path().filename().string();
        if (n.starts_with('.') || n.starts_with('-')) continue;
        if (e.is_directory() && !n.ends_with(".files")) groups.push_back(e.path());
        if (e.is_regular_file() && n.ends_with(".in")) loose = true;
      }
      std::sort(groups.begin(), groups.end());
      // Secret data is either all in groups or all loose. The fault does not stop the reading, and
      // both kinds are added.
      if (!groups.empty() && loose) fault("data/secret", "holds both test groups and loose test cases");
      // Takes the loose cases, with an empty group. The folders it meets here are passed over
      // without a fault, as the loop below reads them.
      add_cases(data / "secret", "secret/", "", true, cases_);
      for (const fs::path& g : groups) {
        const std::string name = g.filename().string();
        // The cases of such a folder are not read, so they are neither validated nor judged.
        if (!fs::exists(g / "test_group.yaml")) {
          fault(rel(g), "a folder in data/secret without test_group.yaml");
          continue;
        }
        read_group_yaml(g / "test_group.yaml", name);
        add_cases(g, "secret/" + name + "/", name, true, cases_);
      }
    }
    if (fs::is_directory(data / "invalid_input")) add_cases(data / "invalid_input", "invalid_input/", "invalid_input", false, invalid_);
    // The positions in cases_ are final from here on: judging stores its results by case index,
    // and later steps look them up the same way.
    std::sort(cases_.begin(), cases_.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    if (fs::is_directory(data / "secret") &&
        std::none_of(cases_.begin(), cases_.end(), [](const Case& c) { return c.name.starts_with("secret/"); }))
      fault("data/secret", "holds no test case");
  }

  // Appends a Program for a source file or a folder of sources. If the entry cannot be compiled
  // here it reports why and appends nothing, so later steps do not see it.
  void add_program(const fs::path& entry, const std::string& folder, std::vector<Program>& into) {
    Program p;
    p.entry = entry;
    p.rel = rel(entry);
    p.folder = folder;
    // x.cpp and a folder x both get the name x. The name selects a validator's arguments and finds
    // a submission in the matrix, while rel is what identifies a program in messages and in
    // rules_.
    p.name = fs::is_directory(entry) ? entry.filename().string() : entry.stem().string();
    if (fs::is_directory(entry)) {
      if (fs::exists(entry / "build") || fs::exists(entry / "run")) {
        fault(p.rel, "build and run scripts are not judged here (only C++ sources)");
        return;
      }
      bool any = false;
      // One C++ file directly in the folder is enough; folders inside it are not searched, in line
      // with compile(), which copies the top level only.
      for (const auto& e : fs::directory_iterator(entry)) any = any || cpp_file(e.path());
      if (!any) {
        fault(p.rel, "no C++ source in the folder (Python and other languages are not judged here)");
        return;
      }
    } else if (!cpp_file(entry)) {
      fault(p.rel, "not a C++ source (Python and other languages are not judged here)");
      return;
    }
    into.push_back(std::move(p));
  }

  void read_programs() {
    // Lists a folder in sorted order without names that start with a dot or a hyphen. A folder
    // that does not exist gives an empty list, its absence having been reported by read_layout().
    auto entries = [](const fs::path& dir) {
      std::vector<fs::path> v;
      if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir)) {
          const std::string n = e.path().filename().string();
          if (!n.starts_with('.') && !n.starts_with('-')) v.push_back(e.path());
        }
      std::sort(v.begin(), v.end());
      return v;
    };
    for (const fs::path& e : entries(root_ / "input_validators")) add_program(e, "", validators_);
    if (fs::is_directory(root_ / "input_validators") && validators_.empty())
      fault("input_validators", "holds no validator");
    if (fs::exists(root_ / "output_validator")) {
      std::vector<Program> ov;
      add_program(root_ / "output_validator", "", ov);
      // Stays without a value when add_program() refused the validator; judge_all() then does not
      // run an interactive problem.
      if (!ov.empty()) output_validator_ = std::move(ov.front());
    }
    for (const fs::path& d : entries(root_ / "submissions")) {
      // Plain files in submissions/, such as submissions.yaml, are not submissions.
      if (!fs::is_directory(d)) continue;
      for (const fs::path& e : entries(d)) add_program(e, d.filename().string(), submissions_);
    }
    if (std::none_of(submissions_.begin(), submissions_.end(), [](const Program& p) { return p.folder == "accepted"; }))
      fault("submissions/accepted", "no accepted submission (a package needs one)");
  }

  // ---- submissions.yaml ----
  std::optional<std::set<std::string>> verdict_set(const YAML::Node& n, const std::string& where) {
    // Gives no value for anything but a list, so that the rule then makes no demand. An unknown
    // verdict is reported and still kept in the set.
    std::set<std::string> s;
    if (!n.IsSequence()) {
      fault(where, "a list of verdicts is expected");
      return std::nullopt;
    }
    for (const auto& x : n) {
      const std::string v = x.as<std::string>();
      if (!one_of(v, {"AC", "WA", "TLE", "RTE"})) fault(where, "unknown verdict '" + v + "'");
      s.insert(v);
    }
    return s;
  }

  // Reads one map of rules into r and returns whether it held a key that is acted on. top is true
  // for the map directly under a submission glob: it may also describe the program and hold maps
  // for test globs, which the caller reads itself.
  bool rule_keys(const YAML::Node& map, const std::string& file, Rule& r, bool top) {
    bool any = false;
    for (const auto& kv : map) {
      const std::string k = kv.first.as<std::string>();
      const std::string where = file + ":" + std::to_string(kv.first.Mark().line + 1);
      if (k == "permitted") {
        r.permitted = verdict_set(kv.second, where);
        any = true;
      } else if (k == "required") {
        r.required = verdict_set(kv.second, where);
        any = true;
      } else if (k == "use_for_time_limit") {
        r.use = kv.second.as<std::string>();
        if (!one_of(r.use, {"false", "lower", "upper"})) fault(where, "use_for_time_limit is false, lower or upper");
        any = true;
      } else if (one_of(k, {"score", "message"}) || (top && one_of(k, {"language", "entrypoint", "authors", "model_solution"}))) {
        // score and message are accepted but not checked. A language other than C++ is a fault,
        // since compile() knows only g++.
        if (k == "language" && kv.second.as<std::string>() != "cpp" && kv.second.as<std::string>() != "c++")
          fault(where, "language '" + kv.second.as<std::string>() + "' is not judged here (only C++)");
      } else if (!top || !(k.starts_with("sample") || k.starts_with("secret"))) {
        fault(where, "unknown key '" + k + "'");
      }
    }
    return any;
  }

  // Builds the list of rules for each submission. The rules add up: check_rules() tests each one
  // on its own, and a later rule does not override an earlier one.
  void read_submissions_yaml() {
    // The folders' own rules.
    struct Default {
      const char* folder;
      std::optional<std::set<std::string>> permitted, required;
    };
    static const std::vector<Default> defaults{
        {"accepted", std::set<std::string>{"AC"}, std::nullopt},
        {"rejected", std::nullopt, std::set<std::string>{"RTE", "TLE", "WA"}},
        {"wrong_answer", std::set<std::string>{"AC", "WA"}, std::set<std::string>{"WA"}},
        {"time_limit_exceeded", std::set<std::string>{"AC", "TLE"}, std::set<std::string>{"TLE"}},
        {"run_time_error", std::set<std::string>{"AC", "RTE"}, std::set<std::string>{"RTE"}},
        {"brute_force", std::set<std::string>{"AC", "RTE", "TLE"}, std::set<std::string>{"RTE", "TLE"}},
    };
    const fs::path file = root_ / "submissions" / "submissions.yaml";
    YAML::Node y;
    if (fs::exists(file)) {
      try {
        // If this throws, y stays null, no glob is looked at, and the folders' own rules still
        // apply.
        y = YAML::LoadFile(file.string());
      } catch (const YAML::Exception& e) {
        fault("submissions/submissions.yaml:" + std::to_string(e.mark.line + 1), "not YAML: " + e.msg);
      }
      if (!y.IsNull() && !y.IsMap()) {
        fault("submissions/submissions.yaml", "not a map of globs");
        y = YAML::Node();
      }
    }
    const std::string file_rel = "submissions/submissions.yaml";
    for (Program& s : submissions_) {
      // Relative to submissions/, as in accepted/x.cpp. glob_matches() also tries the parents, so
      // the glob accepted covers everything in that folder.
      const std::string path = s.folder + "/" + s.entry.filename().string();
      std::vector<Rule> rules;
      bool replaced = false, matched = false;
      if (y.IsMap())
        for (const auto& kv : y) {
          const std::string glob = kv.first.as<std::string>();
          // A key that is exactly the folder's name takes the place of the folder's own rules. Any
          // other matching glob, such as accepted/x*, adds to them.
          if (glob == s.folder) replaced = true;
          if (!glob_matches(glob, path)) continue;
          matched = true;
          const std::string where = file_rel + ":" + std::to_string(kv.first.Mark().line + 1);
          if (!kv.second.IsMap()) {
            fault(where, "the rules of '" + glob + "' are not a map");
            continue;
          }
          Rule top;
          top.origin = where;
          // A map with none of the acting keys leaves no rule behind.
          if (rule_keys(kv.second, file_rel, top, true)) rules.push_back(top);
          for (const auto& t : kv.second) {
            const std::string k = t.first.as<std::string>();
            // Keys that begin with sample or secret are globs over the cases; each one becomes a
            // rule limited to the cases it matches.
            if (!(k.starts_with("sample") || k.starts_with("secret"))) continue;
            Rule r;
            r.test_glob = k;
            r.origin = file_rel + ":" + std::to_string(t.first.Mark().line + 1);
            if (!t.second.IsMap()) {
              fault(r.origin, "the rules of '" + k + "' are not a map");
              continue;
            }
            if (rule_keys(t.second, file_rel, r, false)) rules.push_back(r);
            if (std::none_of(cases_.begin(), cases_.end(), [&](const Case& c) { return glob_matches(k, c.name); }))
              notes_.push_back(r.origin + ": " + k + " matches no test case");
          }
        }
      const auto d = std::find_if(defaults.begin(), defaults.end(), [&](const Default& x) { return s.folder == x.folder; });
      // The folder's rules go in front, so their faults are reported before those of
      // submissions.yaml.
      if (d != defaults.end() && !replaced) {
        Rule r;
        r.permitted = d->permitted;
        r.required = d->required;
        r.origin = "its folder " + s.folder + "/";
        rules.insert(rules.begin(), r);
      }
      // A folder not in the table above is allowed as long as some glob matches the submission.
      if (d == defaults.end() && !matched)
        fault(s.rel, "the folder " + s.folder + "/ has no rules of its own and submissions.yaml gives none");
      // Each submission gets an entry, if only an empty one, which the at() calls in rules_for()
      // and check_rules() count on.
      rules_[s.rel] = std::move(rules);
    }
  }

  // ---- 2. compiling ----
  void compile(Program& p) {
    // The object's address makes a folder name that no other program has, as several are compiled
    // at once.
    const fs::path src = temp_.dir / "src" / std::to_string(reinterpret_cast<std::uintptr_t>(&p));
    fs::create_directories(src);
    std::vector<fs::path> files;
    // The key covers the flags and each file's name and bytes. The zero bytes between them keep
    // different splits apart: a file ab holding c must not hash like a file a holding bc.
    std::string key = kCompile + "\n";
    if (fs::is_directory(p.entry)) {
      std::vector<fs::path> all;
      for (const auto& e : fs::directory_iterator(p.entry))
        if (e.is_regular_file()) all.push_back(e.path());
      // Directory order is unspecified, and the hash must not depend on it.
      std::sort(all.begin(), all.end());
      for (const fs::path& f : all) {
        // All regular files are copied, so that headers are found beside the sources. Headers
        // count for the hash too, but only C++ sources are added to the command line.
        fs::copy_file(f, src / f.filename());
        key += f.filename().string() + '\0' + slurp(f) + '\0';
        if (cpp_file(f)) files.push_back(src / f.filename());
      }
    } else {
      fs::copy_file(p.entry, src / p.entry.filename());
      key += p.entry.filename().string() + '\0' + slurp(p.entry) + '\0';
      files.push_back(src / p.entry.filename());
    }
    const std::string hash = sha256_hex(key);
    // The hash stands for everything that went into the binary, so an existing file of that name
    // can be used without compiling. An empty cache path turns the cache off.
    if (!o_.cache.empty() && fs::exists(o_.cache / hash)) {
      p.binary = o_.cache / hash;
      p.ok = p.cached = true;
      return;
    }
    const fs::path bin = temp_.dir / "bin" / hash;
    fs::create_directories(bin.parent_path());
    std::vector<std::string> argv{"g++", "-O2", "-std=gnu++20"};
    for (const fs::path& f : files) argv.push_back(f.string());
    argv.push_back("-o");
    argv.push_back(bin.string());
    ck::RunOptions ro;
    ro.timeout = std::chrono::seconds(300);
    const ck::RunResult r = ck::run(argv, "", ro);
    if (!r.status.success()) {
      fault(p.rel, "does not compile with " + kCompile + ": " + first_error_line(r.err));
      return;
    }
    p.binary = bin;
    p.ok = true;
    if (!o_.cache.empty()) {
      // Storing in the cache is optional: errors are swallowed here, and the check goes on with
      // the binary in the temporary folder.
      std::error_code ec;
      fs::create_directories(o_.cache, ec);
      // The copy gets a name of its own, from the process and the object, and is then renamed.
      // Another check that shares the cache thus sees the finished binary or none, not half of
      // one.
      const fs::path tmp = o_.cache / (hash + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(&p)));
      fs::copy_file(bin, tmp, fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::rename(tmp, o_.cache / hash, ec);
      if (ec) fs::remove(tmp, ec);
    }
  }

  // Takes pointers into the member containers, so that compile() sets binary and ok on the
  // originals. Each worker handles its own program.
  void compile_all() {
    std::vector<Program*> all;
    for (Program& p : validators_) all.push_back(&p);
    if (output_validator_) all.push_back(&*output_validator_);
    for (Program& p : submissions_) all.push_back(&p);
    Progress bar("compiled", all.size());
    parallel(all.size(), o_.jobs, [&](std::size_t i, int) {
      compile(*all[i]);
      bar.step();
    });
    bar.finish();
    const auto cached = std::count_if(all.begin(), all.end(), [](const Program* p) { return p->cached; });
    const auto ok = std::count_if(all.begin(), all.end(), [](const Program* p) { return p->ok; });
    out_ << fmt::format("compiled with {}: {} of {} programs ({} from the cache)\n", kCompile, ok, all.size(), cached);
  }

  // ---- 3. input validation ----
  std::vector<std::string> args_for(const Program& v, const Case& c) const {
    // The case's group is asked first, then the empty group, which holds data/secret's arguments.
    // Within a group, a list for this validator's name wins over the one for all validators. If g
    // has arguments only for another validator, the search goes on to the fallback.
    for (const std::string& g : {c.group, std::string()}) {
      const auto it = validator_args_.find(g);
      if (it == validator_args_.end()) continue;
      if (const auto a = it->second.find(v.name); a != it->second.end()) return a->second;
      if (const auto a = it->second.find(""); a != it->second.end()) return a->second;
    }
    return {};
  }

  void validate_all() {
    std::vector<const Program*> vs;
    for (const Program& v : validators_)
      if (v.ok) vs.push_back(&v);
    // With no compiled validator there is nothing to run; the reason has been reported as a fault
    // before.
    if (vs.empty()) return;
    std::vector<const Case*> all;
    for (const Case& c : cases_) all.push_back(&c);
    for (const Case& c : invalid_) all.push_back(&c);
    // One slot per pair of case and validator, with a case's validators side by side. With 3
    // validators, slot 7 is case 2 (7 / 3) and validator 1 (7 % 3), counted from 0.
    std::vector<int> codes(all.size() * vs.size(), -1);
    std::vector<std::string> lines(codes.size());
    Progress bar("validated", codes.size());
    parallel(codes.size(), o_.jobs, [&](std::size_t i, int cpu) {
      const Program& v = *vs[i % vs.size()];
      const Case& c = *all[i / vs.size()];
      std::vector<std::string> argv{v.binary.string()};
      for (const std::string& a : args_for(v, c)) argv.push_back(a);
      ck::RunOptions ro;
      ro.timeout = std::chrono::milliseconds(static_cast<long>(validation_time_ * 1000));
      // MiB to bytes; the line above turns seconds into milliseconds.
      ro.memory_limit_bytes = validation_memory_ << 20;
      ro.cpu = cpu;
      const ck::RunResult r = ck::run(argv, slurp(c.in), ro);
      // A run that did not exit by itself gets -1, which is neither 42 nor 43 and is reported
      // below as an odd exit.
      codes[i] = r.status.exited ? r.status.code : -1;
      lines[i] = r.timed_out ? "did not end within " + seconds(validation_time_) : r.status.describe();
      if (const std::string l = last_line(r.err); !l.empty()) lines[i] += ": " + l;
      bar.step();
    });
    bar.finish();
    std::map<const Program*, int> odd;  // validators with exit codes other than 42 and 43
    std::size_t valid = 0, rejected = 0;
    // Done after the parallel part, in one thread, so that faults come in the order of the cases.
    for (std::size_t k = 0; k < all.size(); ++k) {
      const Case& c = *all[k];
      const bool invalid = c.group == "invalid_input";
      bool all_42 = true;
      for (std::size_t j = 0; j < vs.size(); ++j) {
        const std::size_t i = k * vs.size() + j;
        if (codes[i] != 42 && codes[i] != 43) {
          // Only the first odd exit of a validator is described in full; the others are counted
          // and summed up after the loop, so that a broken validator does not give one fault per
          // test.
          if (odd[vs[j]]++ == 0)
            fault(vs[j]->rel, lines[i] + " on " + rel(c.in) + " (a validator exits with 42 or 43)");
          all_42 = false;
          continue;
        }
        if (codes[i] != 42) all_42 = false;
        if (!invalid && codes[i] != 42) fault(rel(c.in), "rejected by " + vs[j]->rel + " (" + lines[i] + ")");
      }
      // One validator that does not accept it is enough for an invalid input, whereas a valid one
      // must get 42 from all of them.
      if (invalid && all_42) fault(rel(c.in), "an invalid input that every input validator accepts (exit 42)");
      (invalid ? rejected : valid) += invalid ? !all_42 : all_42;
    }
    for (const auto& [v, n] : odd)
      if (n > 1) fault(v->rel, fmt::format("exits with a code other than 42 or 43 on {} test files in all", n));
    out_ << fmt::format("validated: {} of {} tests valid (42), {} of {} invalid inputs rejected\n", valid, cases_.size(),
                        rejected, invalid_.size());
  }

  // ---- 4. judging ----
  void judge_all() {
    std::vector<const Program*> subs;
    for (const Program& s : submissions_)
      if (s.ok) subs.push_back(&s);
    // Returning here leaves judged_ empty, which the steps that follow take as nothing to check.
    // An interactive problem also needs its compiled output validator to run at all.
    if (subs.empty() || cases_.empty()) return;
    if (interactive_ && (!output_validator_ || !output_validator_->ok)) return;
    // Without a time limit in the package the runs are made under 10 s, and code() later applies
    // the inferred limit to the measured times.
    run_limit_ = time_limit_ ? *time_limit_ : 10.0;
    // Sized before the workers start, so that each run writes to its own element and no lock is
    // needed.
    results_.assign(subs.size(), std::vector<CaseResult>(cases_.size()));
    judged_ = subs;
    Progress bar("runs", subs.size() * cases_.size());
    parallel(subs.size() * cases_.size(), o_.jobs, [&](std::size_t i, int cpu) {
      // Run i is submission i / cases and case i % cases: with 20 cases, run 45 is submission 2 on
      // case 5.
      const Program& s = *subs[i / cases_.size()];
      const Case& c = cases_[i % cases_.size()];
      RunLimits lim;
      // With a limit of 2 s and a tle_ of 1.5, the wall-clock cut below comes to 3 x 2 x 1.5 + 2 =
      // 11 s.
      lim.time_limit = run_limit_;
      // The verdict is by CPU time; the wall-clock cut only ends runs that are surely too slow,
      // with room for a loaded machine.
      lim.kill_after = 3 * run_limit_ * tle_ + 2;
      lim.memory_mib = memory_mib_;
      lim.output_bytes = static_cast<std::size_t>(output_mib_) << 20;
      lim.cpu = cpu;
      // One folder per run, since runs go on side by side. The repeats further down use the same
      // folder again.
      const fs::path feedback = temp_.dir / "feedback" / std::to_string(i);
      fs::create_directories(feedback);
      // Stays empty when the package has no output validator that compiled.
      std::vector<std::string> ov;
      if (output_validator_ && output_validator_->ok) ov.push_back(output_validator_->binary.string());
      CaseResult r = interactive_ ? run_interactive({s.binary.string()}, ov, c.in, c.ans, feedback, lim).result
                                  : run_batch({s.binary.string()}, c.in, c.ans, ov, feedback, lim);
      // The slowest accepted runs bound the time limit: a run near it is timed again, and the
      // median of five stands, so that one run slowed by the machine's load does not decide.
      if (r.outcome == Outcome::accepted && r.cpu_seconds * ac_ > 0.5 * run_limit_) {
        // With a run limit of 10 s and an ac_ of 2, this is reached by accepted runs above 2.5 s
        // of CPU time.
        std::vector<double> times{r.cpu_seconds};
        for (int k = 0; k < 4; ++k) {
          const CaseResult again = interactive_ ? run_interactive({s.binary.string()}, ov, c.in, c.ans, feedback, lim).result
                                                : run_batch({s.binary.string()}, c.in, c.ans, ov, feedback, lim);
          // A repeat with another outcome is dropped, so there may be fewer than five times; with
          // an even number, the index below takes the upper of the two middle ones.
          if (again.outcome == r.outcome) times.push_back(again.cpu_seconds);
        }
        std::sort(times.begin(), times.end());
        r.cpu_seconds = times[times.size() / 2];
      }
      results_[i / cases_.size()][i % cases_.size()] = std::move(r);
      bar.step();
    });
    bar.finish();
  }

  // The verdict letters under the time limit `tl` (runs were made under run_limit_ >= tl).
  std::string code(const CaseResult& r, double tl) const {
    // A slow run is too slow whatever else it did: a wrong answer after 2.4 s under a limit of 2 s
    // is TLE. Judge errors keep their own code, so that a fault in the judging is not hidden as a
    // slow submission.
    if (r.outcome != Outcome::judge_error && r.outcome != Outcome::time_limit_exceeded && r.cpu_seconds > tl) return "TLE";
    return outcome_code(r.outcome);
  }

  // Gives the rules that apply to one case, for bounds(): those without a test glob and those
  // whose glob matches the case's name.
  std::vector<const Rule*> rules_for(const Program& s, const Case& c) const {
    std::vector<const Rule*> out;
    for (const Rule& r : rules_.at(s.rel))
      if (r.test_glob.empty() || glob_matches(r.test_glob, c.name)) out.push_back(&r);
    return out;
  }

  void check_rules() {
    if (judged_.empty()) return;
    // The same limit is used for the whole table and for the matrix later, so that a run has one
    // verdict throughout.
    const double tl = effective_limit();
    out_ << fmt::format("judged: {} submissions on {} tests, time limit {} (CPU), memory {} MiB\n", judged_.size(),
                        cases_.size(), seconds(tl), memory_mib_);
    std::size_t width = 0;
    for (const Program* s : judged_) width = std::max(width, s->rel.size());
    for (std::size_t k = 0; k < judged_.size(); ++k) {
      const Program& s = *judged_[k];
      std::map<std::string, int> counts;
      double slowest = 0;
      // Comparing the number of faults before and after decides between ok and FAILED for this
      // submission's line.
      const std::size_t before = faults_.size();
      for (std::size_t i = 0; i < cases_.size(); ++i) {
        const CaseResult& r = results_[k][i];
        counts[code(r, tl)]++;
        slowest = std::max(slowest, r.cpu_seconds);
        if (r.outcome == Outcome::judge_error) fault(s.rel, "judge error on " + cases_[i].name + ": " + r.detail);
      }
      for (const Rule& rule : rules_.at(s.rel)) {
        std::vector<std::size_t> in;
        for (std::size_t i = 0; i < cases_.size(); ++i)
          if (rule.test_glob.empty() || glob_matches(rule.test_glob, cases_[i].name)) in.push_back(i);
        // Completes a message with the test glob, or adds nothing when the rule is for all cases.
        const std::string scope = rule.test_glob.empty() ? "" : " on " + rule.test_glob;
        if (rule.permitted) {
          // Counts the violations but keeps only the first case, so a rule gives one fault with a
          // total. Judge errors are passed over here, having been reported above on their own.
          std::size_t bad = 0, first = 0;
          for (std::size_t i : in)
            if (!rule.permitted->contains(code(results_[k][i], tl)) && code(results_[k][i], tl) != "JE" && bad++ == 0) first = i;
          if (bad > 0) {
            const CaseResult& r = results_[k][first];
            fault(s.rel, fmt::format("{} on {}{}: {} permits only {}{}", code(r, tl), cases_[first].name,
                                     r.detail.empty() ? "" : " (" + r.detail + ")", rule.origin + scope,
                                     list(*rule.permitted), bad > 1 ? fmt::format(" ({} tests in all)", bad) : ""));
          }
        }
        // One matching verdict among the cases in scope is enough. A rule whose glob matches no
        // case is not held against the submission.
        if (rule.required && !in.empty() &&
            std::none_of(in.begin(), in.end(), [&](std::size_t i) { return rule.required->contains(code(results_[k][i], tl)); })) {
          std::map<std::string, int> got;
          for (std::size_t i : in) got[code(results_[k][i], tl)]++;
          std::string seen;
          for (const auto& [v, n] : got) seen += (seen.empty() ? "" : ", ") + fmt::format("{} {}", v, n);
          fault(s.rel, fmt::format("no test{} is {} as {} requires (got {})", scope, list(*rule.required), rule.origin, seen));
        }
      }
      std::string tally;
      // The fixed list gives each line the same order of verdicts; those that did not occur are
      // left out.
      for (const char* v : {"AC", "WA", "TLE", "RTE", "JE"})
        if (counts.contains(v)) tally += fmt::format("{} {:<4}", v, counts[v]);
      out_ << fmt::format("  {:<{}}  {:<28} slowest {}  {}\n", s.rel, width, tally, seconds(slowest),
                          faults_.size() == before ? "ok" : "FAILED");
    }
  }

  // ---- 5. the time limit ----
  struct Bounds {
    double ac = 0;                  // slowest run of a lower-bound case
    std::string ac_from;
    bool any_lower = false;
    std::optional<double> tle;      // the fastest too-slow submission's slowest upper-bound case
    std::string tle_from;
  };
  // Finds the times that limit the time limit from both sides, from the measured CPU times alone
  // and not from verdicts under some limit, so effective_limit() can be built on it.
  Bounds bounds() const {
    Bounds b;
    for (std::size_t k = 0; k < judged_.size(); ++k) {
      const Program& s = *judged_[k];
      // Negative means that no case of this submission bounds the limit from above.
      double slowest_upper = -1;
      for (std::size_t i = 0; i < cases_.size(); ++i) {
        bool lower = false, upper = false, off = false;
        for (const Rule* r : rules_for(s, cases_[i])) {
          // One matching rule that says false takes the case out, whatever the other rules say.
          if (r->use == "false") off = true;
          // Without an explicit use, a rule that does not permit TLE bounds from below, and one
          // that requires exactly TLE bounds from above. So accepted/ and wrong_answer/ give lower
          // bounds, time_limit_exceeded/ upper ones, and brute_force/, which may also end in RTE,
          // neither.
          if (r->use == "lower" || (r->use.empty() && r->permitted && !r->permitted->contains("TLE"))) lower = true;
          if (r->use == "upper" || (r->use.empty() && r->required && *r->required == std::set<std::string>{"TLE"})) upper = true;
        }
        if (off) continue;
        const CaseResult& c = results_[k][i];
        if (lower) {
          b.any_lower = true;
          // A run that hit the limit or failed in judging has no time that could be a bound,
          // though the case still counts for any_lower.
          if (c.outcome != Outcome::time_limit_exceeded && c.outcome != Outcome::judge_error && c.cpu_seconds > b.ac) {
            b.ac = c.cpu_seconds;
            b.ac_from = s.rel + " on " + cases_[i].name;
          }
        }
        if (upper) slowest_upper = std::max(slowest_upper, c.cpu_seconds);
      }
      // A submission is too slow if one test shows it, so its slowest case counts; among
      // submissions the fastest is the strictest. If one takes 3 s and 8 s and another 5 s, the
      // bound is 5 s.
      if (slowest_upper >= 0 && (!b.tle || slowest_upper < *b.tle)) {
        b.tle = slowest_upper;
        b.tle_from = s.rel;
      }
    }
    return b;
  }

  double inferred_limit(const Bounds& b) const {
    // Rounds the slowest time times ac_ up to a multiple of the resolution, and to one step at
    // least: 1.3 s x 2 = 2.6 s gives 3 s at a resolution of 1. The small subtraction keeps a
    // product that is a multiple but for rounding noise from going up a further step.
    const double need = b.ac * ac_;
    const double steps = std::max(1.0, std::ceil(need / resolution_ - 1e-9));
    return steps * resolution_;
  }

  // The package's limit if it has one, otherwise the inferred one. The cap at run_limit_ is needed
  // because the runs were cut there, and code() cannot tell what a run would have done under a
  // longer limit.
  double effective_limit() const {
    if (time_limit_) return *time_limit_;
    return std::min(run_limit_, inferred_limit(bounds()));
  }

  void check_time_limit() {
    if (judged_.empty()) return;
    const Bounds b = bounds();
    // Without a lower bound there is nothing to infer a limit from, so the comparisons below are
    // left out.
    if (!b.any_lower) {
      fault("submissions", "no submission bounds the time limit from below (an accepted one is needed)");
      return;
    }
    const double lower = b.ac * ac_;
    const double inferred = inferred_limit(b);
    std::string line = fmt::format("time limit: lower bound {} ({} x {}, {})", seconds(lower), seconds(b.ac),
                                   fmt::format("{}", ac_), b.ac_from);
    if (b.tle)
      line += fmt::format(", upper bound {} ({} / {}, {})", seconds(*b.tle / tle_), seconds(*b.tle), tle_, b.tle_from);
    line += fmt::format("; inferred {}", seconds(inferred));
    if (time_limit_) line += fmt::format(", package {}", seconds(*time_limit_));
    out_ << line << "\n";
    // A too-slow submission must take at least tle_ times the limit: 9 s with a factor of 1.5
    // allows a limit of up to 6 s. The inferred limit is the smallest multiple that satisfies the
    // lower bound, so if it is too high, every other one is as well.
    if (b.tle && inferred > *b.tle / tle_ + 1e-9)
      fault("problem.yaml", fmt::format("no time limit fits: {} from below, {} from above", seconds(lower), seconds(*b.tle / tle_)));
    if (time_limit_) {
      // Compared with a tolerance, since decimal fractions are not exact in binary: 0.3 / 0.1
      // comes out slightly below 3.
      const double steps = *time_limit_ / resolution_;
      if (std::abs(steps - std::round(steps)) > 1e-6)
        fault("problem.yaml", fmt::format("time_limit {} is not a multiple of time_resolution {}", *time_limit_, resolution_));
      if (*time_limit_ + 1e-9 < lower)
        fault("problem.yaml", fmt::format("time_limit {} is below the lower bound {} ({})", seconds(*time_limit_),
                                          seconds(lower), b.ac_from));
      if (b.tle && *time_limit_ > *b.tle / tle_ + 1e-9)
        fault("problem.yaml", fmt::format("time_limit {} is above the upper bound {} ({} needs {})", seconds(*time_limit_),
                                          seconds(*b.tle / tle_), b.tle_from, seconds(*b.tle)));
    }
  }

  // ---- 6. the matrix ----
  void compare_matrix() {
    // Compares the verdicts found here with those of a JSON file from jury matrix, pairing them by
    // program name and test name.
    nlohmann::json m;
    const std::string file = o_.matrix->string();
    try {
      std::ifstream in(*o_.matrix);
      if (!in) throw std::runtime_error("cannot read it");
      m = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
      std::lock_guard lock(mutex_);
      faults_.push_back(file + ": not the JSON of jury matrix: " + std::string(e.what()).substr(0, 200));
      err_ << faults_.back() << '\n';
      return;
    }
    // Adds the fault directly rather than through fault(), which would put the package's path in
    // front of a file that lies elsewhere. No workers run at this point.
    auto matrix_fault = [&](const std::string& what) {
      faults_.push_back(file + ": " + what);
      err_ << faults_.back() << '\n';
    };
    // Will point into m, which therefore has to stay alive and unchanged until the end of the
    // method.
    const nlohmann::json* problem = nullptr;
    std::string names;
    if (!m.is_object() || !m.contains("problems") || !m["problems"].is_array()) {
      matrix_fault("no \"problems\" list: not the JSON of jury matrix");
      return;
    }
    const nlohmann::json& problems = m["problems"];
    for (const auto& p : problems) {
      std::string id = p.value("problem", "");
      names += (names.empty() ? "" : ", ") + id;
      std::string bare = id;
      // Package names hold no underscores, but the matrix's names may: two_sums is found for the
      // package twosums. A name given in the options must match exactly instead.
      std::erase(bare, '_');
      if (o_.matrix_problem.empty() ? (id == name_ || bare == name_) : id == o_.matrix_problem) problem = &p;
    }
    // A matrix with a single problem is taken whatever its name, unless the options ask for a
    // particular one.
    if (!problem && o_.matrix_problem.empty() && problems.size() == 1) problem = &problems[0];
    if (!problem) {
      matrix_fault("no problem matches the package " + name_ + " (it has: " + names + ")");
      return;
    }
    const double tl = effective_limit();
    std::map<std::pair<std::string, std::string>, std::string> theirs;
    std::set<std::string> programs, tests;
    for (const auto& r : (*problem).value("results", nlohmann::json::array())) {
      std::string v = r.value("verdict", "");
      // The verdicts here have no code of their own for memory, only AC, WA, TLE, RTE and JE, so
      // the matrix's is folded into the run-time error before comparing.
      if (v == "memory_limit_exceeded") v = "run_time_error";
      theirs[{r.value("program", ""), r.value("test", "")}] = v;
      programs.insert(r.value("program", ""));
      tests.insert(r.value("test", ""));
    }
    std::set<std::string> ours_tests;
    for (const Case& c : cases_) ours_tests.insert(c.name);
    std::size_t equal = 0, differ = 0, compared_tests = 0;
    // Adds 0 or 1 for each case, counting the tests that both sides have.
    for (const Case& c : cases_) compared_tests += tests.contains(c.name);
    for (std::size_t k = 0; k < judged_.size(); ++k) {
      const Program& s = *judged_[k];
      if (!programs.contains(s.name)) {
        matrix_fault(s.name + " (" + s.rel + ") is not in the matrix");
        continue;
      }
      for (std::size_t i = 0; i < cases_.size(); ++i) {
        const auto it = theirs.find({s.name, cases_[i].name});
        // Pairs the matrix does not have are not compared; tests missing as a whole are counted in
        // the summary line.
        if (it == theirs.end()) continue;
        // The stored outcome belongs to the run limit, so the effective limit is applied again
        // first; a run over it becomes time_limit_exceeded, and the others keep the name of their
        // outcome.
        const std::string ours = outcome_name(code(results_[k][i], tl) == "TLE" ? Outcome::time_limit_exceeded : results_[k][i].outcome);
        if (ours == it->second) {
          ++equal;
        } else {
          ++differ;
          matrix_fault(fmt::format("{} on {}: the package gives {}{}, the matrix {}", s.name, cases_[i].name, ours,
                                   results_[k][i].detail.empty() ? "" : " (" + results_[k][i].detail + ")", it->second));
        }
      }
    }
    // submissions_ is searched as well as judged_, so a submission that did not compile is not
    // also reported as missing from the package.
    for (const std::string& p : programs)
      if (std::none_of(judged_.begin(), judged_.end(), [&](const Program* s) { return s->name == p; }) &&
          std::none_of(submissions_.begin(), submissions_.end(), [&](const Program& s) { return s.name == p; }))
        matrix_fault(p + " is in the matrix but not in the package");
    // Tests on one side only are mentioned in the summary and are no fault by themselves. Having
    // no test in common is one, as nothing was compared then.
    std::size_t only_matrix = 0;
    for (const std::string& t : tests) only_matrix += !ours_tests.contains(t);
    std::string line = fmt::format("matrix {}: {} verdicts equal, {} differ ({} programs x {} tests in both)", file,
                                   equal, differ, judged_.size(), compared_tests);
    if (only_matrix > 0) line += fmt::format("; {} matrix tests are not in the package", only_matrix);
    if (compared_tests < cases_.size()) line += fmt::format("; {} package tests are not in the matrix", cases_.size() - compared_tests);
    out_ << line << "\n";
    if (compared_tests == 0) matrix_fault("no test of the package is in the matrix");
  }

  // The options and both streams are held by reference and must outlive the object.
  const CheckOptions& o_;
  std::ostream& out_;
  std::ostream& err_;
  // Lives as long as the object, since root_ for a .zip and the paths of freshly built binaries
  // point into it.
  Temp temp_;
  std::mutex mutex_;
  std::vector<std::string> faults_, notes_;
  fs::path root_;
  std::string shown_root_, name_;
  std::set<std::string> name_languages_, types_;
  bool interactive_ = false;
  // Defaults for keys that limits does not give; times are in seconds.
  double ac_ = 2.0, tle_ = 1.5, resolution_ = 1.0, validation_time_ = 60;
  // No value means that the limit is inferred from the runs.
  std::optional<double> time_limit_;
  // All three are in MiB and are shifted to bytes where a run needs that.
  long memory_mib_ = 2048, output_mib_ = 8, validation_memory_ = 2048;
  std::vector<Case> cases_, invalid_;
  std::map<std::string, std::map<std::string, std::vector<std::string>>> validator_args_;  // group -> validator -> args
  std::vector<Program> validators_, submissions_;
  std::optional<Program> output_validator_;
  // By Program::rel, the path within the package, which no two submissions share.
  std::map<std::string, std::vector<Rule>> rules_;
  // The submissions that were run; row k of results_ belongs to entry k here, and column i to
  // cases_[i].
  std::vector<const Program*> judged_;
  std::vector<std::vector<CaseResult>> results_;
  double run_limit_ = 10;
};

}  // namespace

// True if an expansion of the glob matches the path or one of its parent folders, so that secret/g
// covers all the cases in that group.
bool glob_matches(const std::string& glob, const std::string& path) {
  for (const std::string& g : expand_braces(glob)) {
    // The path and each of its parents.
    std::size_t end = path.size();
    for (;;) {
      if (match_simple(g, std::string_view(path).substr(0, end))) return true;
      // The search starts before end, so that the slash found last time is not found again.
      // secret/g/01-a is tried at lengths 13, 8 and 6: the whole path, secret/g and secret.
      const std::size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
      if (slash == std::string::npos) break;
      end = slash;
    }
  }
  return false;
}

// Returns 0 when the package passed and 1 when it has faults. An exception, such as the one thrown
// when no temporary folder can be made, goes on to the caller.
int check_package(const CheckOptions& options, std::ostream& out, std::ostream& err) {
  Checker c(options, out, err);
  return c.run();
}

}  // namespace jury
