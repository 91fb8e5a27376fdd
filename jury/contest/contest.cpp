// Reading contest.yaml and the problems it lists; every check before any work.
#include "contest/contest.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "contest/colours.h"

namespace fs = std::filesystem;

namespace jury {

// Compares the labels run by run, a run being digits or letters, and decides at the first pair
// that differs. For A2 and A10 the runs A and A tie, then 2 is shorter than 10, so A2 comes first.
bool label_before(const std::string& a, const std::string& b) {
  // Digits compare as numbers, and a shorter run of letters comes first (Z before AA).
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0, db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
    std::size_t ei = i, ej = j;
    while (ei < a.size() && (std::isdigit(static_cast<unsigned char>(a[ei])) != 0) == da) ++ei;
    while (ej < b.size() && (std::isdigit(static_cast<unsigned char>(b[ej])) != 0) == db) ++ej;
    std::string x = a.substr(i, ei - i), y = b.substr(j, ej - j);
    // Where one label has a digit and the other a letter, the digit goes first: A1 before AB.
    if (da != db) return da;
    if (da) {
      // Leading zeros go, so that length tells the size of a number, but one digit stays: for 00
      // the search finds nothing, the minimum is 1, and 0 is left.
      x.erase(0, std::min(x.find_first_not_of('0'), x.size() - 1));
      y.erase(0, std::min(y.find_first_not_of('0'), y.size() - 1));
    }
    // Without leading zeros the longer digit run is the larger number, so no conversion is needed
    // that a long run could overflow.
    if (x.size() != y.size()) return x.size() < y.size();
    if (x != y) return x < y;
    i = ei;
    j = ej;
  }
  // At least one label is used up here, and the one with less left goes first (A before A1). Two
  // that tie to the end, such as A1 and A01, give false both ways, as a sort's comparison must.
  return a.size() - i < b.size() - j;
}

