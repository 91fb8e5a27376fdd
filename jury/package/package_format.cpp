// problem.yaml read by the rules of the package's own format (package_format.h says what
// differs): the version told, every key checked against the format's table (another format's key
// named with both), the types, the validation, the limits and factors with the format's defaults,
// constants, and the legacy .timelimit file.
#include "package/package_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "base/files.h"

namespace jury::package {
namespace fs = std::filesystem;

std::string_view format_name(Format f) {
  switch (f) {
    case Format::legacy: return "legacy";
    case Format::legacy_icpc: return "legacy-icpc";
    case Format::draft: return "2023-07-draft";
    case Format::v2025_09: return "2025-09";
  }
  return "?";
}

unsigned format_bit(Format f) {
  switch (f) {
    case Format::legacy: return kLegacy;
    case Format::legacy_icpc: return kLegacyIcpc;
    case Format::draft: return kDraft;
    case Format::v2025_09: return k2025;
  }
  return 0;
}

// Turns a table's mask into words for a message. L | D is 1 | 2 | 4 = 7; the legacy-icpc bit goes,
// 5 is left, and the text is "legacy and 2023-07-draft". kLegacyIcpc alone keeps its bit and is
// named; 0 gives an empty string.
std::string formats_text(unsigned bits) {
  // legacy-icpc is legacy's subset: a key of both is named as legacy's.
  if (bits & kLegacy) bits &= ~unsigned{kLegacyIcpc};
  std::vector<std::string> names;
  for (Format f : {Format::legacy, Format::legacy_icpc, Format::draft, Format::v2025_09})
    if (bits & format_bit(f)) names.emplace_back(format_name(f));
  std::string out;
  // The first name gets no separator, the last " and ", those between ", ": a mask of 13 reads
  // "legacy, 2023-07-draft and 2025-09". Testing i == 0 first keeps " and " away from a single
  // name.
  for (std::size_t i = 0; i < names.size(); ++i)
    out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return out;
}

// The prefix is only for the message: the lookup uses the bare key, so a caller must pass the
// table of the map the key stands in. The result is text, not a recorded fault; callers add it
// with the key's line.
std::string key_fault(Format f, std::string_view key, std::span<const FormatKey> keys, std::string_view prefix) {
  const auto it = std::find_if(keys.begin(), keys.end(), [&](const FormatKey& k) { return k.name == key; });
  const std::string shown = std::string(prefix) + std::string(key);
  if (it == keys.end()) return "unknown key '" + shown + "'";
  if (it->formats & format_bit(f)) return {};
  std::string s = fmt::format("'{}' is a key of {}, not of {}", shown, formats_text(it->formats), format_name(f));
  // A key has one hint, whichever format lacks it, so the text has to read well after the name of
  // each of them. For type in a legacy-icpc package it gives "(legacy-icpc says validation)".
  if (!it->instead.empty()) s += fmt::format(" ({} says {})", format_name(f), it->instead);
  return s;
}

std::vector<std::string> split_flags(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // Each turn skips blanks, then takes a run of non-blanks. Quotes and backslashes mean nothing
  // here, so a flag cannot contain a blank. The cast to unsigned char matters because isspace is
  // undefined for a negative char, which a UTF-8 byte can be.
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const std::size_t from = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    // After trailing blanks both positions stand at the end, and this test keeps an empty word
    // out; a blank string gives no words.
    if (i > from) out.emplace_back(s.substr(from, i - from));
  }
  return out;
}

