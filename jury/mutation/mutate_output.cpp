// A mutation run as a person reads it (the terminal) and as the tools read it (the JSON of
// jury/README.md, and back): the classes a mutant ends in, the tallies by program, operator
// and line, the headline that says what the score leaves out, and the floor of the definition.
// Tested by mutate_test (through `jury mutate` on the fixtures of jury/testdata) and by
// report_test (the page's section reads this JSON).
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "base/files.h"
#include "mutation/mutants.h"
#include "mutation/mutate.h"

namespace jury {

// These strings are also the "status" values of the JSON, and mutation_from_json finds a status by
// comparing them, so a changed spelling makes files written before the change fail to load.
std::string status_name(MutantStatus s) {
  switch (s) {
    case MutantStatus::killed: return "killed";
    case MutantStatus::survived: return "survived";
    case MutantStatus::likely_equivalent: return "likely_equivalent";
    case MutantStatus::not_compiled: return "not_compiled";
    case MutantStatus::not_covered: return "not_covered";
    case MutantStatus::weakened: return "weakened";
  }
  // Reached only by a value outside the enumerators. No enumerator has this name, so reading it
  // back from JSON throws.
  return "?";
}

// One class counter goes up along with the total, so the class counters always sum to mutants.
void Tally::add(const MutantResult& m) {
  ++mutants;
  switch (m.status) {
    case MutantStatus::killed: ++killed; break;
    case MutantStatus::survived: ++survived; break;
    // The conditional picks the member itself, not a copy, so the increment lands in the tally. A
    // mutant with the program's own binary counts in same_binary and not in equivalent as well.
    case MutantStatus::likely_equivalent: ++(m.same_binary ? same_binary : equivalent); break;
    case MutantStatus::not_compiled: ++not_compiled; break;
    case MutantStatus::not_covered: ++not_covered; break;
    case MutantStatus::weakened: ++weakened; break;
  }
}

// A fraction from 0 to 1, not a percentage: 3 killed and 1 survived give 0.75. With nothing scored
// it returns no value, which avoids dividing by zero and stays distinct from a score of 0.
std::optional<double> Tally::score() const {
  if (scored() == 0) return std::nullopt;
  return static_cast<double>(killed) / static_cast<double>(scored());
}

// With 3 killed, 1 survived and 2 likely equivalent this gives "score 75.0 % of 4 scored; left
// out: 2 likely equivalent". Classes with a zero count are not named, and without any the "left
// out" part goes too.
std::string Tally::headline() const {
  const auto s = score();
  std::string h = s ? fmt::format("score {:.1f} % of {} scored", *s * 100, scored()) : std::string("no mutant scored");
  std::vector<std::string> out;
  const auto left = [&](std::size_t n, const char* what) {
    if (n > 0) out.push_back(fmt::format("{} {}", n, what));
  };
  left(equivalent, "likely equivalent");
  left(same_binary, "same binary");
  left(not_covered, "not covered");
  left(weakened, "weakened");
  left(not_compiled, "not compiled");
  if (!out.empty()) h += fmt::format("; left out: {}", fmt::join(out, ", "));
  return h;
}

Tally tally(const MutationRun& run) {
  Tally t;
  for (const auto& p : run.programs)
    for (const auto& m : p.mutants) t.add(m);
  return t;
}

bool below_floor(const MutationRun& run) {
  // Score and floor are both fractions, so times 1000 makes them tenths of a percent. Against a
  // floor of 0.9 (900), a score of 0.8996 rounds to 900 and passes, while 0.8994 rounds to 899 and
  // is below. A missing floor or a missing score gives false.
  const auto s = tally(run).score();
  // The floor is compared as the page shows it: to a tenth of a percent.
  return run.min_score && s && std::round(*s * 1000) < std::round(*run.min_score * 1000);
}

namespace {

// The dash keeps "nothing scored" apart from 0.0%, which means that every scored mutant survived.
std::string percent(const Tally& t) {
  const auto s = t.score();
  return s ? fmt::format("{:.1f}%", *s * 100) : std::string("-");
}

// `text` in lines of at most `width` characters (a longer word stands alone), each after
// `indent`, the first after `label` as well and the others under the text; tabs and line
// breaks count as spaces.
std::string wrapped(std::string_view text, std::size_t width, std::string_view indent, std::string_view label = "") {
  // The line under construction starts out holding the label, so the label uses up part of the
  // first line's width: at width 96 a label of 9 characters leaves 87 for text. The indent is
  // never counted. Sizes are in bytes, so text outside ASCII breaks earlier than it looks.
  std::string out, line(label);
  const std::string under = std::string(indent) + std::string(label.size(), ' ');
  std::string word;
  const auto flush_word = [&] {
    if (word.empty()) return;
    // The first test keeps a line that holds nothing but the label from being broken off, so an
    // overlong first word stays beside its label. The 1 is the space that would join the word to
    // the line.
    if (line.size() > label.size() && line.size() + 1 + word.size() > width) {
      out += (out.empty() ? std::string(indent) : under) + line + "\n";
      line.clear();
    }
    // No space goes before the first word of a line or straight after the label, which brings its
    // own padding.
    line += (line.empty() || (out.empty() && line.size() == label.size()) ? "" : " ") + word;
    word.clear();
  };
  for (char c : text) {
    // A run of blanks acts as one separator, because flush_word does nothing when no word is
    // pending. This also drops the indentation of a source line.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      flush_word();
    } else {
      word += c;
    }
  }
  // The last word usually has no blank after it, so it is still pending when the loop ends.
  flush_word();
  // Empty text still gives one line with the indent and the label, since nothing has been written
  // to out by then.
  if (!line.empty() || out.empty()) out += (out.empty() ? std::string(indent) : under) + line + "\n";
  return out;
}

// The change a mutant makes, whole: the line before and after, or for a removed statement the
// statement it removes.
std::string change_text(const MutantResult& m, std::string_view indent) {
  // A removed statement can span several source lines, so the removed bytes are shown in place of
  // the line after the change. All four labels are padded to 9 characters so that the texts of a
  // pair start in the same column.
  if (m.op == "remove_stmt")
    return wrapped(m.before, 96, indent, "line:    ") + wrapped(m.original, 96, indent, "removed: ");
  return wrapped(m.before, 96, indent, "before:  ") + wrapped(m.after, 96, indent, "after:   ");
}

nlohmann::ordered_json tally_json(const Tally& t) {
  nlohmann::ordered_json j;
  j["mutants"] = t.mutants;
  j["killed"] = t.killed;
  j["survived"] = t.survived;
  // Leaves out the mutants counted under same_binary, whereas in the "mutants" array the status
  // likely_equivalent covers both kinds and the same_binary flag separates them.
  j["likely_equivalent"] = t.equivalent;
  j["same_binary"] = t.same_binary;
  j["not_covered"] = t.not_covered;
  j["weakened"] = t.weakened;
  j["not_compiled"] = t.not_compiled;
  j["scored"] = t.scored();
  const auto s = t.score();
  // Null stands for "nothing scored"; a reader has to check for it before using the number.
  j["score"] = s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
  j["headline"] = t.headline();
  return j;
}

// Tallies by a key, in the order the keys first appear.
template <class Key>
std::vector<std::pair<Key, Tally>> tallies(const MutationRun& run, const std::function<Key(const MutantResult&)>& key) {
  std::vector<std::pair<Key, Tally>> out;
  for (const auto& p : run.programs)
    for (const auto& m : p.mutants) {
      const Key k = key(m);
      // The linear search keeps the order of first appearance and asks nothing of Key but
      // equality. Its cost grows with mutants times distinct keys.
      auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == k; });
      if (it == out.end()) {
        out.push_back({k, Tally{}});
        // push_back may move the elements and invalidate iterators, so the position of the new
        // entry is taken afresh.
        it = out.end() - 1;
      }
      it->second.add(m);
    }
  return out;
}

