// The 2025-09 package of an older one (upgrade.h), from the package check's model.
#include "package/upgrade.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "base/files.h"
#include "base/sha256.h"
#include "judging/compile.h"
#include "package/package.h"
#include "package/package_format.h"

namespace jury {
namespace fs = std::filesystem;

namespace {

using package::Args;
using package::Format;
using package::Package;

bool legacy(Format f) { return f == Format::legacy || f == Format::legacy_icpc; }

// An empty vector still gives a sequence node, written as [], so a caller can state "no arguments"
// outright rather than leave the key out.
YAML::Node list_of(const std::vector<std::string>& v) {
  YAML::Node n(YAML::NodeType::Sequence);
  for (const std::string& s : v) n.push_back(s);
  return n;
}

// The emitter ends without a line break, so one is added to make the result a whole text file.
std::string emit(const YAML::Node& n) {
  YAML::Emitter e;
  e << n;
  return std::string(e.c_str()) + "\n";
}

// A uuid made from the package's problem.yaml, the same for the same package (version 4's
// layout, its bits from SHA-256 instead of a random source).
std::string made_uuid(const std::string& seed) {
  // The first 32 hex digits of the hash are the 128 bits of the uuid.
  std::string h = sha256_hex(seed).substr(0, 32);
  // Digit 12 is the version. Digit 16 carries the variant in its top two bits, so only its low two
  // bits are kept: an 'e' is 14, 14 & 3 is 2, and the digit becomes 'a'.
  h[12] = '4';
  h[16] = "89ab"[std::stoi(h.substr(16, 1), nullptr, 16) & 3];
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20, 12);
}

// The coarsest resolution among the customary ones of which the limit is a multiple.
double resolution_for(double limit, double given) {
  // The quotient is compared with a tolerance because decimal steps are not exact in binary: 0.3 /
  // 0.1 comes out just below 3 and must still count as a multiple.
  const auto multiple = [&](double r) { return std::abs(limit / r - std::round(limit / r)) < 1e-9; };
  // The package's own resolution wins whenever it fits, even if a coarser one would fit too.
  if (multiple(given)) return given;
  // The order from coarse to fine matters, as the first fit is returned. A limit of 2.5 given with
  // resolution 1.0 fails at 1.0 (2.5 steps) and fits at 0.5 (5 steps), so 0.5 is the result.
  for (double r : {1.0, 0.5, 0.25, 0.2, 0.1, 0.05, 0.01, 0.001})
    if (multiple(r)) return r;
  return 0.001;
}

// Writes the upgraded tree in steps. The source tree under p_.root and the model in p_ are what it
// reads for meaning, while renames, deletions and writes happen only below to_. Each change worth
// telling goes to the report as one line.
class Upgrader {
 public:
  Upgrader(Package& p, const fs::path& to, UpgradeReport& report) : p_(p), to_(to), r_(report) {}

  // The copy comes first because the later steps rename, delete and overwrite files inside it. An
  // object is good for one run: stale_ and written_ are filled on the way and not reset.
  void run() {
    copy_tree();
    problem_yaml();
    statement();
    validators();
    data();
    submissions();
  }

 private:
  void said(const std::string& line) { r_.changes.push_back(line); }