namespace {

// L is both legacy formats, LS legacy without legacy-icpc. Rows with LS, such as type and grading,
// are therefore faults in a legacy-icpc package although legacy has them.
constexpr unsigned L = kLegacy | kLegacyIcpc, LS = kLegacy, D = kDraft, N = k2025;

// problem.yaml's keys, by format.
constexpr FormatKey kTopKeys[] = {
    {"problem_format_version", L | D | N},
    {"name", L | D | N},
    {"uuid", L | D | N},
    {"type", LS | D | N, "validation"},
    {"version", D | N},
    {"author", L | D, "credits.authors"},
    {"credits", D | N, "author"},
    {"source", L | D | N},
    {"source_url", L | D, "source: {name, url}"},
    {"license", L | D | N},
    {"rights_owner", L | D | N},
    {"embargo_until", D | N},
    {"embargo-until", D, "embargo_until"},
    {"limits", L | D | N},
    {"validation", L | D, "type: interactive, scoring or multi-pass, and a custom validator in output_validator/"},
    {"validator_flags", L | D, "output_validator_args in test_group.yaml"},
    {"keywords", L | D | N},
    {"grading", LS, "max_score and score_aggregation in test_group.yaml"},
    {"scoring", D, "max_score and score_aggregation in test_group.yaml"},
    {"languages", D | N},
    {"constants", D | N},
    {"allow_file_writing", D | N},
};

constexpr FormatKey kLimitKeys[] = {
    {"time_multiplier", L, "time_multipliers.ac_to_time_limit"},
    {"time_safety_margin", L, "time_multipliers.time_limit_to_tle"},
    {"time_multipliers", D | N, "time_multiplier and time_safety_margin"},
    {"time_limit", D | N, "no limit: it is inferred (judging tools write a .timelimit file)"},
    {"time_resolution", D | N},
    {"memory", L | D | N},
    {"output", L | D | N},
    {"code", L | D | N},
    {"compilation_time", L | D | N},
    {"compilation_memory", L | D | N},
    {"validation_time", L | D | N},
    {"validation_memory", L | D | N},
    {"validation_output", L | D | N},
    {"validation_passes", D | N, "no passes: multi-pass validation is the draft's"},
};

bool one_of(const std::string& s, std::initializer_list<const char*> set) {
  return std::any_of(set.begin(), set.end(), [&](const char* x) { return s == x; });
}

// A missing key, a null, a list and a map all come back as an empty string, so callers that must
// tell those apart look at the node first.
std::string scalar(const YAML::Node& n) { return n && n.IsScalar() ? n.as<std::string>() : std::string(); }

// Fills one Package from one problem.yaml. The steps share y_, the parsed map, and p_.format,
// which version() sets before the others branch on it. An object is for a single run: names, types
// and languages are inserted into what the Package already holds.
class ProblemYaml {
 public:
  ProblemYaml(Package& p, Faults& f) : p_(p), f_(f) {}

  // False means there was no map to read and the Package was left as it came. Faults in keys and
  // values are recorded in f_ and still end in true, so a caller has to look at the faults too.
  bool run() {
    const fs::path file = p_.root / "problem.yaml";
    if (!fs::is_regular_file(file)) {
      f_.add("problem.yaml", "missing (a package needs it)");
      return false;
    }
    try {
      y_ = YAML::LoadFile(file.string());
    } catch (const YAML::Exception& e) {
      // yaml-cpp counts lines from 0, hence the + 1. A file that cannot be opened also arrives
      // here, since BadFile is a YAML::Exception.
      f_.add("problem.yaml:" + std::to_string(e.mark.line + 1), "not YAML: " + e.msg);
      return false;
    }
    if (y_.IsNull()) y_ = YAML::Node(YAML::NodeType::Map);  // legacy allows an empty problem.yaml
    if (!y_.IsMap()) {
      f_.add("problem.yaml", "not a map of keys");
      return false;
    }
    // Must come first: the key table, the defaults and the rules of the later steps depend on
    // p_.format. The loop below only reports a key of another format; the later steps decide
    // whether to read it.
    version();
    for (const auto& kv : y_)
      if (const std::string bad = key_fault(p_.format, kv.first.as<std::string>(), kTopKeys, ""); !bad.empty())
        f_.add(at(kv.first), bad);
    required();
    names();
    types();
    license();
    limits();
    constants();
    languages();
    // Comes after limits(), because its note for the newer formats depends on whether
    // p_.time_limit has been set.
    timelimit_file();
    return true;
  }

