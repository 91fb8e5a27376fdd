// The test data read by the package's own format (package_format.h): the groups (a tree of any
// depth in legacy and the draft; secret/ folders holding a test_group.yaml in 2025-09, where
// other folders only hold cases of the group around them), each group's configuration
// (testdata.yaml or test_group.yaml, {{constants}} substituted, the flags strings or argument
// lists of its format, scoring keys) inherited key by key, and every test case with its own
// arguments (<case>.yaml, the draft's .args), files (.files), hint and description (legacy
// .hint and .desc), so that no case of any folder is left out. Linear in the files of data/.
#include <algorithm>
#include <cmath>
#include <regex>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "base/files.h"
#include "package/package_format.h"

namespace jury::package {
namespace fs = std::filesystem;

namespace {

// Masks of formats that can be joined with `|`, so one table row can name several. L covers both
// legacy formats and LS legacy alone: `on_reject`, marked LS, is accepted in legacy but a fault in
// legacy-icpc.
constexpr unsigned L = kLegacy | kLegacyIcpc, LS = kLegacy, D = kDraft, N = k2025;

// The keys of a group's configuration, with the formats that accept them and the text that points
// to the counterpart elsewhere. A key listed here with no branch in read_config, such as
// `full_feedback`, is accepted but changes nothing in Args or Scoring, so a new key needs both a
// row and a branch.
constexpr FormatKey kGroupKeys[] = {
    {"args", D | N},
    {"input_validator_args", D | N, "input_validator_flags"},
    {"output_validator_args", D | N, "output_validator_flags"},
    {"input_validator_flags", L | D, "input_validator_args"},
    {"output_validator_flags", L | D, "output_validator_args"},
    {"input_visualizer_args", D | N},
    {"output_visualizer_args", D | N},
    {"static_validator_args", D | N},
    {"full_feedback", D | N},
    {"max_score", D | N},
    {"score_aggregation", D | N},
    {"require_pass", D | N},
    {"require-pass", D, "require_pass"},
    {"static_validation_score", D | N},
    {"grading", LS | D, "max_score and score_aggregation"},
    {"scoring", D, "max_score and score_aggregation"},
    {"on_reject", LS, "score_aggregation"},
    {"accept_score", LS, "max_score"},
    {"reject_score", LS},
    {"range", LS, "max_score"},
    {"grader_flags", LS, "score_aggregation"},
    {"ignore_sample", LS, "samples never count"},
};

// The keys of <case>.yaml. No row carries a legacy mask because case_files returns before it reads
// that file in a legacy format.
constexpr FormatKey kCaseKeys[] = {
    {"args", D | N},
    {"input_validator_args", D | N},
    {"output_validator_args", D | N},
    {"input_visualizer_args", D | N},
    {"output_visualizer_args", D | N},
    {"static_validator_args", D | N},
    {"full_feedback", D | N},
    {"hint", D | N, "a .hint file"},
    {"description", D | N, "a .desc file"},
};

bool legacy(Format f) { return f == Format::legacy || f == Format::legacy_icpc; }
// Hidden names and names that start with a hyphen are passed over, both as folders in walk and as
// .in files in add_cases: `-old.in` is no test case and draws no fault.
bool skipped_name(const std::string& n) { return n.starts_with('.') || n.starts_with('-'); }

// Fills the package's groups, cases, invalid inputs and output examples. Configuration travels
// down the recursion by value, so one folder's settings cannot reach its siblings; what has to
// outlive a single folder is kept in the fields: the current parent group, and the folders that
// only mixed_secret can judge once the whole tree is known.
class DataReader {
 public:
  // Keeps references only: the package and the fault list must outlive the reader, and root,
  // format, constants and interactive must be set before run.
  DataReader(Package& p, Faults& f) : p_(p), f_(f) {}

