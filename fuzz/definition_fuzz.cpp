// Fuzz target for the definition loader, in process: the input is a problem.yaml's text,
// after one byte that picks the folder it is read in (the files a definition names are looked
// for there, so the repository's own definitions load whole). load_definition_text either
// returns a definition or throws DefinitionError with one line "FILE:LINE: ..." (FILE the
// file it was read as, LINE from 1 to the text's last line); any other exception, a crash, a
// hang, a leak or a sanitizer report is a fault. A definition it accepts must hold together:
// every group a program names exists, the reference is a program accepted on every group, the
// bounds' integer ends are in order and their names refer to bounds, the statement's text
// keeps no placeholder it knows, and its input layout, when declared, makes a format in which a
// few small files read and print back.
// Seeds: fuzz/corpus/definition, the repository's definitions (problem.yaml, runs.yaml) each
// after its folder's byte; regressions in fuzz/regressions/definition.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "problem/definition.h"
#include "fuzz_failure.h"
#include "problem/input_layout.h"

namespace fs = std::filesystem;

namespace {

// The folders a text may be read in, by the first byte of the input (modulo their number).
constexpr std::array<std::string_view, 7> kFolders{"passes",          "tree_tour",
                                                   "prime_guess",     "pair_split",
                                                   "jury/testdata/tiny", "jury/testdata/tiny_prime",
                                                   "jury/testdata/divisor"};

// The most lines a YAML reader may count in `text`: every line break it knows ("\n", "\r",
// and the Unicode ones NEL, LS, PS in UTF-8) ends one.
long long line_breaks(std::string_view text) {
  long long n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r') ++n;
    if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) ++n;
    if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9))
      ++n;
  }
  return n;
}

// "FILE:LINE: why" on one line, FILE one of the names the file may be shown by.
void check_refusal(std::string_view message, const std::set<std::string>& names, std::string_view text) {
  check(!message.empty() && message.find('\n') == std::string_view::npos && message.find('\r') == std::string_view::npos,
        "a refusal that is not one line", message);
  bool named = false;
  for (const std::string& name : names) {
    if (!message.starts_with(name + ":")) continue;
    std::string_view rest = message.substr(name.size() + 1);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9 || rest[0] == '0' || rest.substr(digits, 2) != ": " || rest.size() == digits + 2)
      continue;
    const long long line = std::stoll(std::string(rest.substr(0, digits)));
    check(line <= line_breaks(text) + 1, "a refusal that names a line past the end of the text", message);
    named = true;
  }
  check(named, "a refusal that does not start with FILE:LINE: ", message);
}

bool is_known_placeholder(const jury::Definition& d, std::string_view inner) {
  if (inner == "time_limit" || inner == "memory_mib" || inner == "stack_mib") return true;
  for (const auto& b : d.limits) {
    if (b.min && inner == b.name + "_min") return true;
    if (b.max && inner == b.name + "_max") return true;
  }
  return false;
}