 private:
  std::string at(const YAML::Node& n) const { return "problem.yaml:" + std::to_string(n.Mark().line + 1); }

  // The format: problem_format_version, legacy without it.
  void version() {
    const YAML::Node v = y_["problem_format_version"];
    // Tests for a missing key. A key with no value is a null node and passes, gives an empty text
    // and ends in the last branch as an unknown version read as 2025-09.
    if (!v) {
      p_.format = Format::legacy;
      p_.format_version.clear();
      p_.format_why = "problem.yaml names no problem_format_version";
      return;
    }
    p_.format_version = scalar(v);
    p_.format_why = "problem_format_version: " + p_.format_version;
    const std::string& s = p_.format_version;
    if (s == "legacy") {
      p_.format = Format::legacy;
    } else if (s == "legacy-icpc") {
      p_.format = Format::legacy_icpc;
    } else if (s == "2023-07-draft") {
      p_.format = Format::draft;
    } else if (s == "2025-09") {
      p_.format = Format::v2025_09;
    } else if (s == "2023-07") {
      p_.format = Format::draft;
      f_.add(at(v), "problem_format_version \"2023-07\" is no version (the draft was renamed 2025-09 when finished): read as "
                    "2023-07-draft");
    } else if (s == "draft") {
      p_.format = Format::v2025_09;
      f_.note("problem_format_version \"draft\": read as 2025-09, the last version the draft became");
    } else {
      p_.format = Format::v2025_09;
      f_.add(at(v), "unknown problem_format_version '" + s + "' (legacy, legacy-icpc, 2023-07-draft, 2025-09): read as 2025-09");
    }
  }

  void required() {
    std::vector<const char*> need;
    if (p_.format == Format::v2025_09) need = {"problem_format_version", "name", "uuid"};
    if (p_.format == Format::draft) need = {"name"};
    for (const char* k : need)
      if (!y_[k]) f_.add("problem.yaml", std::string("the required key '") + k + "' is missing");
    if (const YAML::Node u = y_["uuid"]; u && (!u.IsScalar() || u.as<std::string>().empty())) f_.add(at(u), "uuid is not a string");
  }

  void names() {
    const YAML::Node n = y_["name"];
    if (!n) return;
    if (n.IsScalar()) {
      p_.name_languages.insert("en");
      p_.title = n.as<std::string>();
    } else if (n.IsMap() && p_.format != Format::legacy && p_.format != Format::legacy_icpc) {
      // "en" wins wherever it stands; without it the first name met stays. {sv: Summa, en: Sum}
      // gives Summa, then Sum, while {en: Sum, sv: Summa} keeps Sum, since the title is no longer
      // empty by then.
      for (const auto& kv : n) {
        p_.name_languages.insert(kv.first.as<std::string>());
        if (kv.second.IsScalar() && (p_.title.empty() || kv.first.as<std::string>() == "en")) p_.title = kv.second.as<std::string>();
      }
    } else {
      f_.add(at(n), p_.format == Format::legacy || p_.format == Format::legacy_icpc
                        ? "name is not a string (legacy: one name, in the statement's language)"
                        : "name is neither a string nor a map of languages to names");
    }
  }

