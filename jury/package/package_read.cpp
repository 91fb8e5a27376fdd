// The package check's first step: the package found (a folder, or a .zip unpacked), its
// problem.yaml read key by key (an unknown key is an error), the statements, file names and text
// files, the test data with its groups, and the programs (input validators, output validator,
// submissions by folder).
#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "base/files.h"
#include "package/package.h"
#include "process.h"

namespace jury::package {
namespace fs = std::filesystem;

namespace {

bool one_of(const std::string& s, std::initializer_list<const char*> set) {
  return std::any_of(set.begin(), set.end(), [&](const char* x) { return s == x; });
}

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
  if (t.starts_with("\xEF\xBB\xBF")) return "starts with a byte order mark";
  if (t.find('\r') != std::string::npos) return "has a carriage return (CRLF line ends?)";
  if (!t.empty() && t.back() != '\n') return "has no final line feed";
  for (std::size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > t.size()) return "is not UTF-8 (byte " + std::to_string(i + 1) + ")";
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(t[i + k]) >> 6) != 2) return "is not UTF-8 (byte " + std::to_string(i + 1) + ")";
    i += len;
  }
  return {};
}

bool text_file(const fs::path& p) {
  const std::string e = p.extension().string();
  return one_of(e, {".yaml", ".md", ".tex", ".cpp", ".cc", ".h", ".hpp", ".py", ".interaction", ".ans", ".txt"});
}

bool cpp_file(const fs::path& p) { return one_of(p.extension().string(), {".cpp", ".cc", ".cxx", ".c++"}); }

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string list(const std::set<std::string>& s) {
  std::string out = "[";
  for (const auto& x : s) out += (out.size() > 1 ? ", " : "") + x;
  return out + "]";
}

class Reader {
 public:
  Reader(const CheckOptions& o, const fs::path& work, Package& p, Faults& f) : o_(o), work_(work), p_(p), f_(f) {}

  bool run() {
    if (!locate()) return false;
    if (!read_problem_yaml()) return false;
    read_layout();
    read_data();
    read_programs();
    return true;
  }

