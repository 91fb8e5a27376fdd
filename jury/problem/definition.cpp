// Reading problem.yaml strictly: every key is known, every field is there, every bound agrees
// with the others. The first fault is a DefinitionError "FILE:LINE: KEY: why".
#include "problem/definition.h"

#include "judging/default_validator.h"
#include "problem/input_layout.h"
#include "judging/languages.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace jury {

// The pointer goes into limits, so it holds only as long as that vector is neither changed nor
// destroyed. The loader refuses a repeated bound name, so the first match is the sole one, and
// nullptr is how its checks learn that a name is not a bound.
const Bound* Definition::bound(const std::string& name) const {
  for (const auto& b : limits)
    if (b.name == name) return &b;
  return nullptr;
}

// With several protocol bounds the first in the definition's order is returned; the loader sets no
// limit on their number.
const Bound* Definition::protocol_bound() const {
  for (const auto& b : limits)
    if (b.protocol) return &b;
  return nullptr;
}

bool Definition::declares_strategy(std::string_view name) const {
  return std::find(stress_strategies.begin(), stress_strategies.end(), name) != stress_strategies.end();
}

// The loader calls this while it checks the reference, catches, mutation and divergences, so
// programs must be filled before those checks. The pointer goes into programs and nullptr means an
// unknown program.
const Expectation* Definition::expectation(const std::string& program) const {
  for (const auto& [name, e] : programs)
    if (name == program) return &e;
  return nullptr;
}

// The sample is listed just when it has tests, because the loader lets it be empty, whereas it
// refuses any other group without a test.
std::vector<std::string> Definition::group_names() const {
  std::vector<std::string> names;
  if (!sample.tests.empty()) names.push_back("sample");
  for (const auto& g : groups) names.push_back(g.name);
  return names;
}

// An empty list of names gives true, as std::all_of does on an empty range.
bool Expectation::accepted_on(const std::vector<std::string>& names) const {
  return std::all_of(names.begin(), names.end(), [&](const std::string& g) { return in(g).only_accepted(); });
}

// Exactly one of call and file is set by the loader. A fixed file tests/edge.in gives "edge", a
// call "random n=5 seed=1" gives "random".
std::string TestEntry::stem() const { return call ? call->generator : file.stem().string(); }

// A call gives its text as written, a fixed file gives "file " and the path as the definition
// wrote it, not the resolved path.
std::string TestEntry::text() const { return call ? call->text : "file " + file_text; }

namespace {

// A dependent end has no number of its own, so the name of the bound it refers to stands for it:
// max 100000 gives "100000", max n gives "n".
std::string end_text(const BoundEnd& e) { return e.value ? std::to_string(*e.value) : e.ref; }

// 2, 1.5, 0.25: the shortest decimal text of a figure of the definition.
std::string fmt_number(double v) {
  // A stream's default format drops trailing zeros, so 2.0 becomes "2", and it keeps six
  // significant digits. std::to_string would give "2.000000".
  std::ostringstream o;
  o << v;
  return o.str();
}

// "\\x1b": a control character as a message shows it.
std::string fmt_hex(unsigned char c) {
  static constexpr char hex[] = "0123456789abcdef";
  // The high four bits come first: 0x1b gives 1 and then 11, which is 'b'. The unsigned parameter
  // keeps both indexes within 0..15.
  return std::string("\\x") + hex[c >> 4] + hex[c & 15];
}

// Plain range comparisons keep the test to ASCII whatever the locale, and they are defined for a
// negative char too, which std::islower is not.
bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// [a-z_][a-z0-9_]*
bool is_name(std::string_view s) {
  // The emptiness test must stay in front, since s[0] is read right after it.
  return !s.empty() && (lower(s[0]) || s[0] == '_') &&
         std::all_of(s.begin(), s.end(), [](char c) { return lower(c) || digit(c) || c == '_'; });
}

// -?(0|[1-9][0-9]*)
bool is_integer(std::string_view s) {
  // The sign is dropped before the leading-zero test, so "-12" and "-0" pass while "007", "-",
  // "+5" and "1e5" do not. The length is not limited here; integer() finds out whether the value
  // fits 64 bits.
  if (s.starts_with('-')) s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), digit) && (s.size() == 1 || s[0] != '0');
}

// [a-z0-9]+
bool is_package(std::string_view s) {
  // Unlike is_name this takes a leading digit and refuses the underscore.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return lower(c) || digit(c); });
}

// [a-z0-9_]+
bool is_group_name(std::string_view s) {
  // Unlike is_name this takes a leading digit, so "2_paths" is a group name though not a program
  // name. The stems of fixed test files follow the same rule.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return lower(c) || digit(c) || c == '_'; });
}

// 8-4-4-4-12 lower-case hexadecimal digits
bool is_uuid(std::string_view s) {
  // 32 digits and 4 dashes make 36 characters. With the length settled first, the fixed dash
  // positions below are within the text.
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !(digit(s[i]) || (s[i] >= 'a' && s[i] <= 'f'))) return false;
  }
  return true;
}

// One "{{...}}" of a statement: where it starts, its length, what is inside.
struct Placeholder {
  // inner is a view into the scanned statement, so a Placeholder must not outlive that string.
  std::size_t at, length;
  std::string_view inner;
};

// Every "{{TEXT}}" with no '}' in TEXT, left to right.
std::vector<Placeholder> placeholders(std::string_view s) {
  std::vector<Placeholder> out;
  // from is where the next search starts; it grows on each round, so the loop ends when no opening
  // or no closing brace is left.
  for (std::size_t from = 0;;) {
    const std::size_t open = s.find("{{", from);
    if (open == std::string_view::npos) return out;
    const std::size_t close = s.find('}', open + 2);
    // Without a '}' after this opening no later one can be closed either, so the scan is over.
    if (close == std::string_view::npos) return out;
    if (close + 1 < s.size() && s[close + 1] == '}') {
      // For "{{n_max}}" starting at 4, close is 11, which gives a length of 11 + 2 - 4 = 9 and 11
      // - 4 - 2 = 5 characters inside.
      out.push_back({open, close + 2 - open, s.substr(open + 2, close - open - 2)});
      from = close + 2;
    } else {
      // A single '}' does not close the placeholder. The search resumes one character after the
      // opening, so in "{{a} {{n_max}}" the second one is still found.
      from = open + 1;
    }
  }
}

// "BOUND_min" or "BOUND_max": the bound and the side; nothing otherwise.
std::optional<std::pair<std::string, bool>> bound_side(std::string_view inner) {
  // The second member of the result is true for the min side: "n_max" gives {"n", false}. Only the
  // last suffix counts, so "x_min_max" is the max of a bound x_min.
  const bool min = inner.ends_with("_min"), max = inner.ends_with("_max");
  if (!min && !max) return std::nullopt;
  // Both suffixes are four characters long. A bare "_max" leaves an empty name, which is_name
  // refuses.
  const std::string_view name = inner.substr(0, inner.size() - 4);
  if (!is_name(name)) return std::nullopt;
  return std::pair{std::string(name), min};
}

}  // namespace

// The figures of the problem a statement may name besides the bounds.
constexpr std::array<std::string_view, 3> kFigures{"time_limit", "memory_mib", "stack_mib"};