namespace {

bool is_label(const std::string& s) {
  return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Serves both for a whole short_name and, one character at a time, as the filter of
// default_short_name.
bool is_short_name(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// H:MM:SS
bool is_duration(const std::string& s) {
  // The hours may have any number of digits, the rest is fixed at six characters: in 5:00:00 the
  // first colon is at 1, the size is 1 + 6 = 7 and the second colon is at 4. This test also keeps
  // the ranges and indexes below inside the string.
  const auto colon = s.find(':');
  if (colon == std::string::npos || colon == 0 || s.size() != colon + 6 || s[colon + 3] != ':') return false;
  const auto digits = [&](std::size_t from, std::size_t n) {
    return std::all_of(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(from + n),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
  };
  return digits(0, colon) && digits(colon + 1, 2) && digits(colon + 4, 2) && s[colon + 1] < '6' && s[colon + 4] < '6';
}

// Reads one contest folder and throws a DefinitionError at the first fault, so a Contest that
// comes back has passed the checks here. read() settles the top-level keys, then read_problems()
// loads and compares the definitions.
class ContestReader {
 public:
  explicit ContestReader(const fs::path& folder)
      : dir_(folder), file_(folder / "contest.yaml"), shown_(shown_path(file_)) {}

  Contest read() {
    YAML::Node root;
    try {
      root = YAML::LoadFile(file_.string());
    } catch (const YAML::BadFile&) {
      throw DefinitionError(shown_ + ": cannot read the file (a contest folder holds contest.yaml)");
    } catch (const YAML::Exception& e) {
      // yaml-cpp counts lines from 0. The lower bound of 1 covers an error that carries no
      // position.
      throw DefinitionError(shown_ + ":" + std::to_string(std::max(e.mark.line + 1, 1)) + ": " + e.msg);
    }
    if (!root.IsMap()) fail(root, "(top)", "the file is not a map of keys");
    known(root, "", {"name", "short_name", "duration", "scoreboard_freeze", "penalty_time", "start_time", "languages",
                     "problems"});
    Contest c;
    c.file = file_;
    c.name = text(root, "name");
    c.short_name = root["short_name"] ? text(root, "short_name") : default_short_name();
    // The default name is built from allowed characters, so only a name given in the file can fail
    // here.
    if (!is_short_name(c.short_name)) fail(root["short_name"], "short_name", "'" + c.short_name + "' is not [a-z0-9_-]+");
    // A field is overwritten only if its key is there; otherwise the default set in Contest
    // stands.
    for (const auto& [key, field] : {std::pair{"duration", &c.duration}, std::pair{"scoreboard_freeze", &c.scoreboard_freeze}})
      if (root[key]) {
        *field = text(root, key);
        if (!is_duration(*field)) fail(root[key], key, "'" + *field + "' is not H:MM:SS");
      }
    if (root["start_time"]) c.start_time = text(root, "start_time");
    if (const YAML::Node p = root["penalty_time"]) {
      const std::string s = text(root, "penalty_time");
      // Four digits at most, so the value is 0 to 9999 and std::stoi cannot overflow; a sign is
      // refused too.
      if (s.empty() || s.size() > 4 || !std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; }))
        fail(p, "penalty_time", "'" + s + "' is not a whole number of minutes");
      c.penalty_time = std::stoi(s);
    }
    if (const YAML::Node l = root["languages"]) {
      if (!l.IsSequence() || l.size() == 0) fail(l, "languages", "is not a list of language codes");
      // A given list replaces the default rather than adding to it: [de] means German alone.
      c.languages.clear();
      for (std::size_t i = 0; i < l.size(); ++i) {
        const std::string lang = scalar(l[i], "languages");
        if (std::find(c.languages.begin(), c.languages.end(), lang) != c.languages.end())
          fail(l[i], "languages", "'" + lang + "' is given twice");
        c.languages.push_back(lang);
      }
    }
    // Comes after the languages, because each problem's statements are compared with them.
    read_problems(root, c);
    return c;
  }

 private:
  [[noreturn]] void fail(const YAML::Node& at, const std::string& key, const std::string& why) const {
    const int line = at.IsDefined() && at.Mark().line >= 0 ? at.Mark().line + 1 : 1;
    throw DefinitionError(shown_ + ":" + std::to_string(line) + ": " + key + ": " + why);
  }
  // Goes through the pairs themselves, since a lookup by key would show one value and hide that
  // the key is given twice. `path` is the prefix for messages, as in problems[1].label.
  void known(const YAML::Node& map, const std::string& path, std::initializer_list<std::string_view> keys) {
    std::set<std::string> seen;
    for (const auto& kv : map) {
      if (!kv.first.IsScalar()) fail(kv.first, path.empty() ? "(top)" : path, "a key that is not a single value");
      const std::string k = kv.first.Scalar(), full = path.empty() ? k : path + "." + k;
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) fail(kv.first, full, "unknown key");
      if (!seen.insert(k).second) fail(kv.first, full, "given twice");
    }
  }
  // A key with nothing after it is a null node, not a scalar, so it is refused here like a list, a
  // map or an empty string.
  std::string scalar(const YAML::Node& n, const std::string& key) {
    if (!n.IsScalar() || n.Scalar().empty()) fail(n, key, "is not a single value");
    return n.Scalar();
  }
  // A missing key has no line of its own, so the fault points at the map that lacks it.
  std::string text(const YAML::Node& map, const std::string& key) {
    if (!map[key]) fail(map, key, "missing");
    return scalar(map[key], key);
  }
  std::string default_short_name() const {
    std::string s;
    // Lower-cases the folder's name and drops what a short name cannot hold: "My Contest 1" gives
    // mycontest1.
    for (const char ch : fs::absolute(dir_).lexically_normal().filename().string()) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (is_short_name(std::string(1, c))) s += c;
    }
    return s.empty() ? "contest" : s;
  }