  // Everything but names starting with '.' or '-' (not part of a package: .timelimit is read).
  void copy_tree() {
    fs::create_directories(to_);
    for (auto it = fs::recursive_directory_iterator(p_.root); it != fs::recursive_directory_iterator(); ++it) {
      const std::string n = it->path().filename().string();
      if (n.starts_with('.') || n.starts_with('-')) {
        // Skipping the entry alone would still let the iterator walk into the folder, and its
        // contents would be copied.
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      const fs::path target = to_ / p_.rel(it->path());
      if (it->is_directory()) {
        fs::create_directories(target);
      } else if (it->is_regular_file()) {
        // Links to files are followed, so the new package holds the bytes themselves and not a
        // link out of the tree.
        fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
      }
    }
  }

  // Builds a new map instead of editing the copied file, so a key of the old problem.yaml that is
  // not taken over here is gone from the new one.
  void problem_yaml() {
    // Being const, the node is not changed by looking up a key it lacks.
    const YAML::Node in = YAML::LoadFile((p_.root / "problem.yaml").string());
    YAML::Node out(YAML::NodeType::Map);
    out["problem_format_version"] = "2025-09";
    // A missing key, a list and a map all give an empty string, so callers need only test for
    // empty.
    const auto scalar = [&](const char* k) { return in[k] && in[k].IsScalar() ? in[k].as<std::string>() : std::string(); };
    // The name, in the statements' language (one name for one statement language).
    std::set<std::string> langs = statement_languages();
    std::string name = scalar("name");
    // Without a name the title is sought in the statement's \problemname, then p_.name is used, so
    // the key gets written in either case.
    if (!in["name"]) {
      name = problem_name_from_tex();
      if (name.empty()) name = p_.name;
      said("problem.yaml: name '" + name + "' (the package had none)");
    }
    // A map already names the problem by language and is kept. A single name goes under its
    // language only if there is exactly one and it is not English: with only problem.sv.tex it
    // becomes {sv: name}. Otherwise it stays a plain string.
    if (in["name"] && in["name"].IsMap()) {
      out["name"] = in["name"];
    } else if (langs.size() == 1 && *langs.begin() != "en") {
      out["name"][*langs.begin()] = name;
    } else {
      out["name"] = name;
    }
    if (const std::string u = scalar("uuid"); !u.empty()) {
      out["uuid"] = u;
    } else {
      // The package's name is part of the seed, so two packages with the same problem.yaml but
      // different names get different uuids.
      out["uuid"] = made_uuid(read_file(p_.root / "problem.yaml") + p_.name);
      said("problem.yaml: uuid " + out["uuid"].as<std::string>() + " made (the package had none)");
    }
    // "pass-fail" is not written, so a package of that type alone has no type key. One remaining
    // type is written as a string, several as a list.
    std::vector<std::string> types;
    for (const std::string& t : p_.types)
      if (t != "pass-fail") types.push_back(t);
    if (types.size() == 1) out["type"] = types[0];
    if (types.size() > 1) out["type"] = list_of(types);
    if (in["validation"]) said("problem.yaml: validation: " + scalar("validation") + " -> " +
                               (types.empty() ? std::string("type pass-fail") : "type " + fmt::format("{}", fmt::join(types, ", "))) +
                               (p_.custom_output ? " and output_validator/" : ""));
    for (const char* k : {"version", "license", "rights_owner", "languages", "allow_file_writing", "constants", "embargo_until"})
      if (in[k]) out[k] = in[k];
    if (in["embargo-until"]) {
      out["embargo_until"] = in["embargo-until"];
      said("problem.yaml: embargo-until -> embargo_until");
    }
    // Existing credits win, and author is then not looked at. The author string is split into
    // names only when there are no credits.
    if (in["credits"]) {
      out["credits"] = in["credits"];
    } else if (const std::string a = scalar("author"); !a.empty()) {
      std::vector<std::string> authors;
      for (const std::string& part : split_authors(a)) authors.push_back(part);
      out["credits"]["authors"] = list_of(authors);
      said("problem.yaml: author -> credits.authors");
    }
    // The map form needs both keys. A source alone is carried as it stands.
    if (in["source"] && in["source_url"]) {
      out["source"]["name"] = scalar("source");
      out["source"]["url"] = scalar("source_url");
      said("problem.yaml: source and source_url -> source {name, url}");
    } else if (in["source"]) {
      out["source"] = in["source"];
    }
    if (const YAML::Node k = in["keywords"]) {
      out["keywords"] = k.IsScalar() ? list_of(package::split_flags(k.as<std::string>())) : k;
      if (k.IsScalar()) said("problem.yaml: keywords as a list");
    }
    YAML::Node limits(YAML::NodeType::Map);
    if (const YAML::Node l = in["limits"]; l && l.IsMap())
      for (const char* k : {"memory", "output", "code", "compilation_time", "compilation_memory", "validation_time",
                            "validation_memory", "validation_output", "validation_passes"})
        if (l[k]) limits[k] = l[k];
    // A legacy package has its multipliers written out even when they are 2.0 and 1.5; another
    // format's are written only when they differ from those values.
    if (legacy(p_.format) || p_.ac_to_time_limit != 2.0 || p_.time_limit_to_tle != 1.5) {
      limits["time_multipliers"]["ac_to_time_limit"] = p_.ac_to_time_limit;
      limits["time_multipliers"]["time_limit_to_tle"] = p_.time_limit_to_tle;
      if (legacy(p_.format))
        said(fmt::format("problem.yaml: time_multiplier {} and time_safety_margin {} -> time_multipliers", p_.ac_to_time_limit,
                         p_.time_limit_to_tle));
    }
    double resolution = p_.resolution;
    // Without a time limit no limits.time_limit is written and the resolution stays the package's
    // own.
    if (p_.time_limit) {
      limits["time_limit"] = *p_.time_limit;
      resolution = resolution_for(*p_.time_limit, p_.resolution);
      // copy_tree leaves dot files behind, so a limit read from .timelimit lives on only through
      // this key.
      if (p_.time_limit_from == ".timelimit") said(fmt::format("problem.yaml: limits.time_limit {} from .timelimit", *p_.time_limit));
    }
    // A resolution of 1.0 is left unwritten. With a limit of 2.5 and a package resolution of 1.0,
    // 0.5 is both written here and reported below as a change.
    if (resolution != 1.0) limits["time_resolution"] = resolution;
    if (resolution != p_.resolution)
      said(fmt::format("problem.yaml: time_resolution {} (the time limit is a multiple of it)", resolution));
    if (limits.size() > 0) out["limits"] = limits;
    for (const char* k : {"validator_flags", "grading", "scoring"})
      if (in[k]) said(std::string("problem.yaml: ") + k + " left out" +
                      (std::string(k) == "validator_flags" ? " (its flags go first in every group's output_validator_args)" : ""));
    // Replaces the old problem.yaml that copy_tree brought along.
    write_file(to_ / "problem.yaml", emit(out));
  }

  // Splits at commas and at the whole word "and": "Ann, Bo and Sandra" gives three names, the
  // "and" inside Sandra being protected by the word boundaries. "Ann, and Bo" has an empty piece
  // between its two separators, which is dropped.
  static std::vector<std::string> split_authors(const std::string& s) {
    std::vector<std::string> out;
    static const std::regex sep(R"(\s*(,|\band\b)\s*)");
    // The -1 asks for the text between the matches instead of the matches.
    for (std::sregex_token_iterator it(s.begin(), s.end(), sep, -1), end; it != end; ++it) {
      std::string a = *it;
      a.erase(0, a.find_first_not_of(' '));
      a.erase(a.find_last_not_of(' ') + 1);
      if (!a.empty()) out.push_back(a);
    }
    return out;
  }

  // Looks in the source package, so the answer does not depend on whether statement() has already
  // renamed the folder in the copy. An empty path means there is no statement folder.
  fs::path statement_dir() const {
    for (const char* d : {"statement", "problem_statement"})
      if (fs::is_directory(p_.root / d)) return p_.root / d;
    return {};
  }

  std::set<std::string> statement_languages() const {
    std::set<std::string> langs;
    const fs::path dir = statement_dir();
    if (dir.empty()) return langs;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (!n.starts_with("problem.")) continue;
      // The language is the inner extension: problem.sv.tex has the stem problem.sv and so gives
      // "sv", while problem.tex has none and counts as English.
      const std::string lang = e.path().stem().extension().string();
      langs.insert(lang.empty() ? "en" : lang.substr(1));
    }
    return langs;
  }