// Fills the placeholders of one statement by copying the text between them and putting each value
// in its place. An empty or unknown language falls back to the default statement. It relies on the
// check that load_definition made: on a Definition put together another way, a placeholder without
// its bound would dereference a null pointer.
std::string Definition::statement_text(const std::string& language) const {
  const auto it = language.empty() ? statements.end() : statements.find(language);
  const std::string& statement = it == statements.end() ? this->statement : it->second;
  std::string out;
  // done is the position in the statement up to which the text has been dealt with.
  std::size_t done = 0;
  for (const Placeholder& p : placeholders(statement)) {
    std::string value;
    if (p.inner == "time_limit") {
      value = fmt_number(time.seconds);
    } else if (p.inner == "memory_mib") {
      value = std::to_string(memory_mib);
    } else if (p.inner == "stack_mib") {
      value = std::to_string(stack_mib);
    } else if (const auto side = bound_side(p.inner)) {
      const Bound* b = bound(side->first);
      // A dependent end prints the other bound's name, so {{m_max}} reads "n" where m's max is n.
      value = end_text(*(side->second ? b->min : b->max));  // load_definition made sure every placeholder has its value
    } else {
      // Since done is not moved, the placeholder itself is copied as plain text with the next
      // piece.
      continue;
    }
    // In "1 <= n <= {{n_max}}." the placeholder is at 10 and 9 long: ten characters are copied,
    // then the value, done becomes 19, and the final append adds the full stop.
    out.append(statement, done, p.at - done);
    out += value;
    done = p.at + p.length;
  }
  out.append(statement, done);
  return out;
}

namespace {

// A refusal on one line: the message quotes what the file holds (a key, a value, the YAML
// reader's words about a character), so line breaks and other control characters in it are
// shown escaped.
DefinitionError refusal(std::string_view message) {
  // Builds the exception and leaves the throw to the caller, which lets the compiler see that
  // fail() does not return. Bytes from 0x80 up are kept, so UTF-8 text in a message stays
  // readable.
  std::string out;
  for (const char c : message) {
    // Where char is signed, a byte of a UTF-8 sequence is negative and would pass the test for u <
    // 0x20, so the comparison needs the unsigned value.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (u < 0x20 || u == 0x7f) out += fmt_hex(u);
    else out += c;
  }
  return DefinitionError(out);
}

// A language code of a statement and a name: en, de, nl, pt-BR, zh-Hant.
bool is_language(std::string_view s) {
  // at walks through the code once. First come two or three lower-case letters, then any number of
  // parts made of a dash and two to eight letters or digits.
  std::size_t at = 0;
  while (at < s.size() && lower(s[at])) ++at;
  if (at < 2 || at > 3) return false;
  while (at < s.size()) {
    // at moves past the dash, so "en-" leaves a part of length 0 and is refused below, as is
    // "en--US".
    if (s[at++] != '-') return false;
    const std::size_t from = at;
    while (at < s.size() && std::isalnum(static_cast<unsigned char>(s[at]))) ++at;
    if (at - from < 2 || at - from > 8) return false;
  }
  return true;
}

// Reads one file; every check knows the node it is about, for the line of the message.
class Loader {
 public:
  // `text`, when given, is the file's YAML, read in place of the file.
  explicit Loader(const fs::path& file, std::optional<std::string_view> text = std::nullopt)
      : file_(file), text_(text), shown_(shown_path(file)) {}

  // Reads the keys in an order the checks depend on, not in the order of the file: limits before
  // the statement that names them, the output validator before the arguments meant for it, the
  // test groups before the programs that refer to them, the programs before everything that names
  // a program. The caller gets a complete Definition or the exception for the first fault met in
  // this order.
  Definition load() {
    YAML::Node root;
    try {
      root = text_ ? YAML::Load(std::string(*text_)) : YAML::LoadFile(file_.string());
    } catch (const YAML::BadFile&) {
      throw refusal(shown_ + ": cannot read the file");
    } catch (const YAML::Exception& e) {
      throw refusal(shown_ + ":" + std::to_string(std::max(e.mark.line + 1, 1)) + ": " + e.msg);
    }
    Definition d;
    d.file = file_;
    // A bare "problem.yaml" has an empty parent path; "." stands in for it so that files can be
    // joined to dir.
    d.dir = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
    // The id is the name of the folder that holds the file. Making the path absolute and normal
    // first gives a name even for "problem.yaml" or "./problem.yaml", whose own parent is empty or
    // ".".
    d.id = fs::absolute(file_).lexically_normal().parent_path().filename().string();
    // keys() and the lookups after it take the root for a map, so this has to come first.
    if (!root.IsMap()) fail(root, "(top)", "the file is not a map of keys");
    // Being in this list only makes a key known. Whether it is required is decided below, by
    // need() and text() or by a test for its presence.
    keys(root, "", {"name", "package", "uuid", "type", "statement", "credits", "rights_owner", "license", "limits",
                    "stress_strategies",
                    "time_limit", "memory_mib", "stack_mib", "output_mib", "reference", "validator", "generator",
                    "output_validator", "programs", "tests", "stress", "divergences", "input",
                    "invalid_inputs", "mutation", "output_validator_args"});
    d.names = per_language(root, "name");
    d.package = text(root, "package");
    if (!is_package(d.package))
      fail(root["package"], "package", "'" + d.package + "' is not [a-z0-9]+");
    d.uuid = text(root, "uuid");
    if (!is_uuid(d.uuid))
      fail(root["uuid"], "uuid", "'" + d.uuid + "' is not a lower-case UUID (8-4-4-4-12 hexadecimal digits)");
    d.type = text(root, "type");
    if (d.type != "batch" && d.type != "interactive")
      fail(root["type"], "type", "'" + d.type + "' is neither batch nor interactive");
    d.statements = per_language(root, "statement");
    // Both maps are sorted by language code, so equal lists mean equal sets of languages. A plain
    // name counts as "en": beside a statement in de and en it is refused as "en" against "de, en".
    if (std::string a = languages(d.names), b = languages(d.statements); a != b)
      fail(root["name"], "name", "its languages (" + a + ") are not the statement's (" + b + "): give the name in each");
    d.name = in_english(d.names);
    d.statement = in_english(d.statements);
    if (root["credits"]) d.credits = text(root, "credits");
    if (root["rights_owner"]) d.rights_owner = text(root, "rights_owner");
    if (root["license"]) {
      d.license = text(root, "license");
      static const std::set<std::string> licenses{"unknown", "public domain", "cc0", "cc by", "cc by-sa",
                                                  "educational", "permission"};
      if (!licenses.count(d.license))
        fail(root["license"], "license",
             "'" + d.license + "' is not unknown, public domain, cc0, cc by, cc by-sa, educational or permission");
      if (d.license == "public domain" && root["rights_owner"])
        fail(root["rights_owner"], "rights_owner", "a public domain problem has no rights owner");
    }
    // The limits come before the statement check, which looks up every bound that a placeholder
    // names.
    read_limits(need(root, "limits", ""), d);
    check_statement(root["statement"], d);
    read_time(need(root, "time_limit", ""), d);
    d.memory_mib = static_cast<long>(integer(need(root, "memory_mib", ""), "memory_mib", 1, 1 << 20));
    // The stack can be at most the memory limit and equals it when not given, so memory_mib has to
    // be read first.
    d.stack_mib = root["stack_mib"] ? static_cast<long>(integer(root["stack_mib"], "stack_mib", 1, d.memory_mib))
                                    : d.memory_mib;
    if (root["output_mib"]) d.output_mib = static_cast<long>(integer(root["output_mib"], "output_mib", 1, 1 << 16));
    d.reference = name_field(root, "reference", "");
    d.validator = name_field(root, "validator", "");
    d.generator = name_field(root, "generator", "");
    // This must precede every validator_args() call, on the next lines and within the tests,
    // because an unset output_validator is what tells it to apply the default validator's options.
    if (const YAML::Node ov = root["output_validator"]) read_output_validator(ov, d);
    if (d.type == "interactive" && !d.output_validator)
      fail(root, "output_validator", "missing: an interactive problem names its interactor");
    if (const YAML::Node args = root["output_validator_args"])
      d.output_validator_args = validator_args(args, "output_validator_args", d);
    // The tests come before the programs, since a program's expectations may be given per test
    // group and each such name is checked against d.groups.
    read_tests(need(root, "tests", ""), d);
    read_programs(need(root, "programs", ""), d);
    // d.reference is set well before read_programs(), which checks the reference's verdicts as it
    // meets the name; that the name turned up at all can be told only now.
    if (!d.expectation(d.reference))
      fail(root["reference"], "reference", "'" + d.reference + "' is not one of the programs");
    // A test's catches name programs, which were not yet known when the tests were read, so they
    // are checked in a second pass.
    check_catches(root["tests"], d);
    if (const YAML::Node stress = root["stress"]) d.stress = calls(stress, "stress");
    if (const YAML::Node st = root["stress_strategies"]) read_strategies(st, d);
    if (const YAML::Node div = root["divergences"]) read_divergences(div, d);
    // The layout reader gets the limits and a callback into fail(), so a fault it reports carries
    // this file's name and line like the others.
    if (const YAML::Node in = root["input"])
      d.input = read_input_layout(in, d.limits, [this](const YAML::Node& at, const std::string& key, const std::string& why) {
        fail(at, key, why);
      });
    // Waits for the input layout, as a protocol bound must not occur on one of its lines.
    check_protocol_bounds(root["limits"], d);
    if (const YAML::Node inv = root["invalid_inputs"]) read_invalid(inv, d);
    if (const YAML::Node m = root["mutation"]) read_mutation(m, d);
    if (d.type == "interactive") {
      // A max that names another bound is refused here too: value is set just for an integer.
      const Bound* q = d.bound("queries");
      if (!q || !q->max || !q->max->value)
        fail(root["limits"], "limits.queries", "an interactive problem needs a queries bound with an integer max");
    }
    return d;
  }