  // Checks the entries in the list's order, then compares the definitions with one another, then
  // sorts. The sort must stay last, since default labels and the problems[N] of the messages go by
  // place in the list.
  void read_problems(const YAML::Node& root, Contest& c) {
    const YAML::Node list = root["problems"];
    if (!list) fail(root, "problems", "missing");
    if (!list.IsSequence() || list.size() == 0) fail(list, "problems", "is not a list of problems");
    std::map<std::string, std::string> listed, labelled;  // folder -> its key; label -> its key and folder
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string key = "problems[" + std::to_string(i + 1) + "]";
      const YAML::Node n = list[i];
      ContestProblem p;
      if (n.IsScalar()) {
        p.folder = n.Scalar();
      } else {
        if (!n.IsMap()) fail(n, key, "is neither a problem folder nor a map with problem, label and colour");
        known(n, key, {"problem", "label", "colour", "color"});
        p.folder = text(n, "problem");
        if (n["label"]) p.label = text(n, "label");
        if (n["colour"] && n["color"]) fail(n["color"], key + ".color", "colour is given already");
        // Keeps the spelling the file uses, so that a message names the key as written.
        const char* ckey = n["colour"] ? "colour" : "color";
        if (n[ckey]) {
          p.colour = text(n, ckey);
          const auto rgb = colour_rgb(p.colour);
          if (!rgb) fail(n[ckey], key + "." + ckey, "'" + p.colour + "' is not a colour (a CSS colour name, #rgb or #rrggbb)");
          p.rgb = *rgb;
        }
      }
      // The node that faults of the folder point at; an entry given as a bare name is itself that
      // node.
      const YAML::Node at = n.IsMap() ? n["problem"] : n;
      // The name is joined to the contest's folder, so it must be a single step down: a slash or
      // .. could lead outside it.
      if (p.folder.find('/') != std::string::npos || p.folder == "." || p.folder == "..")
        fail(at, key + ".problem", "'" + p.folder + "' is not the name of a folder beside contest.yaml");
      if (const auto it = listed.find(p.folder); it != listed.end())
        fail(at, key + ".problem", "'" + p.folder + "' is listed twice (" + it->second + ")");
      listed[p.folder] = key;
      // The letter goes by place, not by how many labels are missing: an unlabelled second entry
      // gets B even if the first is labelled C. If another entry has B already, the test for a
      // repeated label below refuses it.
      if (p.label.empty()) {
        if (i >= 26) fail(n, key + ".label", "missing: the letters A to Z go to the first 26 problems only");
        p.label = std::string(1, static_cast<char>('A' + i));
      }
      const YAML::Node lat = n.IsMap() && n["label"] ? n["label"] : n;
      if (!is_label(p.label)) fail(lat, key + ".label", "'" + p.label + "' is not a label (1 to 10 letters and digits)");
      if (const auto it = labelled.find(p.label); it != labelled.end())
        fail(lat, key + ".label", "'" + p.label + "' is given twice (" + it->second + ")");
      labelled[p.label] = key + ", " + p.folder;
      const fs::path yaml = dir_ / p.folder / "problem.yaml";
      if (!fs::is_regular_file(yaml)) fail(at, key + ".problem", "no problem folder '" + p.folder + "' (no " + yaml.string() + ")");
      p.def = load_definition(yaml);
      for (const auto& lang : c.languages)
        if (!p.def.statements.count(lang))
          fail(root["languages"] ? root["languages"] : at, "languages",
               p.folder + " has no statement in '" + lang + "' (the problem set is made in each language listed)");
      c.problems.push_back(std::move(p));
    }
    // Needs all the definitions loaded, as it compares them across problems.
    std::vector<Definition> defs;
    for (const auto& p : c.problems) defs.push_back(p.def);
    require_distinct(defs);
    // Stable, so labels that compare equal, such as A1 and A01, keep the list's order.
    std::stable_sort(c.problems.begin(), c.problems.end(),
                     [](const ContestProblem& a, const ContestProblem& b) { return label_before(a.label, b.label); });
    // A problem folder beside it that the list leaves out: said, not an error (a spare problem).
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives an empty iteration instead of an
    // exception.
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(dir_, ec))
      if (e.is_directory() && !e.path().filename().string().starts_with(".") && fs::exists(e.path() / "problem.yaml") &&
          !listed.count(e.path().filename().string()))
        beside.push_back(e.path().filename().string());
    // A directory is listed in no particular order; sorting keeps the warnings the same from run
    // to run.
    std::sort(beside.begin(), beside.end());
    for (const auto& f : beside) c.warnings.push_back(f + " is a problem folder beside " + shown_ + " that the contest does not list");
  }

  // shown_ is made from file_ in the constructor, and members are initialised in the order
  // declared here, so it must stay after it.
  fs::path dir_, file_;
  std::string shown_;
};

}  // namespace

Contest load_contest(const fs::path& folder) { return ContestReader(folder).read(); }

// Turns a DefinitionError into a warning, so the caller can go on without a contest; other
// exceptions pass through. `warning` is left as it was when the file is absent or reads well.
std::optional<Contest> repository_contest(const fs::path& source, std::string& warning) {
  if (!fs::exists(source / "contest.yaml")) return std::nullopt;
  try {
    return load_contest(source);
  } catch (const DefinitionError& e) {
    warning = std::string(e.what()) + " (the page shows no contest)";
    return std::nullopt;
  }
}

}  // namespace jury