  std::string problem_name_from_tex() const {
    const fs::path dir = statement_dir();
    if (dir.empty()) return {};
    static const std::regex name(R"(\\problemname\{([^}]*)\})");
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".tex") continue;
      const std::string t = read_file(e.path());
      std::smatch m;
      if (std::regex_search(t, m, name)) return m[1].str();
    }
    return {};
  }

  void statement() {
    if (fs::is_directory(to_ / "problem_statement")) {
      fs::remove_all(to_ / "statement");
      fs::rename(to_ / "problem_statement", to_ / "statement");
      said("problem_statement/ -> statement/");
    }
    // Comes after the folder's rename so that a problem.tex from either folder name is found here.
    // A file without a language is taken as English, as in statement_languages().
    if (fs::exists(to_ / "statement" / "problem.tex")) {
      fs::rename(to_ / "statement" / "problem.tex", to_ / "statement" / "problem.en.tex");
      said("statement/problem.tex -> statement/problem.en.tex");
    }
  }

  void validators() {
    if (fs::is_directory(to_ / "input_format_validators")) {
      fs::create_directories(to_ / "input_validators");
      for (const auto& e : fs::directory_iterator(to_ / "input_format_validators")) {
        const fs::path target = to_ / "input_validators" / e.path().filename();
        // A rename could replace a validator already there, so a clash ends the upgrade. The
        // exception passes through upgrade_package, which deletes the half-made tree.
        if (fs::exists(target))
          throw UpgradeRefused("input_format_validators/" + e.path().filename().string() + " and input_validators/ " +
                               "hold validators of one name");
        fs::rename(e.path(), target);
      }
      fs::remove_all(to_ / "input_format_validators");
      said("input_format_validators/ -> input_validators/");
    }
    if (!fs::is_directory(to_ / "output_validators")) return;
    const fs::path from = to_ / "output_validators";
    if (p_.output_validators.empty()) {
      fs::remove_all(from);
      said("output_validators/ left out (validation is default: the legacy package does not use it)");
      return;
    }
    // Taking the first one is enough: the empty case has returned above, and upgrade_package
    // refuses a package with more than one before this class is used.
    const fs::path only = from / p_.output_validators.front().entry.filename();
    fs::remove_all(to_ / "output_validator");
    // A validator may be a folder or a single file. The folder becomes output_validator/ itself,
    // and a file gets that folder made around it.
    if (fs::is_directory(only)) {
      fs::rename(only, to_ / "output_validator");
    } else {
      fs::create_directories(to_ / "output_validator");
      fs::rename(only, to_ / "output_validator" / only.filename());
    }
    fs::remove_all(from);
    said("output_validators/" + only.filename().string() + " -> output_validator/");
  }

  // The configuration a folder writes: its arguments (the problem's validator_flags first).
  YAML::Node config(const Args& a, const package::Scoring* s) const {
    YAML::Node n(YAML::NodeType::Map);
    if (!a.program.empty()) n["args"] = list_of(a.program);
    // The empty name stands for arguments not tied to a named validator. Alone it is written as a
    // plain list; otherwise the arguments are written as a map from validator name to list.
    if (a.input_validator.size() == 1 && a.input_validator.contains("")) {
      n["input_validator_args"] = list_of(a.input_validator.at(""));
    } else if (!a.input_validator.empty()) {
      for (const auto& [name, args] : a.input_validator)
        if (!name.empty()) n["input_validator_args"][name] = list_of(args);
    }
    // The new problem.yaml has no validator_flags, so they are repeated in each list: flags [a]
    // and a group's own [b] give [a, b].
    std::vector<std::string> ov = p_.validator_flags;
    ov.insert(ov.end(), a.output_validator.begin(), a.output_validator.end());
    if (!ov.empty()) n["output_validator_args"] = list_of(ov);
    // Score settings are written only for a scoring problem. An aggregation of "sum" or
    // "pass-fail" is left unwritten.
    if (s && p_.scoring) {
      if (s->max_score) n["max_score"] = *s->max_score;
      if (s->aggregation != "sum" && s->aggregation != "pass-fail") n["score_aggregation"] = s->aggregation;
      if (!s->require_pass.empty()) n["require_pass"] = list_of(s->require_pass);
    }
    return n;
  }

  // The old configuration files can be deleted before the new ones are written because their
  // content was read into p_ from the source beforehand.
  void data() {
    const fs::path data = to_ / "data";
    if (!fs::is_directory(data)) return;
    // The older formats' configuration and per-case files: carried by what is written below.
    std::size_t removed = 0;
    // This walk only collects. Deleting entries while the iterator is under way would leave it
    // unspecified whether they still turn up.
    for (auto it = fs::recursive_directory_iterator(data); it != fs::recursive_directory_iterator(); ++it) {
      const std::string n = it->path().filename().string();
      const std::string ext = it->path().extension().string();
      // What lies in a .files folder is left as it is, even a file named testdata.yaml.
      if (it->is_directory() && n.ends_with(".files")) {
        it.disable_recursion_pending();
        continue;
      }
      // Another .yaml counts as a case's file only with an .in of the same stem beside it: 01.yaml
      // goes if 01.in exists and stays otherwise.
      if (it->is_regular_file() && (n == "testdata.yaml" || n == "test_group.yaml" || ext == ".hint" || ext == ".desc" ||
                                    ext == ".args" || (ext == ".yaml" && fs::exists(it->path().parent_path() / (it->path().stem().string() + ".in")))))
        stale_.push_back(it->path());
    }
    for (const fs::path& f : stale_) removed += fs::remove(f);
    if (fs::is_directory(data / "invalid_inputs")) {
      fs::rename(data / "invalid_inputs", data / "invalid_input");
      said("data/invalid_inputs/ -> data/invalid_input/");
    }
    // The groups of 2025-09: sample, secret, and each folder of secret.
    std::vector<std::string> groups;
    for (const char* top : {"sample", "secret"})
      if (fs::is_directory(data / top)) groups.emplace_back(top);
    if (fs::is_directory(data / "secret"))
      for (const auto& e : fs::directory_iterator(data / "secret")) {
        const std::string n = e.path().filename().string();
        // Only direct subfolders of secret become groups; anything deeper belongs to the one above
        // it.
        if (e.is_directory() && !n.ends_with(".files") && !n.starts_with('.')) groups.push_back("secret/" + n);
      }
    std::sort(groups.begin(), groups.end());
    std::map<std::string, Args> group_args;
    for (const std::string& g : groups) {
      const package::Group* model = p_.group(g);
      Args a = model ? model->args : Args{};
      // Kept for groups that get no file too, since the cases below are compared with it.
      group_args[g] = a;
      const YAML::Node n = config(a, model ? &model->scoring : nullptr);
      // A folder below secret gets a test_group.yaml even with nothing to set, then holding just a
      // comment. For sample and secret themselves the file is written only when it has content.
      if (n.size() > 0 || g.starts_with("secret/")) {
        write_file(data / g / "test_group.yaml", n.size() > 0 ? emit(n) : "# a test group\n");
        written_ += 1;
      }
    }
    // Cases whose arguments differ from their 2025-09 group's, or with a hint or description.
    std::size_t per_case = 0;
    for (const package::Case& c : p_.cases) {
      // Finds the group written above that covers the case: "secret/01" has one slash and belongs
      // to "secret", while "secret/g1/sub/01" has three. The search from index 7, just past
      // "secret/", then ends at the slash after g1 and gives "secret/g1".
      std::string group = c.name.substr(0, c.name.find('/'));
      if (group == "secret" && std::count(c.name.begin(), c.name.end(), '/') >= 2)
        group = c.name.substr(0, c.name.find('/', 7));
      // A folder that is not among the groups gets empty Args here, so any arguments of its cases
      // count as a difference and are written out.
      const Args& ga = group_args[group];
      YAML::Node n(YAML::NodeType::Map);
      if (c.args.program != ga.program) n["args"] = list_of(c.args.program);
      if (c.args.input_validator != ga.input_validator) {
        // config() is borrowed for its list-or-map form, and only its input_validator_args is
        // used. If the case has none while its group does, an explicit empty list says so.
        const YAML::Node full = config(Args{{}, c.args.input_validator, {}}, nullptr);
        n["input_validator_args"] = full["input_validator_args"] ? full["input_validator_args"] : list_of(std::vector<std::string>{});
      }
      if (c.args.output_validator != ga.output_validator) {
        // The case's list is written whole, so the problem's flags must lead it again as they do
        // in the group's.
        std::vector<std::string> ov = p_.validator_flags;
        ov.insert(ov.end(), c.args.output_validator.begin(), c.args.output_validator.end());
        n["output_validator_args"] = list_of(ov);
      }
      if (!c.hint.empty()) n["hint"] = c.hint;
      if (!c.description.empty()) n["description"] = c.description;
      if (n.size() == 0) continue;
      // The last three characters are the ".in" of the case's input: data/secret/01.in gives
      // data/secret/01.yaml.
      write_file(to_ / (p_.rel(c.in).substr(0, p_.rel(c.in).size() - 3) + ".yaml"), emit(n));
      ++per_case;
    }
    said(fmt::format("data/: {} older configuration and per-case files -> test_group.yaml in {} folders and {} <case>.yaml",
                     removed, written_, per_case));
    if (legacy(p_.format) && p_.scoring)
      said("data/: legacy's accept_score, reject_score, range, on_reject, grader_flags and ignore_sample have no 2025-09 "
           "form and are left out: the verdicts stay, the scores follow 2025-09's rules");
  }

  // Verdicts expected of a submission follow from its folder, and the formats' built-in rules may
  // differ. Where they do, the old rule is written into submissions.yaml so that the folder keeps
  // its meaning.
  void submissions() {
    const fs::path file = to_ / "submissions" / "submissions.yaml";
    YAML::Node rules(YAML::NodeType::Map);
    // A file of this name in a legacy package is not read as rules. An empty file, or one that
    // holds something other than a map, is treated as no rules at all.
    if (!legacy(p_.format) && fs::exists(p_.root / "submissions" / "submissions.yaml"))
      rules = YAML::LoadFile((p_.root / "submissions" / "submissions.yaml").string());
    if (!rules.IsMap()) rules = YAML::Node(YAML::NodeType::Map);
    std::set<std::string> folders;
    for (const package::Program& s : p_.submissions) folders.insert(s.folder);
    for (const std::string& folder : folders) {
      if (rules[folder]) continue;  // the draft's own rule for the folder stands
      const std::optional<package::Rule> old = package::format_folder_rule(p_.format, folder);
      const std::optional<package::Rule> now = package::format_folder_rule(Format::v2025_09, folder);
      if (!old) continue;
      // A folder's time limit use matters here only through the lower bound that follows from it
      // together with the verdicts. If that and both verdict sets agree, the new format's own rule
      // serves and nothing is written.
      const bool same = now && old->permitted == now->permitted && old->required == now->required &&
                        bound_of(old->permitted, old->required, old->use).lower ==
                            bound_of(now->permitted, now->required, now->use).lower;
      if (same) continue;
      YAML::Node r(YAML::NodeType::Map);
      const auto codes = [](const VerdictSet& v) {
        std::vector<std::string> c;
        v.each([&](Verdict x) { c.emplace_back(verdict_code(x)); });
        return list_of(c);
      };
      if (old->permitted) r["permitted"] = codes(*old->permitted);
      if (old->required) r["required"] = codes(*old->required);
      if (old->use == "false") r["use_for_time_limit"] = false;
      rules[folder] = r;
      said(fmt::format("submissions.yaml: {}/ keeps the {} folder's rule", folder, package::format_name(p_.format)));
    }
    for (const package::Program& s : p_.submissions)
      if (s.language == "python2") {
        // This entry is keyed by the single submission's path and stands beside any rule for its
        // whole folder.
        rules[s.folder + "/" + s.entry.filename().string()]["language"] = "python2";
        said("submissions.yaml: " + s.rel + " is Python 2 (its shebang)");
      }
    if (rules.size() > 0) write_file(file, emit(rules));
  }

  Package& p_;
  fs::path to_;
  UpgradeReport& r_;
  std::vector<fs::path> stale_;
  std::size_t written_ = 0;
};

}  // namespace