  // Three sources settle p_.types in this order: the type key, the validation key, then the
  // defaults. The booleans are derived only from the finished set.
  void types() {
    const bool legacy = p_.format == Format::legacy || p_.format == Format::legacy_icpc;
    if (const YAML::Node t = y_["type"]) {
      std::vector<std::string> types;
      if (t.IsScalar()) {
        types = split_flags(t.as<std::string>());
        if (types.size() > 1)
          f_.add(at(t), "type '" + t.as<std::string>() + "' is several words in one string (a list is written [" +
                            types[0] + ", ...]): read as the list");
      } else if (t.IsSequence() && !legacy) {
        for (const auto& x : t) types.push_back(scalar(x));
      } else {
        f_.add(at(t), legacy ? "type is pass-fail or scoring" : "type is a string or a list of strings");
      }
      for (const std::string& v : types) {
        const bool known = legacy ? one_of(v, {"pass-fail", "scoring"})
                                  : one_of(v, {"pass-fail", "scoring", "multi-pass", "interactive", "submit-answer"});
        if (!known)
          f_.add(at(t), legacy && one_of(v, {"multi-pass", "interactive", "submit-answer"})
                            ? "type '" + v + "' is a 2023-07-draft and 2025-09 type, not a legacy one (legacy says validation: custom interactive)"
                            : "unknown type '" + v + "'");
        // The type is kept even after a fault. A legacy package with type: interactive is thus
        // reported and still read as interactive.
        p_.types.insert(v);
      }
      // Looks only at what the type key gave, as validation has not been read yet. pass-fail with
      // scoring is reported here, and further down scoring wins and pass-fail is erased.
      auto both = [&](const char* a, const char* b) { return p_.types.contains(a) && p_.types.contains(b); };
      if (both("pass-fail", "scoring") || both("submit-answer", "multi-pass") || both("submit-answer", "interactive"))
        f_.add(at(t), "type combines kinds that exclude each other");
    }
    // validation: default, or custom followed by score, interactive (legacy), multipass (the draft).
    if (const YAML::Node v = y_["validation"]; v && p_.format != Format::v2025_09) {
      const std::vector<std::string> words = split_flags(scalar(v));
      // The test for no words must stand first, or words[0] would read past the end of an empty
      // list. A validation that is a list or a map also ends here, since scalar() makes it empty
      // text.
      if (words.empty() || !one_of(words[0], {"default", "custom"}) || (words[0] == "default" && words.size() > 1)) {
        f_.add(at(v), "validation is 'default' or 'custom' followed by its options");
      } else if (words[0] == "custom") {
        p_.custom_output = true;
        // Starts at 1, past "custom". "custom score interactive" adds scoring and interactive;
        // "custom" alone adds nothing, and with no type key the defaults below give pass-fail. An
        // option of another format, such as multipass in legacy, is reported and not applied.
        for (std::size_t i = 1; i < words.size(); ++i) {
          const std::string& w = words[i];
          if (w == "interactive") {
            p_.types.insert("interactive");
          } else if (w == "score" && p_.format != Format::legacy_icpc) {
            p_.types.insert("scoring");
            p_.types.erase("pass-fail");
          } else if (w == "multipass" && p_.format == Format::draft) {
            p_.types.insert("multi-pass");
          } else {
            f_.add(at(v), fmt::format("validation option '{}' is not one of {}", w,
                                      p_.format == Format::legacy_icpc ? "legacy-icpc's: interactive"
                                      : p_.format == Format::legacy    ? "legacy's: score, interactive"
                                                                       : "the draft's: score, interactive, multipass"));
          }
        }
      }
    }
    // interactive alone does not say how a run is graded, so pass-fail is added: {interactive}
    // becomes {interactive, pass-fail}.
    if (p_.types.empty() || (p_.types.size() == 1 && p_.types.contains("interactive"))) p_.types.insert("pass-fail");
    if (p_.types.contains("scoring")) p_.types.erase("pass-fail");
    p_.interactive = p_.types.contains("interactive");
    p_.multi_pass = p_.types.contains("multi-pass");
    p_.scoring = p_.types.contains("scoring");
    // validator_flags (legacy, the draft): before every output validator's own arguments, the
    // default validator's too.
    if (const YAML::Node v = y_["validator_flags"]; v && p_.format != Format::v2025_09) {
      if (!v.IsScalar()) f_.add(at(v), "validator_flags is a string of flags");
      p_.validator_flags = split_flags(scalar(v));
    }
    if (const YAML::Node g = y_["grading"]; g && g.IsMap() && scalar(g["objective"]) == "min")
      f_.not_judged("format feature not supported", "problem.yaml grading.objective min (scores that are better when lower)");
  }