// The column widths must stay the same as those in table_head, or the figures drift from their
// headings. A name longer than 28 characters is not cut and pushes its row to the right.
std::string table_row(std::string_view name, const Tally& t) {
  return fmt::format("{:<28} {:>7} {:>6} {:>8} {:>6} {:>6} {:>7} {:>5} {:>7} {:>7}\n", name, t.mutants, t.killed,
                     t.survived, t.equivalent, t.same_binary, t.not_covered, t.weakened, t.not_compiled, percent(t));
}

std::string table_head(std::string_view what) {
  return fmt::format("{:<28} {:>7} {:>6} {:>8} {:>6} {:>6} {:>7} {:>5} {:>7} {:>7}\n", what, "mutants", "killed",
                     "survived", "equiv", "same", "not cov", "weak", "not cc", "score");
}

}  // namespace

// Every count is tallied again from the mutants, so programs taken over from an earlier run weigh
// in the score like the others. Besides formatting, it reads each survivor's counterexample file
// from disk.
std::string mutation_text(const MutationRun& run) {
  std::string out;
  const Tally all = tally(run);
  std::vector<std::string> sizes;
  for (const auto& p : run.programs)
    sizes.push_back(fmt::format("{} {}{}", p.program, p.mutants.size(), p.earlier ? " (an earlier run)" : ""));
  out += fmt::format("{}: {} mutants of {} ({}); {} tests, the cheapest first; time limit {:g} s ({}), "
                     "runs stopped at {:.1f} s\n",
                     run.problem, all.mutants, run.programs.size() == 1 ? "one program" : fmt::format("{} programs", run.programs.size()),
                     fmt::join(sizes, ", "), run.tests, run.time_limit, run.time_limit_from, run.cut);
  for (const auto& p : run.programs) {
    // An earlier program appears in the sizes and the score, but it was not run this time, so it
    // gets no line on processors and coverage.
    if (p.earlier) continue;
    out += fmt::format("{}: on {}; coverage: {}\n", p.program, fmt::join(p.processors, " and "),
                       p.coverage.empty() ? std::string("none") : fmt::format("{}", fmt::join(p.coverage, "; ")));
  }
  // The test also guards the average against division by zero: 40 mutants in 60 s of compile time
  // print as 1.50 s each.
  if (run.compiled > 0)
    out += fmt::format("compiled {} mutants with {} in {:.1f} s of compile time, {:.2f} s each ({}); {} from the cache\n",
                       run.compiled, run.compile_command, run.compile_seconds, run.compile_seconds / run.compiled,
                       run.speedups.empty() ? std::string("as one file") : fmt::format("{}", fmt::join(run.speedups, "; ")),
                       run.cached);
  else
    out += fmt::format("every binary from the cache ({} mutants)\n", run.cached);
  for (const auto& w : run.warnings) out += "warning: " + w + "\n";

  out += fmt::format("\n{}{} ({} killed, {} survived)\n", all.headline(),
                     run.no_stress.empty() ? std::string() : "; no stress: " + run.no_stress, all.killed, all.survived);
  if (run.min_score)
    out += fmt::format("floor {:.1f} % (mutation.min_score): {}\n", *run.min_score * 100,
                       below_floor(run) ? "the score is below it" : "met");

  out += "\n" + table_head("operator");
  const auto ops = tallies<std::string>(run, [](const MutantResult& m) { return m.op; });
  // Rows follow the order of mutation_operators(), not that of the mutants. A mutant whose
  // operator is not in that list gets no row here, though it still counts in the headline.
  for (const auto& op : mutation_operators()) {
    const auto it = std::find_if(ops.begin(), ops.end(), [&](const auto& e) { return e.first == op.name; });
    if (it != ops.end()) out += table_row(op.name, it->second);
  }
  out += "\n" + table_head("program");
  // Going over the programs themselves, rather than grouping mutants by name, keeps a row for a
  // program that has no mutants; its score shows as a dash.
  for (const auto& p : run.programs) {
    Tally t;
    for (const auto& m : p.mutants) t.add(m);
    out += table_row(p.program, t);
  }
  out += "  (equiv: likely equivalent; same: the program's own binary; not cov: on a line no test runs; weak: "
         "fewer or more questions; not cc: not compiled)\n";

  // The lines that keep a survivor.
  const auto lines = tallies<std::string>(run, [](const MutantResult& m) { return m.file + ":" + std::to_string(m.line); });
  bool any = false;
  for (const auto& [where, t] : lines) {
    // The heading waits for the first line with a survivor, so a run without survivors prints no
    // empty section.
    if (t.survived == 0) continue;
    if (!any) out += "\nlines with survivors:\n";
    any = true;
    std::string text;
    for (const auto& p : run.programs)
      for (const auto& m : p.mutants)
        if (text.empty() && m.file + ":" + std::to_string(m.line) == where) text = m.before;
    out += fmt::format("  {:<32} {} of {} scored killed\n", where, t.killed, t.scored()) + wrapped(text, 96, "      ");
  }

  for (const auto& p : run.programs)
    for (const auto& m : p.mutants) {
      if (m.status != MutantStatus::survived) continue;
      out += fmt::format("\nsurvivor {}\n", m.name) + change_text(m, "  ");
      // Without a stored input there is nothing to show or keep, so the detail stands alone.
      if (m.counterexample.empty()) {
        out += "  " + m.detail + "\n";
        continue;
      }
      out += fmt::format("  stress tells it apart: {} ({})\n", m.detail, m.found_by);
      std::string input;
      // The text may be built when the file is gone. If reading throws, the input stays empty, the
      // report goes on, and the input heading is printed with nothing under it.
      try {
        input = read_file(m.counterexample);
      } catch (const std::exception&) {
      }
      // Inputs of up to 400 bytes are printed whole; a larger one is given by its size and path so
      // that it does not flood the terminal.
      if (input.size() <= 400) {
        out += "  --- input\n";
        std::size_t at = 0;
        // Each line is indented by itself. "1\n2\n" gives two lines, because the loop ends once
        // the final line break is passed, and a last line without a break is printed as it is.
        while (at < input.size()) {
          const std::size_t nl = input.find('\n', at);
          out += "  " + input.substr(at, nl == std::string::npos ? std::string::npos : nl - at) + "\n";
          at = nl == std::string::npos ? input.size() : nl + 1;
        }
      } else {
        out += fmt::format("  --- input: {} bytes in {}\n", input.size(), m.counterexample);
      }
      // keep_problem is empty when the run was read from JSON without that field; the problem's
      // name then serves as the argument.
      out += fmt::format("  keep it: jury keep {} --group {} --input {} --why \"catches the mutant {}\"\n",
                         run.keep_problem.empty() ? "--problem " + run.problem : run.keep_problem, run.keep_group,
                         m.counterexample, m.name);
    }

  const auto listed = [&](MutantStatus status, const std::string& title, bool with_detail,
                          const std::function<bool(const MutantResult&)>& keep = {}) {
    // The entries are gathered before the title is written because the title carries their count,
    // and a class without entries prints nothing. An empty keep function means no filter.
    std::string part;
    std::size_t n = 0;
    for (const auto& p : run.programs)
      for (const auto& m : p.mutants) {
        if (m.status != status || (keep && !keep(m))) continue;
        ++n;
        part += fmt::format("  {}\n", m.name) + change_text(m, "      ");
        if (with_detail) part += wrapped(m.detail, 96, "      ");
      }
    if (n > 0) out += fmt::format("\n{} ({}):\n", title, n) + part;
  };
  // Killed on the emulated processor alone: what the other processor's run adds.
  std::string emulated;
  // The last entry of a program with more than one processor is taken as the emulated one, this
  // processor coming first. The filter below compares whole strings, so a mutant's processor must
  // be spelled exactly as in the program's list.
  for (const auto& p : run.programs)
    if (p.processors.size() > 1) emulated = p.processors.back();
  if (!emulated.empty())
    listed(MutantStatus::killed, "killed on the emulated processor " + emulated + ", where this one let them pass",
           false, [&](const MutantResult& m) { return m.processor == emulated; });
  listed(MutantStatus::weakened, "weakened: every test accepts them, but their question counts differ", true);
  listed(MutantStatus::not_covered, "not covered: on a line no test runs (neither compiled nor run)", true);
  // These are only counted, not listed; the likely equivalent list after them filters them out so
  // that no mutant shows up in both.
  std::size_t same = 0;
  for (const auto& p : run.programs)
    for (const auto& m : p.mutants) same += m.status == MutantStatus::likely_equivalent && m.same_binary;
  if (same > 0) out += fmt::format("\nsame binary ({}): they compile to the program's own binary\n", same);
  listed(MutantStatus::likely_equivalent, "likely equivalent: they pass every test and stress finds no difference", false,
         [](const MutantResult& m) { return !m.same_binary; });
  out += fmt::format("\n({:.1f} s in all)\n", run.seconds);
  return out;
}