void check_definition(const jury::Definition& d) {
  check(!d.name.empty() && !d.package.empty() && !d.statement.empty(), "an empty name, package or statement");
  check(d.type == "batch" || d.type == "interactive", "a type that is neither batch nor interactive", d.type);
  check(d.memory_mib >= 1 && d.stack_mib >= 1 && d.stack_mib <= d.memory_mib, "a stack outside 1..memory");
  check(d.time.seconds > 0 && d.time.resolution > 0 && d.time.repeats >= 1, "a time policy out of range");

  // Bounds: names refer to other bounds, integer ends in order.
  for (const auto& b : d.limits) {
    check(b.min || b.max, "a bound with neither end", b.name);
    for (const auto* end : {&b.min, &b.max})
      if (*end && !(*end)->value) check(d.bound((*end)->ref) && (*end)->ref != b.name, "a bound end naming no other bound", b.name);
    if (b.min && b.max && b.min->value && b.max->value)
      check(*b.min->value <= *b.max->value, "a bound whose min is above its max", b.name);
  }

  // Programs: every group named exists, the reference is one of them and accepted everywhere.
  std::set<std::string> groups{"sample"};
  for (const auto& g : d.groups) {
    check(!g.tests.empty() && g.tests.size() <= 99, "a secret group without tests or with more than 99", g.name);
    check(groups.insert(g.name).second, "a group given twice", g.name);
  }
  std::set<std::string> programs;
  for (const auto& [name, e] : d.programs) {
    check(programs.insert(name).second, "a program given twice", name);
    check(!e.verdicts.empty(), "a program expecting no verdict", name);
    for (const auto& [group, v] : e.groups) {
      check(groups.count(group) == 1, "a program names a group that does not exist", name + " " + group);
      check(!v.empty(), "a group expecting no verdict", name + " " + group);
    }
  }
  const jury::Expectation* ref = d.expectation(d.reference);
  check(ref != nullptr, "the reference is not a program", d.reference);
  check(ref->verdicts.only_accepted() && ref->accepted_on(d.group_names()), "the reference is not accepted everywhere");
  for (const auto& [name, e] : d.programs)
    for (const auto& [group, v] : e.groups) check(name != d.reference || v.only_accepted(), "the reference fails a group");

  // Tests: generator calls carry a seed; what a test catches is a program.
  const auto check_group = [&](const jury::Group& g) {
    for (const auto& t : g.tests) {
      check(t.call.has_value() != !t.file.empty(), "a test that is not exactly a call or a file", g.name);
      if (t.call) {
        bool seeded = false;
        for (const auto& [k, v] : t.call->args) seeded = seeded || k == "seed";
        check(seeded && !t.call->generator.empty(), "a generator call without a seed", t.call->text);
      }
      for (const auto& p : t.catches) check(programs.count(p) == 1, "a test catches a program that does not exist", p);
    }
  };
  check_group(d.sample);
  for (const auto& g : d.groups) check_group(g);
  for (const auto& c : d.stress) check(!c.generator.empty(), "an empty stress call");

  for (const auto& [program, domain] : d.divergences) {
    check(programs.count(program) == 1 && program != d.reference, "a divergence of no program, or of the reference",
          program);
    for (const auto& [name, range] : domain.ranges) {
      check(name == "answer" || d.bound(name), "a divergence range of no bound", name);
      check(!range.min || !range.max || *range.min <= *range.max, "a divergence range whose min is above its max", name);
    }
  }
  if (d.type == "interactive") {
    check(d.output_validator.has_value(), "an interactive problem without an interactor");
    const jury::Bound* q = d.bound("queries");
    check(q && q->max && q->max->value, "an interactive problem without an integer queries max");
  }

  // The statement keeps no placeholder it knows.
  const std::string text = d.statement_text();
  for (std::size_t open = text.find("{{"); open != std::string::npos; open = text.find("{{", open + 1)) {
    const std::size_t close = text.find("}}", open + 2);
    if (close == std::string::npos) break;
    const std::string_view inner = std::string_view(text).substr(open + 2, close - open - 2);
    check(!is_known_placeholder(d, inner), "statement_text() left a placeholder it knows", text);
  }

  // A declared layout makes a format; a few small files read in it print back to what they
  // read as (layout_fuzz fuzzes the files of fixed layouts; here the layouts vary).
  if (d.input) {
    const auto format = jury::format_for(d);
    check(format != nullptr, "a declared layout without a format");
    for (const char* file : {"", "0\n", "1\n", "1\n1\n", "1\n1\n1\n", "1\n2\n1 2\n", "1\n3\n1 2\n3 4\n",
                             "2 1\n1 1\n", "1\n2\n1 2 3 4\n5 6 7 8\n", "2\n1\n5\n2\n1 2\n"}) {
      const auto read = format->parse(file);
      if (!read) continue;
      const auto printed = format->print(*read);
      check(printed && format->parse(*printed) == read, "a file read in the layout does not read back", file);
      for (const auto& c : read->cases)
        for (const auto& b : d.limits) format->values(c, b.name);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const fs::path root = fs::path(CK_ROOT_DIR);
  const fs::path file = root / kFolders[data[0] % kFolders.size()] / "problem.yaml";
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::set<std::string> names{file.string()};
  std::error_code ec;
  names.insert(fs::proximate(file, ec).string());
  try {
    const jury::Definition d = jury::load_definition_text(text, file);
    check_definition(d);
  } catch (const jury::DefinitionError& e) {
    check_refusal(e.what(), names, text);
  } catch (const std::exception& e) {
    fail("an exception other than DefinitionError", e.what());
  }
  return 0;
}
