/*
 * Adds one input to a problem's fixed tests by editing the definition and the hash list as text.
 * The helpers cut text into lines and find keys by indentation alone, and the two edit functions
 * return the new text without touching a file. keep_test drives them: it runs its checks, builds
 * both edited texts in memory, then writes and loads the definition again. The definition is
 * edited before the pin is made, because the entry's place in the list is part of the test name
 * the pin carries. The texts read beforehand are what a failed write is rolled back to.
 */
#include "stress/keep.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <optional>

#include "base/files.h"
#include "base/sha256.h"
#include "process.h"
#include "stress/stress.h"

namespace fs = std::filesystem;

namespace jury {
namespace {

// The view points into the string given to split, so that string must outlive the lines.
struct Line {
  std::string_view text;  // without its line feed
  std::size_t indent = 0;
  bool content = false;  // neither blank nor a comment
};

// A final line feed adds no empty line, and a last line without one still counts: "a\nb" and
// "a\nb\n" both give two lines.
std::vector<Line> split(std::string_view s) {
  std::vector<Line> out;
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t nl = s.find('\n', at);
    Line l;
    l.text = s.substr(at, (nl == std::string_view::npos ? s.size() : nl) - at);
    // On a blank line the search returns npos, which min cuts to the line's length; the next test
    // then sees indent equal to size and never indexes past the end.
    l.indent = std::min(l.text.size(), l.text.find_first_not_of(' '));
    // The '\r' test keeps an empty line of a CRLF text from counting as content.
    l.content = l.indent < l.text.size() && l.text[l.indent] != '#' && l.text[l.indent] != '\r';
    out.push_back(l);
    at = nl == std::string_view::npos ? s.size() : nl + 1;
  }
  return out;
}

// Whether line `l` is the key `name:` opening a block (nothing after the colon but a comment).
// `inline_value` tells a key followed by a value on the same line.
bool is_key(const Line& l, std::string_view name, bool* inline_value = nullptr) {
  if (!l.content) return false;
  std::string_view rest = l.text.substr(l.indent);
  std::string quoted = "\"" + std::string(name) + "\"";
  if (rest.starts_with(quoted)) {
    rest.remove_prefix(quoted.size());
  } else if (rest.starts_with(name)) {
    rest.remove_prefix(name.size());
  } else {
    return false;
  }
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // Requiring the colon here rejects longer keys with the same beginning: looking for "groups",
  // the line "groups_old:" leaves "_old:" and fails.
  if (rest.empty() || rest.front() != ':') return false;
  rest.remove_prefix(1);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\r')) rest.remove_prefix(1);
  if (inline_value) *inline_value = !rest.empty() && rest.front() != '#';
  return true;
}

// The first line after `from` inside the block of a key at `indent`, with the key `name`
// directly in it (at the block's own indent); npos when there is none.
std::size_t child(const std::vector<Line>& lines, std::size_t from, std::size_t indent, std::string_view name) {
  std::optional<std::size_t> inner;
  for (std::size_t i = from + 1; i < lines.size(); ++i) {
    if (!lines[i].content) continue;
    if (lines[i].indent <= indent) break;
    // The first content line fixes the block's own indent; deeper lines are passed over, so a key
    // of the same name nested further down is not taken for a direct child.
    if (!inner) inner = lines[i].indent;
    if (lines[i].indent == *inner && is_key(lines[i], name)) return i;
  }
  return std::string::npos;
}

// Gives a double-quoted YAML string that stays on one line, which the line-based edit relies on: a
// raw line feed in the reason would split the entry.
std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

}  // namespace

// Only the reason is quoted. The file and program names go in as they are, so they must be valid
// plain words inside a YAML flow list or map.
std::string fixed_test_entry(std::string_view file, std::string_view why, const std::vector<std::string>& catches) {
  std::string e = "{file: " + std::string(file) + ", why: " + quote(why);
  if (!catches.empty()) {
    e += ", catches: [";
    for (std::size_t i = 0; i < catches.size(); ++i) e += (i ? ", " : "") + catches[i];
    e += "]";
  }
  return e + "}";
}