// The programs and the flat "mutants" array carry the results. The scores, "operators", "lines"
// and "below_floor" are derived for readers of the file, and mutation_from_json ignores them, so
// they cannot disagree with a run that is loaded and written again.
nlohmann::ordered_json mutation_json(const MutationRun& run) {
  nlohmann::ordered_json j;
  j["problem"] = run.problem;
  j["time_limit"] = run.time_limit;
  j["time_limit_from"] = run.time_limit_from;
  j["cut_seconds"] = run.cut;
  j["stress_seconds"] = run.stress_seconds;
  if (!run.no_stress.empty()) j["no_stress"] = run.no_stress;
  j["tests"] = run.tests;
  j["compile"] = {{"command", run.compile_command}, {"speedups", run.speedups}, {"compiled", run.compiled},
                  {"cached", run.cached}, {"seconds", run.compile_seconds}};
  j["seconds"] = run.seconds;
  j["keep_group"] = run.keep_group;
  j["keep_problem"] = run.keep_problem;
  j["min_score"] = run.min_score ? nlohmann::ordered_json(*run.min_score) : nlohmann::ordered_json(nullptr);
  j["below_floor"] = below_floor(run);
  j["warnings"] = run.warnings;
  j["score"] = tally_json(tally(run));
  // An ordered_json object keeps its members in a vector, so adding a key to j can move the
  // others. This reference, like ops, lines and mutants below, may be used only until the next key
  // is added to j.
  auto& programs = j["programs"] = nlohmann::ordered_json::array();
  for (const auto& p : run.programs) {
    Tally t;
    for (const auto& m : p.mutants) t.add(m);
    programs.push_back({{"program", p.program}, {"source", p.source}, {"sha256", p.sha256},
                        {"compile_seconds", p.compile_seconds}, {"earlier", p.earlier}, {"processors", p.processors},
                        {"coverage", p.coverage}, {"score", tally_json(t)}});
  }
  auto& ops = j["operators"] = nlohmann::ordered_json::array();
  const auto by_op = tallies<std::string>(run, [](const MutantResult& m) { return m.op; });
  for (const auto& op : mutation_operators()) {
    const auto it = std::find_if(by_op.begin(), by_op.end(), [&](const auto& e) { return e.first == op.name; });
    if (it != by_op.end()) ops.push_back({{"operator", op.name}, {"doc", op.doc}, {"score", tally_json(it->second)}});
  }
  auto& lines = j["lines"] = nlohmann::ordered_json::array();
  using LineKey = std::tuple<std::string, std::string, int>;
  // Program, file and line together form the key, so a source shared by two programs gives each
  // its own entry and score.
  const auto by_line = tallies<LineKey>(run, [](const MutantResult& m) { return LineKey{m.program, m.file, m.line}; });
  for (const auto& [k, t] : by_line) {
    std::string text;
    for (const auto& p : run.programs)
      for (const auto& m : p.mutants)
        if (text.empty() && m.program == std::get<0>(k) && m.line == std::get<2>(k)) text = m.before;
    lines.push_back({{"program", std::get<0>(k)}, {"file", std::get<1>(k)}, {"line", std::get<2>(k)}, {"text", text},
                     {"score", tally_json(t)}});
  }
  auto& mutants = j["mutants"] = nlohmann::ordered_json::array();
  for (const auto& p : run.programs)
    for (const auto& m : p.mutants) {
      nlohmann::ordered_json x{{"name", m.name}, {"program", m.program}, {"file", m.file}, {"line", m.line},
                               {"column", m.column}, {"operator", m.op}, {"original", m.original},
                               {"replacement", m.replacement}, {"before", m.before}, {"after", m.after},
                               {"status", status_name(m.status)}, {"test", m.test}, {"verdict", m.verdict},
                               {"detail", m.detail}, {"processor", m.processor}, {"counterexample", m.counterexample},
                               {"found_by", m.found_by}, {"same_binary", m.same_binary}};
      // The counts have a meaning for this status only. For the others the keys are absent and
      // read back as 0.
      if (m.status == MutantStatus::weakened) {
        x["queries"] = m.queries;
        x["program_queries"] = m.program_queries;
      }
      x["seconds"] = m.seconds;
      x["cached"] = m.cached;
      mutants.push_back(std::move(x));
    }
  return j;
}