// Reads and checks the package, builds the new one in a hidden folder beside the target and
// renames it into place at the end, so that a failed upgrade leaves no partial package under the
// target's name. Throws UpgradeRefused for a package or target it will not take.
UpgradeReport upgrade_package(const fs::path& from, const fs::path& out, std::ostream& err) {
  std::error_code ec;
  // A missing target and an empty folder are both accepted; anything else there is left untouched.
  if (fs::exists(out, ec) && !(fs::is_directory(out, ec) && fs::is_empty(out, ec)))
    throw UpgradeRefused(out.string() + ": exists and is not an empty folder");
  package::Faults faults(from.string(), err);
  Package p;
  const TempDir work("ck-upgrade");
  CheckOptions o;
  o.package = from;
  if (!package::read_package(o, work.path(), p, faults)) throw UpgradeRefused(from.string() + ": cannot be read as a package");
  package::read_rules(p, faults);
  if (p.format == Format::v2025_09) throw UpgradeRefused(from.string() + ": is a 2025-09 package already: nothing to upgrade");
  if (p.output_validators.size() > 1)
    throw UpgradeRefused(fmt::format("{}: {} output validators, each of which must accept: 2025-09 has one output validator, "
                                     "so the package is not upgraded (merge them into one first)",
                                     from.string(), p.output_validators.size()));
  UpgradeReport report;
  report.from_format = std::string(package::format_name(p.format));
  // Made absolute so that a bare name such as "new" still has a parent folder to build in.
  const fs::path target = fs::absolute(out);
  // For "new" and process 4711 this is ".new.upgrade-4711". Being a sibling, it can be moved to
  // the target by a plain rename. The leading dot also makes copy_tree pass over it when the
  // target lies inside the package being upgraded.
  std::string hidden(1, '.');
  hidden += target.filename().string();
  hidden += ".upgrade-" + std::to_string(::getpid());
  const fs::path tmp = target.parent_path() / hidden;
  fs::remove_all(tmp, ec);
  try {
    Upgrader(p, tmp, report).run();
    // Errors are ignored, as the target need not exist. A folder that has been filled in the
    // meantime is not deleted, and the rename then fails and ends in the handler below.
    fs::remove(target, ec);  // an empty folder
    fs::rename(tmp, target);
  } catch (...) {
    // Uses the error code form so that a failing cleanup does not replace the exception being
    // passed on.
    fs::remove_all(tmp, ec);
    throw;
  }
  // Faults found while reading do not stop the upgrade; the report only mentions that they were
  // carried over.
  if (faults.count() > 0)
    report.changes.push_back(fmt::format("the package's {} fault{} (above) came along", faults.count(), faults.count() == 1 ? "" : "s"));
  return report;
}

}  // namespace jury