 private:
  [[noreturn]] void fail(const YAML::Node& at, const std::string& key, const std::string& why) const {
    const int line = at.IsDefined() && at.Mark().line >= 0 ? at.Mark().line + 1 : 1;
    throw refusal(shown_ + ":" + std::to_string(line) + ": " + key + ": " + why);
  }
  // A top-level key has an empty path and stands alone, without a leading dot.
  static std::string join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }

  // A key of a map: a single value (YAML also allows a list or a map as a key). Every map is
  // read through keys() or no_repeats() first, so the loops after them may take keys as text.
  std::string key_text(const YAML::Node& key, const std::string& path) {
    if (!key.IsScalar()) fail(key, path.empty() ? "(top)" : path, "a key that is not a single value");
    return key.Scalar();
  }
  // The node must be a map whose keys are all among `known`, none twice.
  void keys(const YAML::Node& map, const std::string& path, std::initializer_list<std::string_view> known) {
    // yaml-cpp accepts a repeated key and a lookup then finds only one of the entries, so the
    // repeats have to be looked for here. The caller makes sure that the node is a map.
    std::set<std::string> seen;
    for (const auto& kv : map) {
      const std::string k = key_text(kv.first, path);
      if (std::find(known.begin(), known.end(), k) == known.end())
        fail(kv.first, join(path, k), "unknown key");
      if (!seen.insert(k).second) fail(kv.first, join(path, k), "given twice");
    }
  }
  // For maps whose keys the definition chooses itself, such as bounds, programs and groups: any
  // name is let through here and the caller checks its form.
  void no_repeats(const YAML::Node& map, const std::string& path) {
    std::set<std::string> seen;
    for (const auto& kv : map) {
      const std::string k = key_text(kv.first, path);
      if (!seen.insert(k).second) fail(kv.first, join(path, k), "given twice");
    }
  }
  YAML::Node need(const YAML::Node& map, const std::string& key, const std::string& path) {
    // On a const node a lookup gives an undefined node for a missing key and leaves the map as it
    // was. A key written without a value is defined, as null, so it passes here and is left to the
    // caller's check.
    const YAML::Node n = map[key];
    if (!n) fail(map, join(path, key), "missing");
    return n;
  }
  std::string scalar(const YAML::Node& n, const std::string& key) {
    // A key without a value is null in YAML, not a scalar, so it is refused here; a quoted empty
    // string gets through.
    if (!n.IsScalar()) fail(n, key, "is not a single value");
    return n.Scalar();
  }
  // The value of a required key as non-empty text. For an optional key the caller first tests that
  // it is there, since need() would refuse its absence.
  std::string text(const YAML::Node& map, const std::string& key, const std::string& path = "") {
    const std::string s = scalar(need(map, key, path), join(path, key));
    if (s.empty()) fail(map[key], join(path, key), "is empty");
    return s;
  }
  // A text in English, or a map of language codes to texts.
  std::map<std::string, std::string> per_language(const YAML::Node& map, const std::string& key) {
    const YAML::Node n = need(map, key, "");
    // A plain text is stored under "en", so the rest of the loader deals with a map in either
    // case.
    if (!n.IsMap()) return {{"en", text(map, key)}};
    // in_english() takes the first entry when there is no English one, so the map must not be
    // empty.
    if (n.size() == 0) fail(n, key, "is an empty map of languages");
    no_repeats(n, key);
    std::map<std::string, std::string> out;
    for (const auto& kv : n) {
      const std::string lang = kv.first.as<std::string>();
      if (!is_language(lang)) fail(kv.first, key + "." + lang, "'" + lang + "' is not a language code (en, de, pt-BR)");
      // Reads through the map again by key, which gives the fault a path such as name.de.
      out[lang] = text(n, lang, key);
    }
    return out;
  }
  static std::string languages(const std::map<std::string, std::string>& texts) {
    std::string out;
    for (const auto& [lang, text] : texts) out += (out.empty() ? "" : ", ") + lang;
    return out;
  }
  // Without English the first code in alphabetical order is taken: of de and nl it is de. The map
  // must not be empty.
  static std::string in_english(const std::map<std::string, std::string>& texts) {
    const auto en = texts.find("en");
    return en != texts.end() ? en->second : texts.begin()->second;
  }
  std::string name_field(const YAML::Node& map, const std::string& key, const std::string& path) {
    const std::string s = text(map, key, path);
    if (!is_name(s)) fail(map[key], join(path, key), "'" + s + "' is not a lower-case name");
    return s;
  }
  // Reads a strict decimal integer within lo..hi, both ends included. The form is checked before
  // std::stoll, which by itself would accept "+5", leading spaces or the 12 of "12abc".
  long long integer(const YAML::Node& n, const std::string& key, long long lo, long long hi) {
    const std::string s = scalar(n, key);
    if (!is_integer(s)) fail(n, key, "'" + s + "' is not an integer");
    long long v = 0;
    try {
      v = std::stoll(s);
    } catch (const std::exception&) {
      // The form is already known to be right, so the one thing std::stoll can object to is the
      // size.
      fail(n, key, s + " does not fit 64 bits");
    }
    if (v < lo || v > hi) fail(n, key, s + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
  }
  // Reads a decimal figure within lo..hi, both ends included. std::stod stops at the first
  // character it cannot use, so the number of characters it took is compared with the whole
  // length: "1.5s" gives 3 of 4 and is refused.
  double number(const YAML::Node& n, const std::string& key, double lo, double hi) {
    const std::string s = scalar(n, key);
    double v = 0;
    std::size_t used = 0;
    try {
      v = std::stod(s, &used);
    } catch (const std::exception&) {
      // A failed conversion is given the count 0, which differs from the length of any non-empty
      // text; the empty text, where both are 0, has its own test below.
      used = 0;
    }
    if (used != s.size() || s.empty()) fail(n, key, "'" + s + "' is not a number");
    // Written as a negation so that "nan", which std::stod accepts, is refused: each comparison
    // with it is false.
    if (!(v >= lo && v <= hi)) {
      std::ostringstream o;
      o << s << " is outside " << lo << ".." << hi;
      fail(n, key, o.str());
    }
    return v;
  }

  // Works in passes over the bounds: read them all, check that each name refers to a bound,
  // compare the ends, then check the sums. A bound may name one that stands later in the file, so
  // no reference can be checked before the first pass is complete, and lowest() and highest()
  // dereference what the second pass has made sure of.
  void read_limits(const YAML::Node& map, Definition& d) {
    if (!map.IsMap() || map.size() == 0) fail(map, "limits", "is not a map of bounds");
    no_repeats(map, "limits");
    // Kept so that the later passes can still report the line of a bound, which the Bound itself
    // does not hold.
    std::map<std::string, YAML::Node> where;  // bound name -> its node
    for (const auto& kv : map) {
      Bound b;
      b.name = kv.first.as<std::string>();
      const std::string key = "limits." + b.name;
      if (!is_name(b.name)) fail(kv.first, key, "'" + b.name + "' is not a lower-case name");
      if (!kv.second.IsMap()) fail(kv.second, key, "is not a map with min, max and doc");
      keys(kv.second, key, {"min", "max", "doc", "protocol"});
      if (const YAML::Node p = kv.second["protocol"]) b.protocol = flag(p, key + ".protocol");
      // An integer starts with a digit or '-' and a name with a letter or '_', so no text is both.
      // "1e5" is neither and is refused.
      for (const char* side : {"min", "max"}) {
        const YAML::Node v = kv.second[side];
        if (!v) continue;
        const std::string s = scalar(v, key + "." + side);
        BoundEnd e;
        if (is_integer(s))
          e.value = integer(v, key + "." + side, LLONG_MIN, LLONG_MAX);
        else if (is_name(s))
          e.ref = s;
        else
          fail(v, key + "." + side, "'" + s + "' is neither an integer nor the name of a bound");
        (std::string(side) == "min" ? b.min : b.max) = e;
      }
      // One end is enough; the missing one is taken as unbounded in the checks that follow.
      if (!b.min && !b.max) fail(kv.second, key, "has neither min nor max");
      b.doc = text(kv.second, "doc", key);
      where[b.name] = kv.second;
      // The name is used for the node map just above because this move leaves b without its
      // content.
      d.limits.push_back(std::move(b));
    }
    // Every name refers to another bound; the range each end can take must leave room for a value.
    for (const auto& b : d.limits) {
      for (const char* side : {"min", "max"}) {
        const auto& e = std::string(side) == "min" ? b.min : b.max;
        if (!e || e->value) continue;
        const std::string key = "limits." + b.name + "." + side;
        // Catches only a bound that names itself directly; longer circles are found by the depth
        // count in lowest() and highest().
        if (e->ref == b.name) fail(where[b.name][side], key, "a bound cannot be bounded by itself");
        if (!d.bound(e->ref)) fail(where[b.name][side], key, "names '" + e->ref + "', which is not a bound");
      }
    }
    // Compares the least value min can take with the greatest max can take. With n in 5..10, a
    // bound with min n and max 3 gives 5 > 3 and is refused, while max 7 passes, since n = 5
    // leaves room. A side without a number, because an end is missing on the way, is not compared.
    for (const auto& b : d.limits) {
      const auto lo = lowest(d, b, 0);
      const auto hi = highest(d, b, 0);
      if (lo && hi && *lo > *hi) {
        const YAML::Node at = where[b.name]["min"] ? where[b.name]["min"] : where[b.name];
        fail(at, "limits." + b.name + ".min",
             "min " + end_text(*b.min) + " is above max " + end_text(*b.max) + " (" + std::to_string(*lo) + " > " +
                 std::to_string(*hi) + ")");
      }
    }
    // A sum over a file below the largest single value leaves that value unreachable.
    for (const auto& b : d.limits) {
      // Applies by name alone, to a bound called sum_X whose max is an integer.
      if (!b.name.starts_with("sum_") || !b.max || !b.max->value) continue;
      // The prefix "sum_" is four characters, so sum_n is compared with n. If there is no bound of
      // that name, the sum is left unchecked.
      const Bound* one = d.bound(b.name.substr(4));
      if (!one) continue;
      const auto hi = highest(d, *one, 0);
      // With n up to 200000, a sum_n of at most 100000 is refused; 200000 itself is accepted. A
      // dependent max of n is followed to its number first.
      if (hi && *b.max->value < *hi)
        fail(where[b.name]["max"], "limits." + b.name + ".max",
             std::to_string(*b.max->value) + " is below " + one->name + "'s max " + std::to_string(*hi) +
                 ", which one test alone may reach");
    }
  }
  // The least value a bound's min can take (following dependent ends), or none.
  std::optional<long long> lowest(const Definition& d, const Bound& b, int depth) {
    // A chain without a repeat passes each bound at most once, so with 3 bounds the depth stays at
    // 2 or below. Going beyond the number of bounds means that one has come round again, and
    // without this test the recursion would not end.
    if (depth > static_cast<int>(d.limits.size())) cycle(d, b);
    if (!b.min) return std::nullopt;
    if (b.min->value) return b.min->value;
    // The dereference relies on the pass in read_limits() that checked that each referenced name
    // is a bound.
    return lowest(d, *d.bound(b.min->ref), depth + 1);
  }
  // The mirror of lowest() along the max ends: where m's max is n and n's max is 10, m's highest
  // is 10. It gives nothing if the chain ends at a bound without a max.
  std::optional<long long> highest(const Definition& d, const Bound& b, int depth) {
    if (depth > static_cast<int>(d.limits.size())) cycle(d, b);
    if (!b.max) return std::nullopt;
    if (b.max->value) return b.max->value;
    return highest(d, *d.bound(b.max->ref), depth + 1);
  }
  [[noreturn]] void cycle(const Definition&, const Bound& b) {
    throw refusal(shown_ + ":1: limits." + b.name + ": the dependent bounds name each other in a cycle");
  }

  void check_statement(const YAML::Node& node, const Definition& d) {
    for (const auto& [lang, statement] : d.statements) {
      // A plain statement sits in the map under "en" while its node is a scalar and has no "en" to
      // look up, so the node itself is used.
      const bool one = node.IsScalar();
      check_placeholders(one ? node : node[lang], one ? "statement" : "statement." + lang, statement, d);
    }
  }
  void check_placeholders(const YAML::Node& at, const std::string& key, const std::string& statement, const Definition& d) {
    // Makes sure that statement_text() finds a value for each placeholder: a figure, or an
    // existing end of an existing bound. The two must accept the same set, so a new figure has to
    // be added to kFigures and to statement_text().
    for (const Placeholder& p : placeholders(statement)) {
      const std::string inner(p.inner);
      if (std::find(kFigures.begin(), kFigures.end(), p.inner) != kFigures.end()) continue;
      const auto side = bound_side(p.inner);
      if (!side) fail(at, key,
                       "{{" + inner + "}} is not {{BOUND_min}}, {{BOUND_max}}, {{time_limit}}, {{memory_mib}} or {{stack_mib}}");
      const Bound* b = d.bound(side->first);
      if (!b) fail(at, key, "{{" + inner + "}} names '" + side->first + "', which is not a bound");
      const char* name = side->second ? "min" : "max";
      if (!(side->second ? b->min : b->max)) fail(at, key, "{{" + inner + "}}: the bound has no " + name);
    }
  }

  void read_time(const YAML::Node& map, Definition& d) {
    if (!map.IsMap()) fail(map, "time_limit", "is not a map");
    keys(map, "time_limit", {"seconds", "ac_to_time_limit", "time_limit_to_tle", "resolution", "repeats"});
    d.time.ac_to_time_limit = number(need(map, "ac_to_time_limit", "time_limit"), "time_limit.ac_to_time_limit", 1, 100);
    d.time.time_limit_to_tle = number(need(map, "time_limit_to_tle", "time_limit"), "time_limit.time_limit_to_tle", 1, 100);
    d.time.resolution = number(need(map, "resolution", "time_limit"), "time_limit.resolution", 0.001, 60);
    d.time.repeats = static_cast<int>(integer(need(map, "repeats", "time_limit"), "time_limit.repeats", 5, 1000));
    const YAML::Node seconds = need(map, "seconds", "time_limit");
    d.time.seconds = number(seconds, "time_limit.seconds", 0.001, 3600);
    // Decimal fractions are inexact in binary: 0.3 / 0.1 comes out just below 3. The quotient is
    // therefore compared with the nearest whole number within 1e-6; 2.5 seconds at a resolution of
    // 1 is 0.5 off and is refused.
    const double steps = d.time.seconds / d.time.resolution;
    if (std::abs(steps - std::round(steps)) > 1e-6)
      fail(seconds, "time_limit.seconds",
           scalar(seconds, "time_limit.seconds") + " is not a multiple of the resolution " +
               scalar(map["resolution"], "time_limit.resolution"));
  }

  // Splits a call at white space: "random n=5 seed=1" gives the generator random and the arguments
  // n = 5 and seed = 1, in the order written. Quotes have no meaning here, so a value cannot hold
  // a space.
  Call call(const YAML::Node& n, const std::string& key) {
    Call c;
    c.text = scalar(n, key);
    std::istringstream in(c.text);
    std::string word;
    if (!(in >> c.generator)) fail(n, key, "an empty generator call");
    if (!is_name(c.generator)) fail(n, key, "'" + c.generator + "' is not a generator name");
    while (in >> word) {
      // The first '=' separates key from value, so "k=a=b" gives k the value "a=b". Both sides
      // must be non-empty: "=5" and "n=" are refused.
      const auto eq = word.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == word.size())
        fail(n, key, "'" + word + "' is not key=value");
      std::string k = word.substr(0, eq);
      for (const auto& a : c.args)
        if (a.first == k) fail(n, key, "'" + k + "' is given twice");
      c.args.emplace_back(std::move(k), word.substr(eq + 1));
    }
    // A missing seed is refused rather than filled in, so the text of a call states it. Its value
    // is not looked at here.
    if (std::none_of(c.args.begin(), c.args.end(), [](const auto& a) { return a.first == "seed"; }))
      fail(n, key, "'" + c.text + "' has no seed=S");
    return c;
  }
  std::vector<Call> calls(const YAML::Node& list, const std::string& key) {
    if (!list.IsSequence() || list.size() == 0) fail(list, key, "is not a list of generator calls");
    std::vector<Call> out;
    // Positions in messages count from 1, so the first call is stress[1].
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(call(list[i], key + "[" + std::to_string(i + 1) + "]"));
    return out;
  }
  // A file named in the definition: relative to its folder, inside it, and there.
  fs::path problem_file(const YAML::Node& n, const std::string& key, const Definition& d, std::string& as_written) {
    as_written = scalar(n, key);
    // Normalising resolves inner "..": tests/../a.in becomes a.in and is fine, while a/../../b.in
    // becomes ../b.in and is refused for its first part. The rel.empty() test stands before
    // *rel.begin(), which needs a part to exist.
    const fs::path rel = fs::path(as_written).lexically_normal();
    if (as_written.empty() || rel.is_absolute() || rel.empty() || *rel.begin() == "..")
      fail(n, key, "'" + as_written + "' is not a path inside the problem's folder");
    const fs::path file = d.dir / rel;
    if (!fs::is_regular_file(file)) fail(n, key, "no file " + file.string());
    return file;
  }
  // A generator call, or {call: ..., why: ...} / {file: ..., why: ..., catches: [...], interaction: ...}.
  TestEntry entry(const YAML::Node& n, const std::string& key, const Definition& d, bool sample) {
    // The entry leaves here with exactly one of call and file set, which TestEntry's stem() and
    // text() rely on.
    TestEntry e;
    if (n.IsScalar()) {
      e.call = call(n, key);
      return e;
    }
    if (!n.IsMap()) fail(n, key, "is neither a generator call nor a map with call or file");
    keys(n, key, {"call", "file", "why", "catches", "interaction"});
    if (n["call"] && n["file"]) fail(n, key, "has both call and file");
    if (n["call"]) {
      e.call = call(n["call"], key + ".call");
    } else if (n["file"]) {
      if (!n["why"]) fail(n, key + ".why", "missing: a fixed test file says why it is there");
      e.file = problem_file(n["file"], key + ".file", d, e.file_text);
      // The stem becomes part of the test's name in the built data, hence its restricted
      // characters.
      const std::string stem = e.file.stem().string();
      if (!is_group_name(stem) || e.file.extension() != ".in")
        fail(n["file"], key + ".file", "'" + e.file_text + "' is not NAME.in with NAME of [a-z0-9_]");
    } else {
      fail(n, key, "has neither call nor file");
    }
    if (n["why"]) e.why = text(n, "why", key);
    if (const YAML::Node c = n["catches"]) {
      if (!c.IsSequence() || c.size() == 0) fail(c, key + ".catches", "is not a list of programs");
      // Only the form of the names is checked here, since the programs have not been read yet;
      // check_catches() looks them up.
      for (std::size_t i = 0; i < c.size(); ++i) e.catches.push_back(name_field_of(c[i], key + ".catches"));
    }
    if (const YAML::Node x = n["interaction"]) {
      if (!sample || d.type != "interactive")
        fail(x, key + ".interaction", "only a sample of an interactive problem carries an interaction");
      std::string written;
      e.interaction = problem_file(x, key + ".interaction", d, written);
    }
    return e;
  }
  // A group: its list of tests, or a map {tests: LIST, output_validator_args: [...]}.
  static YAML::Node test_list(const YAML::Node& n) { return n.IsMap() ? n["tests"] : n; }
  // Must follow the same choice as test_list(), so that a message names the path where the list
  // really stands: tests.sample or tests.sample.tests.
  static std::string list_key(const YAML::Node& n, const std::string& key) { return n.IsMap() ? key + ".tests" : key; }
  Group group(const YAML::Node& node, const std::string& name, const std::string& key, bool may_be_empty,
              const Definition& d) {
    Group g;
    g.name = name;
    if (node.IsMap()) {
      keys(node, key, {"tests", "output_validator_args"});
      if (!node["tests"] && !may_be_empty) fail(node, key + ".tests", "missing");
      if (const YAML::Node args = node["output_validator_args"])
        g.output_validator_args = validator_args(args, key + ".output_validator_args", d);
    }
    const YAML::Node list = test_list(node);
    const std::string lkey = list_key(node, key);
    // An undefined list gets this far only for the sample, as the map branch above refuses it for
    // other groups. A sample written with no value at all is null and counts as empty too.
    if (!list.IsDefined() || (may_be_empty && list.IsNull())) return g;  // an empty sample
    if (!list.IsSequence()) fail(list, lkey, "is not a list of tests");
    if (list.size() == 0 && !may_be_empty) fail(list, lkey, "has no test");
    if (list.size() > 99) fail(list, lkey, "has more than 99 tests (test names hold two digits)");
    for (std::size_t i = 0; i < list.size(); ++i)
      g.tests.push_back(entry(list[i], lkey + "[" + std::to_string(i + 1) + "]", d, name == "sample"));
    return g;
  }
  // The output validator's arguments: a list of words. For a problem judged by the default output
  // validator they are its options, and every one must be one it takes.
  std::vector<std::string> validator_args(const YAML::Node& n, const std::string& key, const Definition& d) {
    if (!n.IsSequence()) fail(n, key, "is not a list of arguments ([float_tolerance, 1e-6])");
    std::vector<std::string> args;
    for (std::size_t i = 0; i < n.size(); ++i) {
      args.push_back(scalar(n[i], key + "[" + std::to_string(i + 1) + "]"));
      if (args.back().empty()) fail(n[i], key + "[" + std::to_string(i + 1) + "]", "is empty");
    }
    // Without an output validator of its own the problem is judged by the default one, so the
    // arguments are parsed just to have a wrong one refused; the parsed result is dropped.
    if (!d.output_validator) {
      try {
        parse_default_validator_args(args);
      } catch (const DefaultValidatorArgsError& e) {
        // The reported index can lie past the last argument, where there is no node to point at,
        // so the list as a whole is named then. Otherwise index 0 is shown as [1].
        const bool at_end = e.index >= n.size();
        fail(at_end ? n : n[e.index], at_end ? key : key + "[" + std::to_string(e.index + 1) + "]",
             std::string(e.what()) + " (the default output validator's options)");
      }
    }
    return args;
  }
  void read_tests(const YAML::Node& map, Definition& d) {
    if (!map.IsMap()) fail(map, "tests", "is not a map with sample and groups");
    keys(map, "tests", {"sample", "groups"});
    // The sample key must be there, but the group may be empty; the secret groups below need at
    // least one test each.
    d.sample = group(need(map, "sample", "tests"), "sample", "tests.sample", true, d);
    const YAML::Node groups = need(map, "groups", "tests");
    if (!groups.IsMap() || groups.size() == 0) fail(groups, "tests.groups", "is not a map of test groups");
    no_repeats(groups, "tests.groups");
    for (const auto& kv : groups) {
      const std::string name = kv.first.as<std::string>();
      const std::string key = "tests.groups." + name;
      // The name sample is reserved for the sample group, as group_names() and the per-group
      // expectations use one set of names for both kinds.
      if (!is_group_name(name) || name == "sample")
        fail(kv.first, key, "'" + name + "' is not a group name ([a-z0-9_]+, not sample)");
      d.groups.push_back(group(kv.second, name, key, false, d));
    }
  }
  // Every program a test says it catches is one of the programs.
  void check_catches(const YAML::Node& tests, const Definition& d) {
    // group() added one entry per element of the list, in order, so list[i] is the node that
    // g.tests[i] came from and gives the line for the message.
    const auto check = [&](const Group& g, const YAML::Node& list, const std::string& key) {
      for (std::size_t i = 0; i < g.tests.size(); ++i)
        for (const std::string& p : g.tests[i].catches)
          if (!d.expectation(p))
            fail(list[i]["catches"], key + "[" + std::to_string(i + 1) + "].catches",
                 "'" + p + "' is not one of the programs");
    };
    check(d.sample, test_list(tests["sample"]), list_key(tests["sample"], "tests.sample"));
    for (const auto& g : d.groups)
      check(g, test_list(tests["groups"][g.name]), list_key(tests["groups"][g.name], "tests.groups." + g.name));
  }
  // Like name_field(), but for a node already in hand, such as an element of a list, which has no
  // key to look up.
  std::string name_field_of(const YAML::Node& n, const std::string& key) {
    const std::string s = scalar(n, key);
    if (!is_name(s)) fail(n, key, "'" + s + "' is not a lower-case name");
    return s;
  }
  void read_output_validator(const YAML::Node& n, Definition& d) {
    OutputValidator ov;
    if (n.IsScalar()) {
      ov.program = name_field_of(n, "output_validator");
    } else {
      if (!n.IsMap()) fail(n, "output_validator", "is neither a program name nor a map with program and source");
      keys(n, "output_validator", {"program", "source"});
      ov.program = name_field(n, "program", "output_validator");
      if (n["source"]) {
        // The source may live beside another part of the repository (the judge's folder).
        const std::string written = scalar(n["source"], "output_validator.source");
        // Unlike problem_file() this accepts a path that leads out of the problem's folder, such
        // as ../judge/check.cpp; it still has to be an existing file.
        ov.source = (d.dir / written).lexically_normal();
        if (!fs::is_regular_file(ov.source)) fail(n["source"], "output_validator.source", "no file " + ov.source.string());
      }
    }
    // With no source given it is taken to be PROGRAM.cpp in the problem's folder.
    if (ov.source.empty()) ov.source = d.dir / (ov.program + ".cpp");
    d.output_validator = std::move(ov);
  }
  // A verdict, or a list of failing verdicts.
  VerdictSet verdicts(const YAML::Node& n, const std::string& key) {
    // Shared by both forms, so a single verdict and an element of a list obey the same rules.
    const auto one = [&](const YAML::Node& v, const std::string& k) {
      const std::string s = scalar(v, k);
      if (s == "memory_limit_exceeded")
        fail(v, k, "not an expected verdict (a memory limit exceeded counts as run_time_error)");
      const auto parsed = parse_verdict(s);
      // Names of up to three characters are refused even if parse_verdict() knows them, which
      // leaves the long names as the one spelling in a definition.
      if (!parsed || *parsed == Verdict::judge_error || s.size() <= 3)
        fail(v, k, "'" + s + "' is not accepted, wrong_answer, time_limit_exceeded or run_time_error");
      return *parsed;
    };
    if (!n.IsSequence()) return VerdictSet{one(n, key)};
    if (n.size() == 0) fail(n, key, "is an empty list of verdicts");
    VerdictSet set;
    for (std::size_t i = 0; i < n.size(); ++i) {
      const Verdict v = one(n[i], key);
      // Since accepted stands alone as a plain value, even a list holding nothing else is refused.
      if (v == Verdict::accepted)
        fail(n[i], key, "a list names failing verdicts (every test may pass anyway); accepted stands alone");
      if (set.contains(v)) fail(n[i], key, "'" + std::string(verdict_name(v)) + "' is given twice");
      set.insert(v);
    }
    return set;
  }
  void read_programs(const YAML::Node& map, Definition& d) {
    if (!map.IsMap() || map.size() == 0) fail(map, "programs", "is not a map of programs");
    no_repeats(map, "programs");
    // The name sample is accepted in a program's groups even when the sample has no tests.
    std::set<std::string> groups{"sample"};
    for (const auto& g : d.groups) groups.insert(g.name);
    for (const auto& kv : map) {
      const std::string name = kv.first.as<std::string>();
      const std::string key = "programs." + name;
      if (!is_name(name)) fail(kv.first, key, "'" + name + "' is not a lower-case name");
      if (!kv.second.IsMap()) fail(kv.second, key, "is not a map with expected and why");
      keys(kv.second, key, {"expected", "groups", "why", "source"});
      Expectation e;
      e.verdicts = verdicts(need(kv.second, "expected", key), key + ".expected");
      if (const YAML::Node gs = kv.second["groups"]) {
        if (!gs.IsMap()) fail(gs, key + ".groups", "is not a map of group: verdict");
        no_repeats(gs, key + ".groups");
        for (const auto& g : gs) {
          const std::string group = g.first.as<std::string>();
          if (!groups.count(group)) fail(g.first, key + ".groups." + group, "no such test group");
          // Kept beside the overall verdicts rather than merged into them; a group that is not
          // named here has no entry in the map.
          e.groups[group] = verdicts(g.second, key + ".groups." + group);
        }
      }
      e.why = text(kv.second, "why", key);
      if (const YAML::Node src = kv.second["source"]) {
        std::string written;
        e.source = problem_file(src, key + ".source", d, written);
        const std::string ext = e.source.extension().string();
        const Language* lang = language_by_extension(ext);
        if (!lang || !lang->judged || lang->validator_only)
          fail(src, key + ".source", "'" + written + "' is not a source of a judged language (.cpp, .c, .py, .java, ...)");
        // The stem must equal the program's key: for a program brute, alt/brute.cpp is accepted
        // and alt/slow.cpp is not.
        if (e.source.stem() != name)
          fail(src, key + ".source", "'" + written + "' is not named for the program (" + name + ext + ")");
      }
      // Both the overall verdict and each group's own must be accepted, because the reference
      // supplies the answers the tests are built with.
      if (name == d.reference) {
        if (!e.verdicts.only_accepted()) fail(kv.second["expected"], key + ".expected", "the reference must be accepted");
        for (const auto& [group, v] : e.groups)
          if (!v.only_accepted())
            fail(kv.second["groups"][group], key + ".groups." + group, "the reference must be accepted on every group");
      }
      // A vector of pairs keeps the programs in the order of the definition.
      d.programs.emplace_back(name, std::move(e));
    }
  }
  void read_invalid(const YAML::Node& list, Definition& d) {
    if (!list.IsSequence() || list.size() == 0) fail(list, "invalid_inputs", "is not a list of {file, why}");
    std::set<std::string> stems;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string key = "invalid_inputs[" + std::to_string(i + 1) + "]";
      const YAML::Node n = list[i];
      if (!n.IsMap()) fail(n, key, "is not a map with file and why");
      keys(n, key, {"file", "why"});
      InvalidInputFile x;
      x.file = problem_file(need(n, "file", key), key + ".file", d, x.file_text);
      x.why = text(n, "why", key);
      // The stem alone has to be unique, so a/x.in and b/x.in clash even though they are different
      // files.
      if (!stems.insert(x.file.stem().string()).second) fail(n["file"], key + ".file", "a second file of that name");
      d.invalid_inputs.push_back(std::move(x));
    }
  }

  // {min_score: 0..1, dispatch: {PROGRAM: {feature, with, without, emulate}}}
  void read_mutation(const YAML::Node& map, Definition& d) {
    if (!map.IsMap()) fail(map, "mutation", "is not a map with min_score and dispatch");
    keys(map, "mutation", {"min_score", "dispatch"});
    // Without min_score the value that the Definition started with stays in place.
    if (const YAML::Node s = map["min_score"]) d.mutation.min_score = number(s, "mutation.min_score", 0, 1);
    const YAML::Node ds = map["dispatch"];
    if (!ds) return;
    if (!ds.IsMap() || ds.size() == 0) fail(ds, "mutation.dispatch", "is not a map of programs");
    no_repeats(ds, "mutation.dispatch");
    for (const auto& kv : ds) {
      const std::string program = kv.first.as<std::string>();
      const std::string key = "mutation.dispatch." + program;
      // Needs the programs, so this can run only after read_programs().
      if (!d.expectation(program)) fail(kv.first, key, "'" + program + "' is not one of the programs");
      if (!kv.second.IsMap()) fail(kv.second, key, "is not a map with feature, with, without and emulate");
      keys(kv.second, key, {"feature", "with", "without", "emulate"});
      Dispatch x;
      x.feature = text(kv.second, "feature", key);
      if (x.feature.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        fail(kv.second["feature"], key + ".feature", "'" + x.feature + "' is not a processor feature's name (avx2)");
      x.with = text(kv.second, "with", key);
      x.without = text(kv.second, "without", key);
      // The command is split at white space into separate words, with no meaning given to quotes.
      // text() has refused an empty value, though one of spaces alone would give no words.
      std::istringstream words(text(kv.second, "emulate", key));
      for (std::string w; words >> w;) x.emulate.push_back(w);
      d.mutation.dispatch[program] = std::move(x);
    }
  }

  // program -> {NAME: {min, max}}: NAME a bound of the limits or "answer".
  void read_divergences(const YAML::Node& map, Definition& d) {
    if (!map.IsMap() || map.size() == 0) fail(map, "divergences", "is not a map of programs");
    no_repeats(map, "divergences");
    for (const auto& kv : map) {
      const std::string program = kv.first.as<std::string>();
      const std::string key = "divergences." + program;
      if (!d.expectation(program)) fail(kv.first, key, "'" + program + "' is not one of the programs");
      // A range here says where a program parts from the reference, so the reference itself cannot
      // have one.
      if (program == d.reference) fail(kv.first, key, "the reference is where the others are measured from");
      if (!kv.second.IsMap() || kv.second.size() == 0) fail(kv.second, key, "is not a map of NAME: {min, max}");
      no_repeats(kv.second, key);
      Domain domain;
      for (const auto& r : kv.second) {
        const std::string name = r.first.as<std::string>();
        const std::string rkey = key + "." + name;
        if (name != "answer" && !d.bound(name)) fail(r.first, rkey, "'" + name + "' is neither a bound nor answer");
        if (!r.second.IsMap()) fail(r.second, rkey, "is not a map with min and max");
        keys(r.second, rkey, {"min", "max"});
        Range range;
        // The limits given are the whole 64-bit range, so only a number that does not fit is
        // refused.
        if (r.second["min"]) range.min = integer(r.second["min"], rkey + ".min", LLONG_MIN, LLONG_MAX);
        if (r.second["max"]) range.max = integer(r.second["max"], rkey + ".max", LLONG_MIN, LLONG_MAX);
        if (!range.min && !range.max) fail(r.second, rkey, "has neither min nor max");
        // Equal ends are allowed and describe a single value; a missing end leaves that side open.
        if (range.min && range.max && *range.min > *range.max)
          fail(r.second["min"], rkey + ".min", "min " + std::to_string(*range.min) + " is above max " +
                                                   std::to_string(*range.max));
        domain.ranges.emplace_back(name, range);
      }
      d.divergences[program] = std::move(domain);
    }
  }

  bool flag(const YAML::Node& n, const std::string& key) {
    // Works on the text instead of yaml-cpp's own conversion to bool, which also takes spellings
    // such as yes or on.
    const std::string s = scalar(n, key);
    if (s != "true" && s != "false") fail(n, key, "'" + s + "' is neither true nor false");
    return s == "true";
  }

  // [NAME, ...]: the strategies the stress engine knows (stress.h).
  void read_strategies(const YAML::Node& list, Definition& d) {
    if (!list.IsSequence() || list.size() == 0) fail(list, "stress_strategies", "is not a list of strategies");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string key = "stress_strategies[" + std::to_string(i + 1) + "]";
      const std::string s = scalar(list[i], key);
      if (s != "prime_judge_adversary" && s != "prime_judge_sweep")
        fail(list[i], key, "'" + s + "' is not a strategy (prime_judge_adversary, prime_judge_sweep)");
      if (std::find(d.stress_strategies.begin(), d.stress_strategies.end(), s) != d.stress_strategies.end())
        fail(list[i], key, "'" + s + "' is listed twice");
      if (d.type != "interactive") fail(list[i], key, "the judge's strategies are for an interactive problem");
      if (s == "prime_judge_sweep") {
        // The bound is found by the literal name x, and both its ends must be integers; an end
        // that names another bound is refused.
        const Bound* x = d.bound("x");
        if (!x || !x->min || !x->min->value || !x->max || !x->max->value)
          fail(list[i], key, "the sweep goes over the primes of the bound x, which needs an integer min and max");
      }
      d.stress_strategies.push_back(s);
    }
  }

  // A protocol bound: an interactive problem's, with an integer max, on no line of the input.
  void check_protocol_bounds(const YAML::Node& limits, const Definition& d) {
    for (const Bound& b : d.limits) {
      // protocol: false is treated like a bound without the key.
      if (!b.protocol) continue;
      const std::string key = "limits." + b.name + ".protocol";
      const YAML::Node at = limits[b.name]["protocol"];
      if (d.type != "interactive") fail(at, key, "only a dialogue has bounds of its own; this problem is batch");
      if (!b.max || !b.max->value) fail(at, key, "a protocol bound needs an integer max, the interactor's limit");
      // When the definition gives no input layout there are no lines to compare with, and this
      // last check does not apply.
      if (d.input)
        for (const LayoutLine& l : d.input->lines)
          if (std::find(l.names.begin(), l.names.end(), b.name) != l.names.end())
            fail(at, key, "'" + b.name + "' is on a line of the input: it is not a bound of the dialogue alone");
    }
  }

  // [{file: PATH, why: TEXT}]: PATH relative to the definition's folder, an existing file.
  fs::path file_;
  // Only a view: the caller's text must live until load() has returned, which holds for
  // load_definition_text(), where the Loader is a temporary.
  std::optional<std::string_view> text_;
  std::string shown_;
};

}  // namespace

