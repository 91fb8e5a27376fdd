// The limits a statement states, the samples of a package, and the statement's LaTeX by pandoc.
#include "statement/statement.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "base/files.h"
#include "judging/judging.h"
#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace jury {

namespace {

// Built on the first call and kept until the program ends, so words_for can hand out references.
// The entries are matched to the fields of StatementWords by position alone; all are strings, so a
// swapped pair would still compile.
const std::map<std::string, StatementWords>& all_words() {
  static const std::map<std::string, StatementWords> words{
      {"en",
       {"Problem", "Time limit", "Memory limit", "Stack", "{} of CPU time per test file (all its test cases together)",
        "{} of your program's CPU time per dialogue", "{} MiB of address space, the stack included",
        "{} MiB for the main thread",
        "Only your program's CPU time counts, not the time it waits for the judge's replies. The dialogue is also "
        "capped by the clock: a program still running after {} of wall-clock time (one that waits for the reply to "
        "a question it has not flushed, say) is stopped and judged too slow.",
        "Sample", "Sample input", "Sample output", "Sample dialogue", "the judge", "your program", "page"}},
      {"de",
       {"Aufgabe", "Zeitlimit", "Speicherlimit", "Stack", "{} CPU-Zeit pro Testdatei (alle ihre Testfälle zusammen)",
        "{} CPU-Zeit Ihres Programms pro Dialog", "{} MiB Adressraum, der Stack eingeschlossen",
        "{} MiB für den Hauptthread",
        "Es zählt nur die CPU-Zeit Ihres Programms, nicht die Zeit, in der es auf die Antworten der Jury wartet. "
        "Der Dialog ist zudem durch die Uhr begrenzt: Ein Programm, das nach {} Echtzeit noch läuft (etwa weil es "
        "auf die Antwort auf eine Frage wartet, die es nicht geleert hat), wird beendet und als zu langsam gewertet.",
        "Beispiel", "Beispieleingabe", "Beispielausgabe", "Beispieldialog", "die Jury", "Ihr Programm", "Seite"}},
      {"nl",
       {"Probleem", "Tijdslimiet", "Geheugenlimiet", "Stack", "{} CPU-tijd per testbestand (al zijn testgevallen samen)",
        "{} CPU-tijd van je programma per dialoog", "{} MiB adresruimte, de stack inbegrepen",
        "{} MiB voor de hoofdthread",
        "Alleen de CPU-tijd van je programma telt, niet de tijd dat het op de antwoorden van de jury wacht. De "
        "dialoog heeft ook een klokgrens: een programma dat na {} kloktijd nog loopt (omdat het wacht op het "
        "antwoord op een vraag die het niet heeft geflusht, bijvoorbeeld), wordt gestopt en als te traag beoordeeld.",
        "Voorbeeld", "Voorbeeldinvoer", "Voorbeelduitvoer", "Voorbeelddialoog", "de jury", "je programma", "pagina"}},
  };
  return words;
}

// The headings one level up (the statement's "## Input" is the page's section), unnumbered.
constexpr const char* kSectionsFilter = R"(function Header(h)
  h.level = math.max(1, h.level - 1)
  h.classes:insert('unnumbered')
  return h
end
)";

}  // namespace

// The fallback uses at, so the table must keep its "en" entry. known may be null when the caller
// does not care whether the words are a substitute.
const StatementWords& words_for(const std::string& language, bool* known) {
  const auto& words = all_words();
  const auto it = words.find(language);
  if (known) *known = it != words.end();
  return it != words.end() ? it->second : words.at("en");
}

StatedLimits stated_limits(const Definition& def, const std::string& language) {
  const StatementWords& w = words_for(language);
  const bool dialogue = def.type == "interactive";
  const RunPolicy policy = policy_of(def);
  StatedLimits s;
  // The pattern comes from the word table at run time, so fmt cannot check it while compiling; a
  // malformed one throws fmt::format_error here.
  const auto text = [](const std::string& pattern, const std::string& figure) {
    return fmt::format(fmt::runtime(pattern), figure);
  };
  s.lines.push_back({w.time_limit, text(dialogue ? w.time_per_dialogue : w.time_per_file, seconds_text(def.time.seconds))});
  s.lines.push_back({w.memory, text(w.memory_value, std::to_string(def.memory_mib))});
  s.lines.push_back({w.stack, text(w.stack_value, std::to_string(def.stack_mib))});
  // For other problem types the note stays empty, which printed_tex takes as nothing to print.
  if (dialogue) s.note = text(w.dialogue_note, seconds_text(policy.wall_cut()));
  return s;
}