std::string add_to_group(std::string_view yaml, std::string_view group, std::string_view entry, std::size_t* position) {
  const auto lines = split(yaml);
  std::size_t tests = std::string::npos;
  for (std::size_t i = 0; i < lines.size() && tests == std::string::npos; ++i)
    if (lines[i].content && lines[i].indent == 0 && is_key(lines[i], "tests")) tests = i;
  if (tests == std::string::npos) throw KeepUsage("no tests: key at the top of the definition");
  const std::size_t groups = child(lines, tests, 0, "groups");
  if (groups == std::string::npos) throw KeepUsage("no tests.groups: block in the definition");
  const std::size_t key = child(lines, groups, lines[groups].indent, group);
  if (key == std::string::npos) throw KeepUsage("no group '" + std::string(group) + "' under tests.groups");
  bool inline_value = false;
  is_key(lines[key], group, &inline_value);
  if (inline_value)
    throw KeepUsage("the list of group '" + std::string(group) +
                    "' is written on its key's line; write it as a block list (one '- ' item a line) first");
  // The items: lines deeper than the key, or "- " lines at the key's own indent (YAML allows
  // a block list there).
  const std::size_t k = lines[key].indent;
  // Set by the first item. With the key at indent 4, items at 6 and a continuation line at 8, two
  // items give items = 2, last on the final continuation line, and position 3 for the new entry.
  std::optional<std::size_t> item_indent;
  std::size_t last = key, items = 0;
  for (std::size_t i = key + 1; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (!l.content) continue;
    const bool dash = l.text[l.indent] == '-';
    if (!item_indent) {
      if (!dash || l.indent < k) break;
      item_indent = l.indent;
    }
    // The second condition matters when the items stand at the key's own indent: there the next
    // sibling key ends the list only by lacking a dash.
    if (l.indent < *item_indent || (l.indent == *item_indent && !dash)) break;
    if (l.indent == *item_indent) ++items;
    // Only content lines get this far, so blank lines and comments trailing the list end up below
    // the new entry.
    last = i;
  }
  if (!item_indent || items == 0) throw KeepUsage("the group '" + std::string(group) + "' has no block list of tests");
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i].text;
    out += '\n';
    if (i == last) out += std::string(*item_indent, ' ') + "- " + std::string(entry) + "\n";
  }
  if (!yaml.empty() && yaml.back() != '\n') out.pop_back();  // as it was: no final line feed
  if (position) *position = items + 1;
  return out;
}

std::string add_pin(std::string_view pins, std::string_view group, std::string_view line) {
  const auto lines = split(pins);
  // The closing slash keeps group "a" from matching the pins of group "ab".
  const std::string prefix = "secret/" + std::string(group) + "/";
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A pin is the hash, two spaces, then the name; a line without the two spaces is copied but
    // never matched.
    const std::size_t name = lines[i].text.find("  ");
    if (name != std::string_view::npos && lines[i].text.substr(name + 2).starts_with(prefix)) last = i;
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i].text;
    out += '\n';
    if (last && i == *last) out += std::string(line) + "\n";
  }
  if (!last) out += std::string(line) + "\n";
  return out;
}