  void license() {
    if (const YAML::Node l = y_["license"]) {
      const std::string v = scalar(l);
      if (!one_of(v, {"unknown", "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission"}))
        f_.add(at(l), "unknown license '" + v + "'");
      if (v == "public domain" && y_["rights_owner"]) f_.add(at(y_["rights_owner"]), "rights_owner is set for a public domain problem");
    }
    if (const YAML::Node c = y_["credits"]; c && c.IsMap() && p_.format == Format::v2025_09)
      for (const auto& kv : c) {
        const std::string k = kv.first.as<std::string>();
        if (!one_of(k, {"authors", "contributors", "testers", "packagers", "acknowledgements", "translators"}))
          f_.add(at(kv.first), "unknown key 'credits." + k + "'");
      }
    if (const YAML::Node k = y_["keywords"]; k && p_.format == Format::v2025_09 && !k.IsSequence())
      f_.add(at(k), "keywords is a list of strings");
  }

  // True means v was written, not that the value is in range: a number below lo is reported and
  // still handed back. If the key is absent or its value no number, v keeps what it held, which is
  // how callers keep their defaults.
  bool number(const YAML::Node& n, const std::string& key, double& v, double lo) {
    if (!n) return false;
    try {
      v = n.as<double>();
    } catch (const YAML::Exception&) {
      f_.add(at(n), key + " is not a number");
      return false;
    }
    // Written as !(v >= lo) so that a NaN, which YAML spells .nan, is reported too; v < lo would
    // be false for it.
    if (!(v >= lo)) f_.add(at(n), fmt::format("{} is below {}", key, lo));
    return true;
  }

  void limits() {
    const bool legacy = p_.format == Format::legacy || p_.format == Format::legacy_icpc;
    if (legacy) {
      // Set before the return for a missing limits map, so a legacy package without one still gets
      // 5 and 2. The other formats start from what the Package came with.
      p_.ac_to_time_limit = 5;  // time_multiplier
      p_.time_limit_to_tle = 2;  // time_safety_margin
    }
    const YAML::Node l = y_["limits"];
    if (!l) return;
    if (!l.IsMap()) {
      f_.add(at(l), "limits is not a map");
      return;
    }
    for (const auto& kv : l)
      if (const std::string bad = key_fault(p_.format, kv.first.as<std::string>(), kLimitKeys, "limits."); !bad.empty())
        f_.add(at(kv.first), bad);
    if (legacy) {
      number(l["time_multiplier"], "limits.time_multiplier", p_.ac_to_time_limit, 1);
      number(l["time_safety_margin"], "limits.time_safety_margin", p_.time_limit_to_tle, 1);
    } else {
      if (const YAML::Node m = l["time_multipliers"]) {
        for (const auto& kv : m) {
          const std::string k = kv.first.as<std::string>();
          if (!one_of(k, {"ac_to_time_limit", "time_limit_to_tle"})) f_.add(at(kv.first), "unknown key 'limits.time_multipliers." + k + "'");
        }
        number(m["ac_to_time_limit"], "ac_to_time_limit", p_.ac_to_time_limit, 1);
        number(m["time_limit_to_tle"], "time_limit_to_tle", p_.time_limit_to_tle, 1);
      }
      double v = 0;
      if (number(l["time_limit"], "time_limit", v, 0)) {
        p_.time_limit = v;
        p_.time_limit_from = "problem.yaml";
      }
      number(l["time_resolution"], "time_resolution", p_.resolution, 0);
      // A resolution of 0 passes number()'s bound and a negative one is only reported, so both are
      // replaced by 1 here.
      if (p_.resolution <= 0) p_.resolution = 1;
      if (number(l["validation_passes"], "validation_passes", v, 2)) p_.validation_passes = static_cast<int>(v);
    }
    double v = 0;
    if (number(l["memory"], "memory", v, 1)) p_.memory_mib = static_cast<long>(v);
    if (number(l["output"], "output", v, 1)) p_.output_mib = static_cast<long>(v);
    if (number(l["validation_time"], "validation_time", v, 1)) p_.validation_time = v;
    if (number(l["validation_memory"], "validation_memory", v, 1)) p_.validation_memory_mib = static_cast<long>(v);
  }