std::vector<Sample> read_samples(const fs::path& dir) {
  std::vector<Sample> out;
  // With an error code, a folder that cannot be opened yields an empty range instead of an
  // exception, so a package without samples gives an empty list.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".in") out.push_back({e.path().stem().string(), {}, {}, {}});
  // Directory order is unspecified, and the printed sample numbers follow the order of this list.
  std::sort(out.begin(), out.end(), [](const Sample& a, const Sample& b) { return a.name < b.name; });
  // Prefers the .download variant. Such a file never adds a sample of its own: the extension of
  // 01.in.download is .download, not .in, so the loop above skips it.
  const auto given = [&](const std::string& base, const char* ext) {
    const fs::path download = dir / (base + ext + ".download"), plain = dir / (base + ext);
    return read_file(fs::exists(download) ? download : plain);
  };
  for (Sample& s : out) {
    s.in = given(s.name, ".in");
    if (fs::exists(dir / (s.name + ".ans")) || fs::exists(dir / (s.name + ".ans.download"))) s.ans = given(s.name, ".ans");
    // Non-empty text here is what makes Sample::dialogue() true, and so decides how the sample is
    // printed.
    if (fs::exists(dir / (s.name + ".interaction"))) s.interaction = read_file(dir / (s.name + ".interaction"));
  }
  return out;
}

// Works character by character in one pass, because successive replacements would escape the
// braces that an earlier one had added. The {} after a command such as \textless keeps TeX from
// swallowing a following space. Bytes of UTF-8 letters pass through unchanged. For example, a_b
// becomes a\_b.
std::string tex_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\textbackslash{}"; break;
      case '{': out += "\\{"; break;
      case '}': out += "\\}"; break;
      case '$': out += "\\$"; break;
      case '&': out += "\\&"; break;
      case '#': out += "\\#"; break;
      case '%': out += "\\%"; break;
      case '_': out += "\\_"; break;
      case '^': out += "\\^{}"; break;
      case '~': out += "\\~{}"; break;
      case '<': out += "\\textless{}"; break;
      case '>': out += "\\textgreater{}"; break;
      case '|': out += "\\textbar{}"; break;
      default: out += c;
    }
  }
  return out;
}

std::string statement_tex(const Definition& def, const std::string& language) {
  const auto name = def.names.find(language);
  if (name == def.names.end() || !def.statements.count(language))
    throw std::runtime_error(def.id + " has no statement in '" + language + "'");
  // Holds the Lua filter, so it must live until pandoc has finished.
  const ck::TempDir tmp("ck-statement");
  const fs::path filter = tmp / "sections.lua";
  write_file(filter, kSectionsFilter);
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(60);
  ck::RunResult r;
  try {
    // The Markdown goes in on standard input. Switching off auto_identifiers keeps pandoc from
    // giving each heading a label derived from its text.
    r = ck::run({"pandoc", "--from=markdown-auto_identifiers", "--to=latex", "--lua-filter=" + filter.string()},
                def.statement_text(language), o);
  } catch (const std::exception& e) {
    throw std::runtime_error("pandoc cannot be started (" + std::string(e.what()) + "): it makes the LaTeX statements");
  }
  // Separate from the catch above: there pandoc never started, here it ran and failed or was
  // stopped, and the last line of its error output gives the reason.
  if (!r.status.success())
    throw std::runtime_error(def.id + ": pandoc fails on the " + language + " statement: " + r.status.describe() + " " +
                             last_line(r.err));
  // pandoc's own list spacing and table-of-contents lines are left out: the statement needs no
  // macro of pandoc's template.
  std::string body;
  // Copies the output line by line. A last line without a newline ends at the size of the output
  // and gets one, so the body always ends cleanly before whatever follows. The views point into
  // r.out, which must stay unchanged during the loop.
  std::size_t at = 0;
  while (at < r.out.size()) {
    std::size_t end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    const std::string_view line(r.out.data() + at, end - at);
    // \tightlist is dropped only when it is the whole line; the contents entries, which pandoc
    // writes for unnumbered headings, are matched by their start because their arguments vary.
    if (line != "\\tightlist" && !line.starts_with("\\addcontentsline{")) {
      body.append(line);
      body += '\n';
    }
    at = end + 1;
  }
  // Only the name is escaped, being plain text; the body is already LaTeX, and escaping it would
  // print its commands.
  return "\\problemname{" + tex_escape(name->second) + "}\n\n" + body;
}

}  // namespace jury