Kept keep_test(const Definition& def, const Places& places, const KeepRequest& r) {
  if (std::none_of(def.groups.begin(), def.groups.end(), [&](const Group& g) { return g.name == r.group; })) {
    std::string known;
    for (const Group& g : def.groups) known += (known.empty() ? "" : ", ") + g.name;
    throw KeepUsage("'" + r.group + "' is not a secret group of " + def.id + " (the groups are: " + known + ")");
  }
  for (const auto& p : r.catches)
    if (!def.expectation(p)) throw KeepUsage("'" + p + "' is not a program of " + def.id);
  if (r.why.empty()) throw KeepUsage("a kept test needs its why");

  // The validator first: nothing is written for an input it refuses.
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(120);
  const fs::path validator = places.bin / def.validator;
  if (!fs::exists(validator)) throw std::runtime_error("the validator " + def.validator + " is not built (no " + validator.string() + ")");
  const ck::RunResult v = ck::run({validator.string()}, r.input, o);
  // Only 42 and 43 are verdicts on the input. Any other ending is the validator's own failure, so
  // it is a plain runtime_error and not KeepRefused.
  if (!v.status.exited || (v.status.code != 42 && v.status.code != 43))
    throw std::runtime_error("the validator " + def.validator + " failed: " + v.status.describe() + " " + last_line(v.err));
  if (v.status.code != 42) throw KeepRefused("the validator refuses the input: " + last_line(v.err));

  // The same bytes kept already, in any group (or the samples): refused, whichever group asks.
  const auto same_bytes = [&](const fs::path& file) {
    // The error code makes a listed file that does not exist compare as different instead of
    // throwing. Sizes are compared first, so contents are read only when they could match.
    std::error_code gone;
    return fs::is_regular_file(file, gone) && fs::file_size(file, gone) == r.input.size() && read_file(file) == r.input;
  };
  std::vector<const Group*> groups{&def.sample};
  for (const Group& g : def.groups) groups.push_back(&g);
  for (const Group* g : groups)
    for (const TestEntry& t : g->tests)
      if (!t.call && same_bytes(t.file))
        throw KeepUsage("the input is kept already, as " + t.file_text + " (in the group '" + g->name + "')");
  const fs::path tests = def.dir / "tests";
  const std::string stem_prefix = r.group + "_kept_";
  int number = 1;
  std::error_code ec;
  // The folder is scanned as well as the definition, since a kept file may lie there unlisted: its
  // bytes still count as kept and its number as used.
  for (const auto& e : fs::directory_iterator(tests, ec)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".in" || name.find("_kept_") == std::string::npos) continue;
    if (same_bytes(e.path()))
      throw KeepUsage("the input is kept already, as " + fs::relative(e.path(), def.dir).string());
    if (!name.starts_with(stem_prefix)) continue;
    try {
      // stoi stops at the dot, so "07.in" reads as 7 and proposes 8. The highest number decides
      // and gaps stay: 01 and 04 lead to 05. A name without leading digits throws and is ignored.
      number = std::max(number, std::stoi(name.substr(stem_prefix.size())) + 1);
    } catch (const std::exception&) {
    }
  }

  // Judged by the problem's own rules: the reference must be accepted on it, and every program
  // it is meant to catch must not be.
  {
    const StressEngine engine(def, places, StressSettings{});
    try {
      engine.judge_reference(r.input);
    } catch (const ReferenceNotAccepted& e) {
      throw KeepRefused(e.what());
    }
    for (const auto& p : r.catches) {
      if (p == def.reference) throw KeepUsage("'" + p + "' is the reference: a test cannot catch it");
      const Replay judged = engine.replay(engine.subject(p), r.input, true);
      if (!judged.why)
        throw KeepRefused(p + " is accepted on the input, so the test would not catch it");
    }
  }

  if (number > 99) throw KeepUsage("the group '" + r.group + "' has 99 kept tests already");
  const std::string stem = stem_prefix + (number < 10 ? "0" : "") + std::to_string(number);
  const std::string rel = "tests/" + stem + ".in";

  Kept k;
  k.file = def.dir / rel;
  k.entry = fixed_test_entry(rel, r.why, r.catches);
  const std::string yaml_before = read_file(def.file);
  std::size_t position = 0;
  const std::string yaml = add_to_group(yaml_before, r.group, k.entry, &position);
  // The edit must read back as the group's list with the entry last.
  try {
    const YAML::Node root = YAML::Load(yaml);
    const YAML::Node list = root["tests"]["groups"][r.group];
    // Checks the text edit with a real parser while nothing is written yet: position 3 requires
    // three items, the third naming this file.
    if (!list.IsSequence() || list.size() != position || !list[position - 1].IsMap() ||
        list[position - 1]["file"].as<std::string>() != rel)
      throw KeepUsage("the edited definition does not read back with the test last in '" + r.group + "'");
  } catch (const YAML::Exception& e) {
    throw KeepUsage(std::string("the edited definition is no longer YAML: ") + e.what());
  }
  // The two numbers are independent: the second kept test of group g, seventh in its list, becomes
  // secret/g/07-g_kept_02.
  k.name = "secret/" + r.group + "/" + (position < 10 ? "0" : "") + std::to_string(position) + "-" + stem;

  const fs::path pins = def.dir / "data.sha256";
  const std::string pins_before = fs::exists(pins) ? read_file(pins) : std::string();
  const std::string pinned = add_pin(pins_before, r.group, sha256_hex(r.input) + "  " + k.name + ".in");

  // The input goes first, so the definition never names a file that is not there yet. It stands
  // outside the try because at this point no other file has changed.
  write_file(k.file, r.input);
  try {
    write_file(def.file, yaml);
    write_file(pins, pinned);
    // The loader must read the edited definition with the test where its name says.
    const Definition edited = load_definition(def.file);
    const auto g = std::find_if(edited.groups.begin(), edited.groups.end(), [&](const Group& x) { return x.name == r.group; });
    if (g == edited.groups.end() || g->tests.size() != position || g->tests.back().stem() != stem)
      throw std::runtime_error("the edited definition does not read back with " + rel + " last in '" + r.group + "'");
  } catch (...) {
    // Everything as it was.
    write_file(def.file, yaml_before);
    if (pins_before.empty()) {
      fs::remove(pins, ec);
    } else {
      write_file(pins, pins_before);
    }
    // Removed after the definition has stopped naming it; the error code keeps a failed removal
    // from replacing the exception rethrown below.
    fs::remove(k.file, ec);
    throw;
  }
  return k;
}

}  // namespace jury