  // The order matters: the configuration of data/ comes first because sample/ and secret/ inherit
  // it, and the checks on the whole of secret/ come last because they need every group and case.
  void run() {
    const fs::path data = p_.root / "data";
    if (!fs::is_directory(data)) return;
    Args args;
    Scoring scoring;
    // Both files are read when both exist, into the same Args and Scoring, so a key in
    // test_group.yaml wins over the same key in testdata.yaml.
    for (const char* name : {"testdata.yaml", "test_group.yaml"})
      if (fs::is_regular_file(data / name)) {
        if (p_.format == Format::v2025_09)
          f_.add("data/" + std::string(name), "a configuration of all the data: 2025-09 has them in sample/, secret/ and the groups");
        read_config(data / name, args, scoring);
      }
    if (fs::is_directory(data / "sample")) walk(data / "sample", "sample", "sample", args, scoring, 0);
    if (fs::is_directory(data / "secret")) walk(data / "secret", "secret", "secret", args, scoring, 0);
    for (const char* name : {"invalid_input", "invalid_inputs"}) {
      if (!fs::is_directory(data / name)) continue;
      if (legacy(p_.format)) {
        f_.note(fmt::format("data/{} is not read: the legacy format has no invalid inputs", name));
        continue;
      }
      if (std::string(name) == "invalid_inputs" && p_.format == Format::v2025_09)
        f_.add("data/invalid_inputs", "the first draft's name: 2025-09 says data/invalid_input");
      // Invalid inputs start from empty arguments, not from those of data/, and need no answer
      // file. Both spellings of the folder share the group `invalid_input`, while the case names
      // keep the real folder name.
      add_cases(data / name, "invalid_input", name, Args{}, false, p_.invalid);
    }
    for (const char* name : {"invalid_output", "valid_output"}) {
      if (!fs::is_directory(data / name)) continue;
      if (legacy(p_.format)) {
        f_.note(fmt::format("data/{} is not read: the legacy format has no output examples", name));
        continue;
      }
      // Output examples inherit nothing from data/ either: only a test_group.yaml in their own
      // folder gives them arguments. The Scoring is there because read_config has to be given one.
      Args out_args;
      Scoring unused;
      if (fs::is_regular_file(data / name / "test_group.yaml")) read_config(data / name / "test_group.yaml", out_args, unused);
      // p_.outputs is shared by invalid_output/ and valid_output/, so the loop starts at the first
      // case this folder added.
      const std::size_t before = p_.outputs.size();
      add_cases(data / name, name, name, out_args, true, p_.outputs);
      for (std::size_t i = before; i < p_.outputs.size(); ++i) {
        Case& c = p_.outputs[i];
        // stem() drops only the last extension: `a.1.in` is paired with `a.1.out`.
        c.out = c.in.parent_path() / (c.in.stem().string() + ".out");
        if (!fs::exists(c.out)) f_.add(p_.rel(c.out), std::string("missing (a case of ") + name + "/ needs its .out)");
      }
      // Cases without their .out are dropped after the loop, not inside it, so that its indices
      // stay valid. The .out files of the cases that remain existed when this ran.
      std::erase_if(p_.outputs, [](const Case& c) { return !fs::exists(c.out); });
    }
    // walk adds a folder's own cases before those of its subfolders, so `secret/b` arrives before
    // `secret/a/1`; sorting by name puts `secret/a/1` first. The groups are left unsorted, each
    // parent ahead of its children.
    std::sort(p_.cases.begin(), p_.cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    std::sort(p_.invalid.begin(), p_.invalid.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    std::sort(p_.outputs.begin(), p_.outputs.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    // add_cases drops a case that has no answer, so a secret/ whose .in files all lack their .ans
    // is reported here too, besides the fault for each file.
    if (fs::is_directory(data / "secret") &&
        std::none_of(p_.cases.begin(), p_.cases.end(), [](const Case& c) { return c.name.starts_with("secret/"); }))
      f_.add("data/secret", "holds no test case");
    if (p_.format == Format::v2025_09) mixed_secret();
  }

 private:
  // A folder of test data: its configuration over the inherited one, whether it is a group, its
  // cases, its folders. `name` is its path below data/, `group` the group its cases belong to.
  void walk(const fs::path& dir, const std::string& name, std::string group, Args args, Scoring scoring, int depth) {
    // One file at most is read for a folder below data/. When both names are there the loop's last
    // match stands, which is testdata.yaml.
    fs::path config;
    for (const char* n : {"test_group.yaml", "testdata.yaml"})
      if (fs::is_regular_file(dir / n)) {
        if (!config.empty()) f_.add(p_.rel(dir), "holds both test_group.yaml and testdata.yaml");
        config = dir / n;
      }
    // sample and secret themselves are groups whether or not they hold a configuration, so each
    // case has a group to fall back on.
    bool is_group = depth == 0;
    if (depth > 0) {
      // For example `secret/g1` with a test_group.yaml is a group, but `secret/g1/sub` is not, and
      // its cases stay in `secret/g1`.
      if (p_.format == Format::v2025_09) {
        // A group is a folder of secret/ that holds its configuration; groups do not nest.
        is_group = depth == 1 && name.starts_with("secret/") && !config.empty();
        // The misplaced file is reported but still read further down, so its arguments do reach
        // the cases of this folder and below.
        if (!config.empty() && !is_group)
          f_.add(p_.rel(config), name.starts_with("sample/") ? "sample/ holds no groups" : "groups do not nest (2025-09)");
        // Only remembered here: such a folder is a fault only beside real groups, and a sibling
        // walked later may turn out to be the first one.
        if (depth == 1 && name.starts_with("secret/") && config.empty()) loose_folders_.push_back(p_.rel(dir));
      } else {
        is_group = true;  // legacy and the draft: every folder is a group, at any depth
        // Reported at the first level only, so a deep tree gives one fault per branch and not one
        // per folder.
        if (p_.format == Format::legacy_icpc && depth == 1)
          f_.add(p_.rel(dir), "a group below " + name.substr(0, name.find('/')) +
                                  "/: legacy-icpc has only sample and secret (legacy allows a tree): read as legacy reads it");
      }
    }
    // args and scoring are this call's own copies, so the keys read here apply to this folder and
    // what lies below it. This must come before the group is stored and the cases are added, as
    // both copy the merged result.
    if (!config.empty()) read_config(config, args, scoring);
    if (is_group) {
      // A folder that is no group skips this and keeps the group it was passed, which is how its
      // cases fall to the group around it.
      group = name;
      Group g;
      g.name = name;
      g.parent = depth == 0 ? "" : parent_group_;
      g.config = config.empty() ? "" : p_.rel(config);
      g.args = args;
      g.scoring = scoring;
      p_.groups.push_back(std::move(g));
    }
    // A missing .ans is a fault here, since every case below sample/ and secret/ is judged against
    // one.
    add_cases(dir, group, name, args, true, p_.cases);
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      // A `.files` folder belongs to the case with the same stem; walking it would take that
      // case's own files for test data.
      if (e.is_directory() && !skipped_name(n) && !n.ends_with(".files")) dirs.push_back(e.path());
    }
    std::sort(dirs.begin(), dirs.end());
    // Saved and put back because the field is shared by the whole recursion. With folders
    // `secret/a` and `secret/b`, walking a sets the field to `secret/a`; without the restore, b
    // would be recorded as a child of a.
    const std::string before = parent_group_;
    parent_group_ = group;
    for (const fs::path& d : dirs) walk(d, name + "/" + d.filename().string(), group, args, scoring, depth + 1);
    parent_group_ = before;
  }

  // Appends the cases lying directly in `dir`; descending is walk's work. `prefix` makes the
  // case's name and `group` says whose it is, and the two differ for folders that are not groups.
  // With `answers` set, a case without its .ans is reported and left out.
  void add_cases(const fs::path& dir, const std::string& group, const std::string& prefix, const Args& args,
                 bool answers, std::vector<Case>& into) {
    std::vector<fs::path> ins;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (!skipped_name(n) && e.is_regular_file() && n.ends_with(".in")) ins.push_back(e.path());
    }
    std::sort(ins.begin(), ins.end());
    for (const fs::path& in : ins) {
      // Cuts the three characters of `.in`, so `1.small.in` gives `1.small`. The stem cannot be
      // empty, as a file named just `.in` starts with a dot and was skipped.
      const std::string stem = in.filename().string().substr(0, in.filename().string().size() - 3);
      const fs::path base = in.parent_path() / stem;
      Case c;
      c.name = prefix + "/" + stem;
      c.group = group;
      c.in = in;
      // The suffix is appended to the stem, not swapped in as an extension: replacing the
      // extension of `1.small` would give `1.ans`.
      c.ans = base.string() + ".ans";
      // The group's arguments come first; case_files then overwrites those the case states for
      // itself.
      c.args = args;
      if (answers && !fs::exists(c.ans)) {
        f_.add(p_.rel(c.ans), "missing (every test case needs its answer): the case is not judged");
        // Nothing else of this case is looked at: its .yaml, .files and .interaction draw no
        // faults of their own.
        continue;
      }
      if (const fs::path files = base.string() + ".files"; fs::is_directory(files)) {
        if (legacy(p_.format)) {
          f_.note(p_.rel(files) + " is not read: the legacy format has no .files");
        } else {
          c.files = files;
        }
      }
      case_files(base, c);
      const fs::path interaction = base.string() + ".interaction";
      if (fs::exists(interaction)) {
        if (!p_.interactive) f_.add(p_.rel(interaction), "an interaction file in a problem that is not interactive");
        if (p_.format == Format::v2025_09)
          for (const char* ext : {".in.download", ".ans.download"})
            if (!fs::exists(base.string() + ext)) f_.add(p_.rel(base.string() + ext), "missing (an .interaction needs it)");
      }
      into.push_back(std::move(c));
    }
  }

  // A case's own files: <case>.yaml, the draft's .args, the legacy .hint and .desc.
  void case_files(const fs::path& base, Case& c) {
    // Reads one text file beside the case and strips its final line ends. In 2025-09 the file is a
    // fault but its text is still taken; a `hint` or `description` in <case>.yaml, read later,
    // replaces it.
    const auto text = [&](const char* ext, std::string& into, const char* instead) {
      const fs::path f = base.string() + ext;
      if (!fs::is_regular_file(f)) return;
      if (p_.format == Format::v2025_09) f_.add(p_.rel(f), std::string("a legacy and 2023-07-draft file: 2025-09 says ") + instead);
      into = read_file(f);
      while (!into.empty() && (into.back() == '\n' || into.back() == '\r')) into.pop_back();
    };
    text(".hint", c.hint, "hint in <case>.yaml");
    text(".desc", c.description, "description in <case>.yaml");
    if (const fs::path a = base.string() + ".args"; fs::is_regular_file(a)) {
      if (legacy(p_.format)) {
        f_.add(p_.rel(a), "a 2023-07-draft file: the legacy format passes no arguments to submissions");
      } else {
        if (p_.format == Format::v2025_09) f_.add(p_.rel(a), "the draft's .args file: 2025-09 says args in <case>.yaml");
        // Replaces the inherited program arguments, never adds to them. It runs before <case>.yaml
        // is read, so `args` there wins over an .args file.
        c.args.program = split_flags(read_file(a));
      }
    }
    const fs::path y = base.string() + ".yaml";
    if (!fs::is_regular_file(y)) return;
    if (legacy(p_.format)) {
      f_.note(p_.rel(y) + " is not read: the legacy format has no <case>.yaml (it has .hint and .desc)");
      return;
    }
    // No constants are substituted in a case's own file; an empty file loads as null and changes
    // nothing.
    const YAML::Node n = load(y, false);
    if (!n.IsMap()) return;
    for (const auto& kv : n) {
      const std::string k = kv.first.as<std::string>();
      const std::string where = at(y, kv.first);
      // A key at fault is dropped whole here, unlike in read_config, which still passes on another
      // format's argument keys.
      if (const std::string bad = key_fault(p_.format, k, kCaseKeys, ""); !bad.empty()) {
        f_.add(where, bad);
        continue;
      }
      if (k == "hint" || k == "description") {
        (k == "hint" ? c.hint : c.description) = kv.second.IsScalar() ? kv.second.as<std::string>() : "";
      } else if (k == "args") {
        // `arguments` gives no value when the YAML has the wrong shape, and the inherited
        // arguments then stay; an empty list is a value and clears them.
        if (auto v = arguments(kv.second, k, where)) c.args.program = *v;
      } else if (k == "output_validator_args") {
        if (auto v = arguments(kv.second, k, where)) c.args.output_validator = *v;
      } else if (k == "input_validator_args") {
        input_arguments(kv.second, k, where, c.args);
      }
    }
  }

  std::string at(const fs::path& file, const YAML::Node& n) const {
    return p_.rel(file) + ":" + std::to_string(n.Mark().line + 1);
  }

  // A YAML file, with {{constants}} substituted where the format has them (a group's
  // configuration). A null node when it cannot be read.
  YAML::Node load(const fs::path& file, bool constants) {
    std::string text = read_file(file);
    // Substitution works on the raw text before parsing, so a constant's value is itself read as
    // YAML and may become a number, a string or a list.
    if (constants && !p_.constants.empty()) {
      static const std::regex braces(R"(\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\})");
      std::string out;
      std::sregex_iterator it(text.begin(), text.end(), braces), end;
      // `last` is the end of the text already copied. With m = 100, `max: {{m}}` matches at
      // position 5 for 5 characters: `max: ` is copied, `100` added, `last` becomes 10, and the
      // rest is appended after the loop.
      std::size_t last = 0;
      for (; it != end; ++it) {
        const std::string key = (*it)[1].str();
        out += text.substr(last, static_cast<std::size_t>(it->position()) - last);
        if (const auto c = p_.constants.find(key); c != p_.constants.end()) {
          out += c->second;
        } else {
          f_.add(p_.rel(file), "{{" + key + "}} names no constant of problem.yaml");
          // An unknown name stays in the text as written, and each place that uses it gives its
          // own fault.
          out += it->str();
        }
        last = static_cast<std::size_t>(it->position() + it->length());
      }
      text = out + text.substr(last);
    }
    try {
      // Null passes without a fault, since an empty file is a valid configuration that sets
      // nothing. Callers must test IsMap, because a file at fault comes back as null too.
      YAML::Node n = YAML::Load(text);
      if (!n.IsNull() && !n.IsMap()) {
        f_.add(p_.rel(file), "not a map of keys");
        return {};
      }
      return n;
    } catch (const YAML::Exception& e) {
      f_.add(p_.rel(file) + ":" + std::to_string(e.mark.line + 1), "not YAML: " + e.msg);
      return {};
    }
  }

  // Arguments as the format writes them: a list of strings (2025-09, the late draft), a string
  // of flags (legacy, the early draft; in 2025-09 a fault, read split on blanks).
  std::optional<std::vector<std::string>> arguments(const YAML::Node& v, const std::string& key, const std::string& where) {
    // A key with nothing after it means no arguments, which overrides the inherited ones;
    // std::nullopt would have kept them.
    if (v.IsNull()) return std::vector<std::string>{};
    if (v.IsScalar()) {
      if (p_.format == Format::v2025_09)
        f_.add(where, key + " is a string; it must be a list of strings: read split on blanks");
      return split_flags(v.as<std::string>());
    }
    if (v.IsSequence()) {
      std::vector<std::string> out;
      for (const auto& x : v) {
        if (!x.IsScalar()) {
          f_.add(where, key + " holds something that is not a string");
          // One bad item rejects the whole list, so a validator is never run with part of its
          // arguments.
          return std::nullopt;
        }
        out.push_back(x.as<std::string>());
      }
      // Only the legacy formats are told off for a list; the draft may write either shape, so
      // neither is a fault there.
      if (legacy(p_.format)) f_.add(where, key + " is a list; the legacy format writes flags as one string: read as the list");
      return out;
    }
    f_.add(where, key + (legacy(p_.format) ? " is a string of flags" : " is a list of strings"));
    return std::nullopt;
  }

  // input_validator_args (or _flags): for every validator, or by validator name (2025-09 and
  // the draft: a map of names to arguments; legacy: a map {name, flags}).
  void input_arguments(const YAML::Node& v, const std::string& key, const std::string& where, Args& into) {
    // A plain value is stored under the empty name, for every validator, and clears the entries
    // inherited by name. A map only adds or replaces its own names: `{v: [b]}` over an inherited
    // `{"": [a]}` leaves both entries.
    if (!v.IsMap()) {
      if (auto a = arguments(v, key, where)) {
        into.input_validator.clear();
        into.input_validator[""] = *a;
      }
      return;
    }
    if (legacy(p_.format)) {
      // Exactly these two keys are required, so a misspelt or extra key is reported, not silently
      // ignored.
      if (v.size() == 2 && v["name"] && v["flags"]) {
        if (auto a = arguments(v["flags"], key + ".flags", where)) into.input_validator[v["name"].as<std::string>()] = *a;
      } else {
        f_.add(where, key + " is a string or a map {name, flags} (legacy)");
      }
      return;
    }
    for (const auto& kv : v)
      if (auto a = arguments(kv.second, key + "." + kv.first.as<std::string>(), where))
        into.input_validator[kv.first.as<std::string>()] = *a;
  }

  // output_validator_flags (legacy): a string for every output validator, or {name, flags} for one.
  void output_arguments(const YAML::Node& v, const std::string& key, const std::string& where, Args& into) {
    // In the other formats a map falls through to `arguments`, which reports it, as only a list or
    // a string can be passed on there.
    if (v.IsMap() && legacy(p_.format) && v.size() == 2 && v["name"] && v["flags"]) {
      if (auto a = arguments(v["flags"], key + ".flags", where)) {
        into.output_validator = *a;
        output_flags_for_ = v["name"].as<std::string>();
        f_.note(where + ": " + key + " names the validator " + output_flags_for_ + "; its flags go to every output validator");
      }
      return;
    }
    if (auto a = arguments(v, key, where)) into.output_validator = *a;
  }

  // A group's configuration over what it inherits, key by key.
  void read_config(const fs::path& file, Args& args, Scoring& s) {
    const std::string shown = p_.rel(file);
    const bool old_name = file.filename() == "testdata.yaml";
    if (p_.format == Format::v2025_09 && old_name)
      f_.add(shown, "the old name of test_group.yaml (legacy and 2023-07-draft): read as test_group.yaml");
    if (legacy(p_.format) && !old_name)
      f_.add(shown, "test_group.yaml is the 2023-07-draft and 2025-09 name; legacy reads testdata.yaml: read as it");
    if (p_.format == Format::legacy_icpc)
      f_.add(shown, "legacy-icpc has no group configuration (legacy has testdata.yaml): read as legacy reads it");
    // Constants are substituted for the draft and 2025-09 only; in a legacy file the braces stay
    // as they are.
    const YAML::Node y = load(file, !legacy(p_.format));
    if (!y.IsMap()) return;
    for (const auto& kv : y) {
      const std::string k = kv.first.as<std::string>();
      const std::string where = at(file, kv.first);
      if (const std::string bad = key_fault(p_.format, k, kGroupKeys, ""); !bad.empty()) {
        f_.add(where, bad);
        // Another format's arguments are still passed, as that format means them.
        const bool arguments_of_another = !bad.starts_with("unknown") && (k.ends_with("_flags") || k.ends_with("_args"));
        // Rests on the wording of key_fault, whose messages for keys in no format begin with
        // "unknown". So `output_validator_args` in a legacy file is a fault but still reaches the
        // validator, while `args`, which lacks the underscore, is skipped there.
        if (!arguments_of_another) continue;
      }
      const YAML::Node& v = kv.second;
      if (k == "args") {
        if (auto a = arguments(v, k, where)) args.program = *a;
      } else if (k == "input_validator_args" || k == "input_validator_flags") {
        input_arguments(v, k, where, args);
      } else if (k == "output_validator_args" || k == "output_validator_flags") {
        output_arguments(v, k, where, args);
      } else if (k == "max_score") {
        s.max_score = number(v, k, where);
      } else if (k == "score_aggregation") {
        aggregation(v, where, s);
      } else if (k == "require_pass" || k == "require-pass") {
        // Cleared first, so a group's own list replaces the inherited one instead of growing it.
        s.require_pass.clear();
        if (v.IsScalar()) s.require_pass.push_back(v.as<std::string>());
        if (v.IsSequence())
          for (const auto& x : v) s.require_pass.push_back(x.as<std::string>());
      } else if (k == "accept_score" || k == "reject_score") {
        // A value that is not a number is reported and leaves the inherited score in place.
        if (auto x = number(v, k, where)) (k == "accept_score" ? s.accept_score : s.reject_score) = *x;
      } else if (k == "on_reject") {
        const std::string w = v.IsScalar() ? v.as<std::string>() : "";
        if (w != "break" && w != "continue") f_.add(where, "on_reject is break or continue");
        // Anything but `continue` counts as break, a value just reported as wrong included.
        s.on_reject_break = w != "continue";
      } else if (k == "range") {
        const std::vector<std::string> w = split_flags(v.IsScalar() ? v.as<std::string>() : "");
        try {
          // Thrown only to reach the handler below, so a wrong count and a word that std::stod
          // refuses give the same fault. Both numbers are parsed before the assignment, so a
          // failure keeps the inherited range; `0 100` gives the pair 0 and 100.
          if (w.size() != 2) throw std::invalid_argument("two numbers");
          s.range = std::pair{std::stod(w[0]), std::stod(w[1])};
        } catch (const std::exception&) {
          f_.add(where, "range is two numbers, the least and the most score");
        }
      } else if (k == "ignore_sample") {
        s.ignore_sample = v.IsScalar() && v.as<std::string>() == "true";
      } else if (k == "grader_flags") {
        // Flags are applied from left to right, so with `min sum` the aggregation ends as sum.
        // `first_error` and `worst_error` are accepted without effect; any other flag is listed as
        // not judged, not as a fault.
        for (const std::string& w : split_flags(v.IsScalar() ? v.as<std::string>() : "")) {
          if (w == "sum" || w == "min") {
            s.aggregation = w;
          } else if (w == "ignore_sample") {
            s.ignore_sample = true;
          } else if (w != "first_error" && w != "worst_error") {
            f_.not_judged("format feature not supported", where + ": grader flag '" + w + "' of the default grader");
          }
        }
      } else if (k == "grading" || k == "scoring") {
        if (v.IsScalar()) {
          if (v.as<std::string>() == "custom")
            f_.not_judged("format feature not supported", where + ": grading: custom (a grader of graders/)");
        } else if (v.IsMap()) {
          // The draft's scoring maps: {score, max_score, aggregation} then {score (the maximum), aggregation, require-pass}.
          if (v["aggregation"]) aggregation(v["aggregation"], where, s);
          // The meaning of `score` depends on its neighbour: `{score: 1, max_score: 100}` is an
          // accept score of 1 and a maximum of 100, while `{score: 100}` alone sets the maximum to
          // 100.
          if (v["max_score"]) {
            s.max_score = number(v["max_score"], "max_score", where);
            if (v["score"]) s.accept_score = number(v["score"], "score", where).value_or(1);
          } else if (v["score"]) {
            s.max_score = number(v["score"], "score", where);
          }
          for (const char* rp : {"require-pass", "require_pass"})
            if (v[rp] && v[rp].IsScalar()) s.require_pass = {v[rp].as<std::string>()};
        }
      }
    }
  }

  // Reports the bad value itself, so callers only have to choose what an absent number means.
  std::optional<double> number(const YAML::Node& v, const std::string& key, const std::string& where) {
    try {
      return v.as<double>();
    } catch (const YAML::Exception&) {
      f_.add(where, key + " is not a number");
      return std::nullopt;
    }
  }

  // A value that is no scalar is treated as empty text and refused like an unknown word; the
  // inherited aggregation then stays. pass-fail is a choice in every format but 2025-09.
  void aggregation(const YAML::Node& v, const std::string& where, Scoring& s) {
    const std::string a = v.IsScalar() ? v.as<std::string>() : "";
    const bool known = p_.format == Format::v2025_09 ? (a == "sum" || a == "min") : (a == "sum" || a == "min" || a == "pass-fail");
    if (!known) {
      f_.add(where, "score_aggregation '" + a + "' is not " + (p_.format == Format::v2025_09 ? "sum or min" : "pass-fail, sum or min"));
      return;
    }
    s.aggregation = a;
  }

  // 2025-09: secret/ holds groups or cases, not both.
  void mixed_secret() {
    // The trailing slash keeps out `secret` itself, which walk always records as a group.
    const bool groups = std::any_of(p_.groups.begin(), p_.groups.end(), [](const Group& g) { return g.name.starts_with("secret/"); });
    if (!groups) return;
    for (const std::string& folder : loose_folders_)
      f_.add(folder, "a folder in data/secret without test_group.yaml: its cases are secret's own, not a group's, beside "
                     "the groups (2025-09: secret/ holds groups or cases, not both)");
    // `secret/` is 7 characters, so the search looks for a further slash after it: `secret/1` has
    // none and is loose, while `secret/extra/1` lies in a folder that the loop above has already
    // reported.
    if (std::any_of(p_.cases.begin(), p_.cases.end(), [](const Case& c) {
          return c.group == "secret" && c.name.find('/', 7) == std::string::npos;
        }))
      f_.add("data/secret", "holds both test groups and loose test cases");
  }

  Package& p_;
  Faults& f_;
  // The group of the folder whose subfolders are being walked; empty outside any walk.
  std::string parent_group_;
  // Paths as shown in faults, gathered only for 2025-09.
  std::vector<std::string> loose_folders_;
  std::string output_flags_for_;
};

}  // namespace

// Appends to the package's lists without clearing them, so it is to be called once per package: a
// second call would add every group and case again.
void read_data(Package& p, Faults& f) { DataReader(p, f).run(); }

}  // namespace jury::package