// Only the problem, the two arrays, and each entry's identifying names and status are required,
// and at() throws without them. Other missing fields take defaults, so a file that lacks them
// still loads. The "compile" object is not read back, which leaves the compile command, the
// speedups and the compiled and cached counts empty or zero.
MutationRun mutation_from_json(const nlohmann::json& j) {
  MutationRun run;
  run.problem = j.at("problem").get<std::string>();
  run.time_limit = j.value("time_limit", 0.0);
  run.time_limit_from = j.value("time_limit_from", std::string());
  run.cut = j.value("cut_seconds", 0.0);
  run.stress_seconds = j.value("stress_seconds", 0.0);
  run.no_stress = j.value("no_stress", std::string());
  run.tests = j.value("tests", std::size_t{0});
  run.seconds = j.value("seconds", 0.0);
  run.keep_group = j.value("keep_group", std::string());
  run.keep_problem = j.value("keep_problem", std::string());
  // mutation_json writes null when there is no floor, and converting null to a number would throw.
  // contains() has to come first, because operator[] on a const object must not be given a missing
  // key.
  if (j.contains("min_score") && j["min_score"].is_number()) run.min_score = j["min_score"].get<double>();
  run.warnings = j.value("warnings", std::vector<std::string>{});
  // The inverse of status_name. A new enumerator must be added to this list too, or files that use
  // it are refused; an unknown name stops the whole load.
  const auto status = [](const std::string& s) {
    for (MutantStatus x : {MutantStatus::killed, MutantStatus::survived, MutantStatus::likely_equivalent,
                           MutantStatus::not_compiled, MutantStatus::not_covered, MutantStatus::weakened})
      if (status_name(x) == s) return x;
    throw std::runtime_error("unknown mutant status '" + s + "'");
  };
  // The programs are read before the mutants because each mutant is attached to its program by
  // name.
  for (const auto& p : j.at("programs")) {
    ProgramMutation pm;
    pm.program = p.at("program").get<std::string>();
    pm.source = p.value("source", std::string());
    pm.sha256 = p.value("sha256", std::string());
    pm.compile_seconds = p.value("compile_seconds", 0.0);
    pm.earlier = p.value("earlier", false);
    pm.processors = p.value("processors", std::vector<std::string>{});
    pm.coverage = p.value("coverage", std::vector<std::string>{});
    run.programs.push_back(std::move(pm));
  }
  for (const auto& m : j.at("mutants")) {
    MutantResult r;
    r.name = m.at("name").get<std::string>();
    r.program = m.at("program").get<std::string>();
    r.file = m.value("file", std::string());
    r.op = m.value("operator", std::string());
    r.line = m.value("line", 0);
    r.column = m.value("column", 0);
    r.original = m.value("original", std::string());
    r.replacement = m.value("replacement", std::string());
    r.before = m.value("before", std::string());
    r.after = m.value("after", std::string());
    r.status = status(m.at("status").get<std::string>());
    r.test = m.value("test", std::string());
    r.verdict = m.value("verdict", std::string());
    r.detail = m.value("detail", std::string());
    r.processor = m.value("processor", std::string());
    r.queries = m.value("queries", 0L);
    r.program_queries = m.value("program_queries", 0L);
    r.counterexample = m.value("counterexample", std::string());
    r.found_by = m.value("found_by", std::string());
    r.same_binary = m.value("same_binary", false);
    r.seconds = m.value("seconds", 0.0);
    r.cached = m.value("cached", false);
    // The first program with a matching name takes the mutant, and one that names no listed
    // program is dropped. Appending in file order keeps each program's mutants in the order they
    // were written.
    for (auto& pm : run.programs)
      if (pm.program == r.program) {
        pm.mutants.push_back(r);
        break;
      }
  }
  return run;
}

}  // namespace jury