  void constants() {
    const YAML::Node c = y_["constants"];
    if (!c || p_.format == Format::legacy || p_.format == Format::legacy_icpc) return;
    if (!c.IsMap()) {
      f_.add(at(c), "constants is not a map of names to values");
      return;
    }
    for (const auto& kv : c) {
      const std::string k = kv.first.as<std::string>();
      if (!kv.second.IsScalar()) {
        f_.add(at(kv.first), "constants." + k + " is not a single value");
        continue;
      }
      p_.constants[k] = kv.second.as<std::string>();
    }
    if (const YAML::Node s = c["stack_mib"]) {
      try {
        p_.stack_mib = s.as<long>();
        // The throw joins the handler of a failed conversion such as 1.5. The value is stored
        // before this test, hence the reset there: without it a 0 would stay in p_.stack_mib after
        // its fault.
        if (*p_.stack_mib < 1) throw YAML::Exception(s.Mark(), "below 1");
      } catch (const YAML::Exception&) {
        f_.add(at(s), "constants.stack_mib is not a whole number of MiB above 0");
        p_.stack_mib.reset();
      }
    }
  }

  // languages (the draft, 2025-09): `all` (the default) or a list of the format's language codes
  // (the format's table has codes this jury does not judge, so none is refused here); the
  // submissions' languages must be among them.
  void languages() {
    const YAML::Node l = y_["languages"];
    if (!l || p_.format == Format::legacy || p_.format == Format::legacy_icpc) return;
    if (l.IsScalar() && l.as<std::string>() == "all") return;
    if (!l.IsSequence()) {
      f_.add(at(l), "languages is `all` or a list of language codes");
      return;
    }
    for (const auto& v : l) p_.languages.insert(scalar(v));
  }

  // .timelimit: a file of judging tools, in no version of the format. A legacy package has no
  // other way to state its limit, so its file is read as the limit, said in a note; the other
  // formats state theirs in problem.yaml and their file is left alone, said too.
  void timelimit_file() {
    const fs::path file = p_.root / ".timelimit";
    if (!fs::is_regular_file(file)) return;
    const bool legacy = p_.format == Format::legacy || p_.format == Format::legacy_icpc;
    if (!legacy) {
      f_.note(fmt::format(".timelimit is no file of the {} format: not read ({})", format_name(p_.format),
                          p_.time_limit ? "problem.yaml states the limit" : "the limit is inferred"));
      return;
    }
    // Splitting drops the newline at the end, so "1\n" is one word; "1 s" is two and is refused.
    const std::vector<std::string> words = split_flags(read_file(file));
    double v = 0;
    try {
      std::size_t used = 0;
      if (words.size() != 1) throw std::invalid_argument("not one number");
      // stod stops at the first character it cannot use: "2s" gives 2 with used at 1, short of the
      // word's 2 characters, and is refused below. It also takes "nan" and "inf", which the tests
      // of v > 0 and isfinite turn away.
      v = std::stod(words[0], &used);
      if (used != words[0].size() || !(v > 0) || !std::isfinite(v)) throw std::invalid_argument("not a positive number");
    } catch (const std::exception&) {
      // Also reached by stod's own exceptions, for text that is no number or is out of range. The
      // package then goes on with no limit from this file.
      f_.add(".timelimit", "not one positive number of seconds");
      return;
    }
    p_.time_limit = v;
    p_.time_limit_from = ".timelimit";
    f_.note(fmt::format("time limit {} from .timelimit: a file of judging tools that the legacy format does not "
                        "define (it infers the limit); read as the limit, the inferred one shown beside it",
                        seconds_text(v)));
  }

  Package& p_;
  Faults& f_;
  YAML::Node y_;
};

}  // namespace

bool read_problem_yaml(Package& p, Faults& f) { return ProblemYaml(p, f).run(); }

}  // namespace jury::package