 private:
  bool locate() {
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
      if (tops.size() == 1 && fs::is_directory(tops[0])) {
        p_.root = tops[0];
      } else {
        p_.root = into;
      }
      p_.name = p_.root == into ? o_.package.stem().string() : p_.root.filename().string();
    } else if (fs::is_directory(o_.package, ec)) {
      p_.root = fs::weakly_canonical(o_.package);
      p_.name = p_.root.filename().string();
    } else {
      f_.add("", "no such package folder or .zip");
      return false;
    }
    bool lower = !p_.name.empty();
    for (char c : p_.name)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) lower = false;
    if (!lower) f_.add("", "the package's name '" + p_.name + "' is not [a-z0-9]+");
    return true;
  }

  bool read_problem_yaml() {
    const fs::path file = p_.root / "problem.yaml";
    if (!fs::is_regular_file(file)) {
      f_.add("problem.yaml", "missing (a package needs it)");
      return false;
    }
    YAML::Node y;
    try {
      y = YAML::LoadFile(file.string());
    } catch (const YAML::Exception& e) {
      f_.add("problem.yaml:" + std::to_string(e.mark.line + 1), "not YAML: " + e.msg);
      return false;
    }
    if (!y.IsMap()) {
      f_.add("problem.yaml", "not a map of keys");
      return false;
    }
    auto at = [](const YAML::Node& n) { return "problem.yaml:" + std::to_string(n.Mark().line + 1); };
    auto unknown = [&](const YAML::Node& map, std::initializer_list<const char*> keys, const std::string& prefix) {
      for (const auto& kv : map) {
        const std::string k = kv.first.as<std::string>();
        if (!one_of(k, keys)) f_.add(at(kv.first), "unknown key '" + prefix + k + "'");
      }
    };
    unknown(y,
            {"problem_format_version", "name", "uuid", "type", "version", "credits", "source", "license",
             "rights_owner", "embargo_until", "limits", "keywords", "languages", "allow_file_writing", "constants"},
            "");
    for (const char* k : {"problem_format_version", "name", "uuid"})
      if (!y[k]) f_.add("problem.yaml", std::string("the required key '") + k + "' is missing");
    if (y["problem_format_version"] && (!y["problem_format_version"].IsScalar() || y["problem_format_version"].as<std::string>() != "2025-09"))
      f_.add(at(y["problem_format_version"]), "problem_format_version is not \"2025-09\"");
    if (y["uuid"] && (!y["uuid"].IsScalar() || y["uuid"].as<std::string>().empty())) f_.add(at(y["uuid"]), "uuid is not a string");
    if (const YAML::Node n = y["name"]) {
      if (n.IsScalar()) {
        p_.name_languages.insert("en");
      } else if (n.IsMap()) {
        for (const auto& kv : n) p_.name_languages.insert(kv.first.as<std::string>());
      } else {
        f_.add(at(n), "name is neither a string nor a map of languages to names");
      }
    }
    if (const YAML::Node t = y["type"]) {
      std::vector<std::string> types;
      if (t.IsScalar()) types.push_back(t.as<std::string>());
      if (t.IsSequence())
        for (const auto& x : t) types.push_back(x.as<std::string>());
      for (const std::string& v : types) {
        if (!one_of(v, {"pass-fail", "scoring", "multi-pass", "interactive", "submit-answer"}))
          f_.add(at(t), "unknown type '" + v + "'");
        p_.types.insert(v);
      }
      auto both = [&](const char* a, const char* b) { return p_.types.contains(a) && p_.types.contains(b); };
      if (both("pass-fail", "scoring") || both("submit-answer", "multi-pass") || both("submit-answer", "interactive"))
        f_.add(at(t), "type combines kinds that exclude each other");
    }
    if (p_.types.empty()) p_.types.insert("pass-fail");
    p_.interactive = p_.types.contains("interactive");
    if (const YAML::Node l = y["license"]) {
      const std::string v = l.as<std::string>();
      if (!one_of(v, {"unknown", "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission"}))
        f_.add(at(l), "unknown license '" + v + "'");
      if (v == "public domain" && y["rights_owner"]) f_.add(at(y["rights_owner"]), "rights_owner is set for a public domain problem");
    }
    if (const YAML::Node c = y["credits"]; c && c.IsMap())
      unknown(c, {"authors", "contributors", "testers", "packagers", "acknowledgements", "translators"}, "credits.");
    if (const YAML::Node l = y["limits"]) {
      if (!l.IsMap()) {
        f_.add(at(l), "limits is not a map");
      } else {
        unknown(l,
                {"time_multipliers", "time_limit", "time_resolution", "memory", "output", "code", "compilation_time",
                 "compilation_memory", "validation_time", "validation_memory", "validation_output", "validation_passes"},
                "limits.");
        auto number = [&](const YAML::Node& n, const char* key, double& v, double lo) {
          if (!n) return false;
          try {
            v = n.as<double>();
          } catch (const YAML::Exception&) {
            f_.add(at(n), std::string(key) + " is not a number");
            return false;
          }
          if (!(v >= lo)) f_.add(at(n), std::string(key) + " is below " + fmt::format("{}", lo));
          return true;
        };
        if (const YAML::Node m = l["time_multipliers"]) {
          unknown(m, {"ac_to_time_limit", "time_limit_to_tle"}, "limits.time_multipliers.");
          number(m["ac_to_time_limit"], "ac_to_time_limit", p_.ac_to_time_limit, 1);
          number(m["time_limit_to_tle"], "time_limit_to_tle", p_.time_limit_to_tle, 1);
        }
        double v = 0;
        if (number(l["time_limit"], "time_limit", v, 0)) p_.time_limit = v;
        number(l["time_resolution"], "time_resolution", p_.resolution, 0);
        if (number(l["memory"], "memory", v, 1)) p_.memory_mib = static_cast<long>(v);
        if (number(l["output"], "output", v, 1)) p_.output_mib = static_cast<long>(v);
        if (number(l["validation_time"], "validation_time", v, 1)) p_.validation_time = v;
        if (number(l["validation_memory"], "validation_memory", v, 1)) p_.validation_memory_mib = static_cast<long>(v);
      }
    }
    if (const YAML::Node c = y["constants"]) {
      if (!c.IsMap()) {
        f_.add(at(c), "constants is not a map of names to values");
      } else if (const YAML::Node s = c["stack_mib"]) {
        try {
          p_.stack_mib = s.as<long>();
          if (*p_.stack_mib < 1) throw YAML::Exception(s.Mark(), "below 1");
        } catch (const YAML::Exception&) {
          f_.add(at(s), "constants.stack_mib is not a whole number of MiB above 0");
          p_.stack_mib.reset();
        }
      }
    }
    return true;
  }

  void read_layout() {
    for (const char* dir : {"statement", "data/secret", "submissions", "input_validators"})
      if (!fs::is_directory(p_.root / dir)) f_.add(dir, "missing (a package needs it)");
    // Statements: problem.<lang>.{md,tex,pdf}; their languages must be the name's.
    std::set<std::string> langs;
    if (fs::is_directory(p_.root / "statement"))
      for (const auto& e : fs::directory_iterator(p_.root / "statement")) {
        const std::string n = e.path().filename().string();
        if (!n.starts_with("problem.")) continue;
        const std::string ext = e.path().extension().string();
        if (!one_of(ext, {".md", ".tex", ".pdf"})) continue;
        langs.insert(e.path().stem().extension().string().substr(1));
      }
    if (fs::is_directory(p_.root / "statement") && langs.empty())
      f_.add("statement", "no statement (problem.<language>.md, .tex or .pdf)");
    if (!langs.empty() && !p_.name_languages.empty() && langs != p_.name_languages)
      f_.add("problem.yaml", "the name's languages " + list(p_.name_languages) + " are not the statements' " + list(langs));
    if (p_.interactive && !fs::exists(p_.root / "output_validator"))
      f_.add("output_validator", "missing (an interactive problem needs it)");
    if (fs::exists(p_.root / "output_validators"))
      f_.add("output_validators", "the folder is named output_validator (one validator)");
    // Names and text files everywhere (names starting with '.' or '-' are not part of a package).
    for (auto it = fs::recursive_directory_iterator(p_.root); it != fs::recursive_directory_iterator(); ++it) {
      const std::string n = it->path().filename().string();
      if (n.starts_with('.') || n.starts_with('-')) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      const std::string r = p_.rel(it->path());
      if (!valid_name(n)) f_.add(r, "the file name does not match [a-zA-Z0-9_][a-zA-Z0-9_.-]*");
      if (it->is_regular_file() && text_file(it->path()) && !r.starts_with("data/invalid_input/")) {
        if (const std::string f = text_fault(slurp(it->path())); !f.empty()) f_.add(r, "the text file " + f);
      }
      if (it->is_regular_file() && r.ends_with(".yaml") && it->path().filename() == "testdata.yaml")
        f_.add(r, "the old name of test_group.yaml");
    }
  }

  void read_group_yaml(const fs::path& file, const std::string& group) {
    YAML::Node y;
    try {
      y = YAML::LoadFile(file.string());
    } catch (const YAML::Exception& e) {
      f_.add(p_.rel(file) + ":" + std::to_string(e.mark.line + 1), "not YAML: " + e.msg);
      return;
    }
    if (y.IsNull()) return;
    if (!y.IsMap()) {
      f_.add(p_.rel(file), "not a map of keys");
      return;
    }
    for (const auto& kv : y) {
      const std::string k = kv.first.as<std::string>();
      const std::string where = p_.rel(file) + ":" + std::to_string(kv.first.Mark().line + 1);
      if (!one_of(k, {"args", "input_validator_args", "p_.output_validatorargs", "input_visualizer_args",
                      "output_visualizer_args", "static_validator_args", "full_feedback", "max_score",
                      "score_aggregation", "require_pass", "static_validation_score"})) {
        f_.add(where, "unknown key '" + k + "'");
        continue;
      }
      if (k.ends_with("_args") || k == "args") {
        if (kv.second.IsScalar()) {
          f_.add(where, k + " is a string; it must be a list of strings");
        } else if (k == "input_validator_args" && kv.second.IsSequence()) {
          p_.validator_args[group][""] = kv.second.as<std::vector<std::string>>();
        } else if (k == "input_validator_args" && kv.second.IsMap()) {
          for (const auto& v : kv.second)
            p_.validator_args[group][v.first.as<std::string>()] = v.second.as<std::vector<std::string>>();
        }
      }
    }
  }

  void add_cases(const fs::path& dir, const std::string& prefix, const std::string& group, bool answers,
                 std::vector<Case>& into) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (n.starts_with('.') || n.starts_with('-')) continue;
      if (e.is_directory()) {
        // The groups of data/secret are read on their own.
        if (!n.ends_with(".files") && !(prefix == "secret/" && group.empty())) f_.add(p_.rel(e.path()), group == "sample" ? "sample/ holds no groups" : "groups do not nest");
        continue;
      }
      if (n.ends_with(".in")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& in : files) {
      const std::string stem = in.filename().string().substr(0, in.filename().string().size() - 3);
      Case c{prefix + stem, group, in, in.parent_path() / (stem + ".ans")};
      if (answers && !fs::exists(c.ans)) f_.add(p_.rel(c.ans), "missing (every test case needs its answer)");
      const fs::path interaction = in.parent_path() / (stem + ".interaction");
      if (fs::exists(interaction)) {
        if (!p_.interactive) f_.add(p_.rel(interaction), "an interaction file in a problem that is not interactive");
        for (const char* ext : {".in.download", ".ans.download"})
          if (!fs::exists(in.parent_path() / (stem + ext)))
            f_.add(p_.rel(in.parent_path() / (stem + ext)), "missing (an .interaction needs it)");
      }
      into.push_back(std::move(c));
    }
  }

  void read_data() {
    const fs::path data = p_.root / "data";
    if (fs::is_directory(data / "sample")) {
      if (fs::exists(data / "sample" / "test_group.yaml")) read_group_yaml(data / "sample" / "test_group.yaml", "sample");
      add_cases(data / "sample", "sample/", "sample", true, p_.cases);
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
      if (!groups.empty() && loose) f_.add("data/secret", "holds both test groups and loose test cases");
      add_cases(data / "secret", "secret/", "", true, p_.cases);
      for (const fs::path& g : groups) {
        const std::string name = g.filename().string();
        if (!fs::exists(g / "test_group.yaml")) {
          f_.add(p_.rel(g), "a folder in data/secret without test_group.yaml");
          continue;
        }
        read_group_yaml(g / "test_group.yaml", name);
        add_cases(g, "secret/" + name + "/", name, true, p_.cases);
      }
    }
    if (fs::is_directory(data / "invalid_input")) add_cases(data / "invalid_input", "invalid_input/", "invalid_input", false, p_.invalid);
    std::sort(p_.cases.begin(), p_.cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    if (fs::is_directory(data / "secret") &&
        std::none_of(p_.cases.begin(), p_.cases.end(), [](const Case& c) { return c.name.starts_with("secret/"); }))
      f_.add("data/secret", "holds no test case");
  }

  void add_program(const fs::path& entry, const std::string& folder, std::vector<Program>& into) {
    Program p;
    p.entry = entry;
    p.rel = p_.rel(entry);
    p.folder = folder;
    p.name = fs::is_directory(entry) ? entry.filename().string() : entry.stem().string();
    if (fs::is_directory(entry)) {
      if (fs::exists(entry / "build") || fs::exists(entry / "run")) {
        f_.add(p.rel, "build and run scripts are not judged here (only C++ sources)");
        return;
      }
      bool any = false;
      for (const auto& e : fs::directory_iterator(entry)) any = any || cpp_file(e.path());
      if (!any) {
        f_.add(p.rel, "no C++ source in the folder (Python and other languages are not judged here)");
        return;
      }
    } else if (!cpp_file(entry)) {
      f_.add(p.rel, "not a C++ source (Python and other languages are not judged here)");
      return;
    }
    into.push_back(std::move(p));
  }

  void read_programs() {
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
    for (const fs::path& e : entries(p_.root / "input_validators")) add_program(e, "", p_.validators);
    if (fs::is_directory(p_.root / "input_validators") && p_.validators.empty())
      f_.add("input_validators", "holds no validator");
    if (fs::exists(p_.root / "output_validator")) {
      std::vector<Program> ov;
      add_program(p_.root / "output_validator", "", ov);
      if (!ov.empty()) p_.output_validator = std::move(ov.front());
    }
    for (const fs::path& d : entries(p_.root / "submissions")) {
      if (!fs::is_directory(d)) continue;
      for (const fs::path& e : entries(d)) add_program(e, d.filename().string(), p_.submissions);
    }
    if (std::none_of(p_.submissions.begin(), p_.submissions.end(), [](const Program& p) { return p.folder == "accepted"; }))
      f_.add("submissions/accepted", "no accepted submission (a package needs one)");
  }

  const CheckOptions& o_;
  fs::path work_;
  Package& p_;
  Faults& f_;
};

}  // namespace

bool read_package(const CheckOptions& o, const fs::path& work, Package& p, Faults& f) {
  return Reader(o, work, p, f).run();
}

}  // namespace jury::package