std::string shown_path(const fs::path& file) {
  // The error_code form does not throw. A path at most one level above the current folder is shown
  // relative, such as ../b/problem.yaml; one that would start with ../.. is shown as it was given,
  // and so is one for which the relative path cannot be worked out.
  std::error_code ec;
  const fs::path near = fs::proximate(file, ec);
  return (ec || near.empty() || near.native().starts_with("../..")) ? file.string() : near.string();
}

Definition load_definition(const fs::path& yaml) { return Loader(yaml).load(); }

// as_file need not exist: it gives the name in messages, the id, and the folder in which the files
// named by the text are still looked up.
Definition load_definition_text(std::string_view yaml, const fs::path& as_file) { return Loader(as_file, yaml).load(); }

// Loads each direct subfolder that has a problem.yaml. If broken is null the first faulty
// definition ends the call with its exception; otherwise its message is added there and the others
// are still loaded, so the result may be shorter than the number of folders.
std::vector<Definition> load_all(const fs::path& source_dir, std::vector<std::string>* broken) {
  static const std::vector<std::string> order{"passes", "tree_tour", "prime_guess", "pair_split"};
  std::vector<std::string> ids;
  std::error_code ec;
  // If the folder cannot be opened, ec is set and the iterator starts at its end, so the loop does
  // not run and the test after it reports the failure.
  for (const auto& entry : fs::directory_iterator(source_dir, ec)) {
    if (!entry.is_directory()) continue;
    const std::string id = entry.path().filename().string();
    if (id.starts_with(".") || !fs::exists(entry.path() / "problem.yaml")) continue;
    ids.push_back(id);
  }
  if (ec) throw DefinitionError(source_dir.string() + ": cannot list the folder: " + ec.message());
  const auto rank = [&](const std::string& id) {
    // An id that is not in the list gets the list's size, 4, and so comes after the listed ones;
    // these others are sorted by name.
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), id) - order.begin());
  };
  std::sort(ids.begin(), ids.end(), [&](const auto& a, const auto& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
  });
  std::vector<Definition> out;
  for (const auto& id : ids) {
    try {
      out.push_back(load_definition(source_dir / id / "problem.yaml"));
    } catch (const DefinitionError& e) {
      if (!broken) throw;
      broken->push_back(e.what());
    }
  }
  // A clash is thrown even when broken is given, and definitions that failed to load take no part
  // in the comparison.
  require_distinct(out);
  return out;
}

// Compares each definition with all before it and reports the first clash found. An empty or
// single-element list passes, as the outer loop starts at 1.
void require_distinct(const std::vector<Definition>& defs) {
  for (std::size_t j = 1; j < defs.size(); ++j)
    for (std::size_t i = 0; i < j; ++i) {
      const bool package = defs[i].package == defs[j].package, uuid = defs[i].uuid == defs[j].uuid;
      if (!package && !uuid) continue;
      const std::string what = package && uuid ? "package name " + defs[i].package + " and uuid " + defs[i].uuid
                               : package      ? "package name " + defs[i].package
                                              : "uuid " + defs[i].uuid;
      throw DefinitionError(shown_path(defs[i].file) + " and " + shown_path(defs[j].file) + " have the same " + what +
                            ": a problem copied to start another needs a package name and uuid of its own");
    }
}

}  // namespace jury
