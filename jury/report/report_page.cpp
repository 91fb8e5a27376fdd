/*
 * Turns the verdict matrix's JSON, the problem definitions and the records of earlier stress and
 * mutation runs into one HTML page with its style and figures inline. The work has two passes: the
 * first reads each problem into a Problem and queues the slow pieces, statements and figures, as
 * jobs. The jobs then run in parallel, and the second pass writes the HTML, picking up each job's
 * result by its index. That order matters, since results are empty and the page's notes incomplete
 * until the jobs have run. The small readers at the top treat an absent field as empty, so older
 * or partial JSON still gives a page.
 */
#include "report/report_page.h"

#include "base/files.h"
#include "base/parallel.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "plot.h"
#include "process.h"
#include "matrix/separate.h"
#include "statement/statement.h"
#include "stress/stress_record.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace jury {

namespace {

// Escapes character by character in a single pass, so the ampersand of a replacement is not
// escaped again: "a<b & c" gives "a&lt;b &amp; c". The single quote is left as it is, so text that
// goes into an attribute needs double quotes around it there.
std::string esc(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Orders verdicts from best to worst for matrix_cells, which keeps the highest rank of a group. A
// name not listed here ranks 5, above the known ones, so an unfamiliar verdict shows up in the
// cell and is not hidden behind a familiar one.
int rank(const std::string& v) {
  if (v == "accepted") return 0;
  if (v == "wrong_answer") return 1;
  if (v == "time_limit_exceeded") return 2;
  if (v == "memory_limit_exceeded") return 3;
  if (v == "run_time_error") return 4;
  return 5;
}

// Keeps about three significant digits: 12.34 gives "12.3", 3 gives "3.00" and 0.7 gives "0.700".
// The branch is taken before rounding, so 9.999 comes out as "10.00".
std::string secs(double s) {
  if (s >= 10) return fmt::format("{:.1f}", s);
  if (s >= 1) return fmt::format("{:.2f}", s);
  return fmt::format("{:.3f}", s);
}

// A missing key and a value of another type both read as an empty string, so callers test for
// emptiness and need no check of their own. Use at() where an absent field has to stop the report.
std::string str(const json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// As with str, a missing key and a value that is not a number look the same: both give the
// fallback. Callers that must tell "absent" from zero pass -1.
double num(const json& j, const char* key, double fallback = 0) {
  const auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// Removes every `what` from s.
void erase_all(std::string& s, std::string_view what) {
  // Copies the stretches between matches into a new string, which keeps the work linear where
  // erasing in place would shift the tail each time. `what` must not be empty, as an empty match
  // never moves `from` forward. Matches that arise only from the joining stay: taking "ab" out of
  // "aabb" leaves "ab".
  std::string out;
  out.reserve(s.size());
  std::size_t from = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, from)) {
    out.append(s, from, at - from);
    from = at + what.size();
  }
  out.append(s, from, std::string::npos);
  s = std::move(out);
}

// gnuplot's SVG, ready to sit inside the page and smaller: without its XML head, its
// indentation, the attributes that say what SVG assumes anyway (butt caps, miter joins; the
// font comes from the page's style) and its empty groups; its ids made unique to figure `n`
// (the same ids in two figures would point at one another's definitions).
std::string inline_svg(std::string svg, int n) {
  // Text without an <svg element gives an empty result, which make_report_page shows as a note
  // that the figure was not drawn.
  const auto at = svg.find("<svg");
  if (at == std::string::npos) return {};
  svg.erase(0, at);
  for (std::string_view noise : {" stroke-linecap=\"butt\"", " stroke-linejoin=\"miter\"", " font-family=\"sans\"",
                                 "<title>Gnuplot</title>", "<desc>Produced by GNUPLOT 5.4 patchlevel 4 </desc>"})
    erase_all(svg, noise);
  // For figure 3 the tag is "f3_": id='gpPt5' becomes id='f3_gpPt5' and '#gpPt5' becomes
  // '#f3_gpPt5'. Definitions and references must get the same tag, or the markers and patterns of
  // the figure vanish.
  const std::string tag = fmt::format("f{}_", n);
  std::string out;
  out.reserve(svg.size());
  for (std::size_t i = 0; i < svg.size();) {
    if (svg[i] == '\n') {  // a line's indentation
      // A run of newlines, tabs and spaces that starts at a newline shrinks to one newline. One
      // has to remain, since it may be what separates two attributes or two numbers of a path.
      out += '\n';
      while (i < svg.size() && (svg[i] == '\n' || svg[i] == '\t' || svg[i] == ' ')) ++i;
    } else if (svg.compare(i, 3, "<g ") == 0) {  // an empty group goes
      // The group's opening tag ends at this '>'. If only white space lies between it and "</g>",
      // the whole group is skipped. The scan goes forward once, so an outer group that held
      // nothing but an empty group is kept.
      const std::size_t close = svg.find('>', i);
      // When no '>' was found, close is npos and this wraps round to 0; the check of close below
      // then keeps the text from being skipped.
      std::size_t next = close + 1;
      while (next < svg.size() && std::isspace(static_cast<unsigned char>(svg[next]))) ++next;
      if (close != std::string::npos && svg.compare(next, 4, "</g>") == 0) {
        i = next + 4;
      } else {
        // Only the '<' is copied here. The rest of the tag goes through the loop again, so ids and
        // references among the group's attributes still get their tag.
        out += svg[i++];
      }
    } else if (svg.compare(i, 4, "id='") == 0 || svg.compare(i, 4, "id=\"") == 0) {
      out.append(svg, i, 4);
      out += tag;
      i += 4;
    } else if (svg.compare(i, 2, "'#") == 0 || svg.compare(i, 2, "(#") == 0 || svg.compare(i, 2, "\"#") == 0) {
      // a reference to a definition (xlink:href='#gpPt5', url(#gpPat1)), not a colour
      const std::size_t end = svg.find_first_of("'\")", i + 2);
      // The text between '#' and the closing quote or bracket decides: six hexadecimal digits, as
      // in '#2e7d32', are a colour and stay; anything else, such as gpPat1, is a reference and
      // gets the tag. With no closing character the text counts as empty and so as a reference.
      const std::string ref = svg.substr(i + 2, end == std::string::npos ? 0 : end - i - 2);
      const bool colour = ref.size() == 6 && std::all_of(ref.begin(), ref.end(), [](char c) {
                            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                          });
      out.append(svg, i, 2);
      if (!colour) out += tag;
      i += 2;
    } else {
      out += svg[i++];
    }
  }
  return out;
}

// One piece of work run in parallel: a statement by pandoc or a figure by gnuplot.
struct Job {
  // Runs on a worker after the loop that queued it has ended, so it must own what it uses: the
  // lambdas below capture by value. An exception leaves `result` empty and ends up in the page's
  // notes.
  std::function<std::string()> make;
  std::string result;
};

struct Figure {
  // An index and not a pointer, since the vector of jobs may move its elements while more are
  // queued.
  std::size_t job = 0;
  std::string caption;
};

// Runs git in `source` and gives its output without trailing newlines and blanks. An empty string
// means that git failed, could not be run or took over 20 seconds.
std::string git(const fs::path& source, std::initializer_list<std::string> args) {
  std::vector<std::string> argv{"git", "-C", source.string()};
  argv.insert(argv.end(), args);
  try {
    ck::RunOptions o;
    o.timeout = std::chrono::seconds(20);
    const ck::RunResult r = ck::run(argv, "", o);
    if (!r.status.success()) return {};
    std::string s = r.out;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    // Success without output gives a single space, to keep it apart from a failure. `git status`
    // on a clean tree is the case that needs it: the caller compares with " ".
    return s.empty() ? std::string(" ") : s;
  } catch (const std::exception&) {
    return {};
  }
}

// Takes the first "model name" line of /proc/cpuinfo and returns what follows the colon and its
// blanks. Where the file or such a line is missing, the page says "unknown CPU".
std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("model name")) {
      const auto colon = line.find(':');
      return colon == std::string::npos ? line : line.substr(line.find_first_not_of(' ', colon + 1));
    }
  return "unknown CPU";
}

std::string host_name() {
  // The buffer is zeroed and one byte is held back, because gethostname need not end a truncated
  // name with a null.
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return "unknown host";
  return buf;
}

// The class names here are the ones the HTML below writes: "mis" for a cell whose declared verdict
// does not hold, "n" for right-aligned numbers, "c" for a matrix cell. Rename them in both places.
const char* kStyle = R"(
body{font:15px/1.45 system-ui,sans-serif;margin:0 auto;max-width:1180px;padding:0 18px 40px;color:#1b1b1b}
h1{font-size:1.5em;margin:.6em 0 .2em}h2{margin:1.6em 0 .3em;padding-top:.4em;border-top:3px solid #ccc}
h3{font-size:1.05em;margin:1.1em 0 .3em}
.meta{color:#555;margin:0 0 .6em}.banner{padding:.5em .8em;border-radius:4px;font-weight:600;margin:.4em 0 1em}
.good{background:#e8f5e9;color:#1b5e20;border-left:6px solid #2e7d32}.bad{background:#ffebee;color:#b71c1c;border-left:6px solid #c62828}
table{border-collapse:collapse;margin:.3em 0}th,td{border:1px solid #ccc;padding:.2em .5em;text-align:left;vertical-align:top}
th{background:#f3f3f3}td.n{text-align:right;font-variant-numeric:tabular-nums}
.m td.c{text-align:center;white-space:nowrap;font-variant-numeric:tabular-nums}.c b{margin-right:.3em}
.c small{display:block;color:#555;font-size:.78em}td.mis{outline:3px solid #c62828;outline-offset:-3px}
.v{font-weight:700}.badge{display:inline-block;padding:0 .45em;border-radius:3px;font-weight:700;font-size:.85em;color:#fff}
.ok{background:#2e7d32}.ko{background:#c62828}
.statement{background:#fafafa;border:1px solid #ddd;padding:.2em 1em;max-width:52em}.limits{font-size:.92em;color:#333}
.swatch{display:inline-block;width:.9em;height:.9em;border:1px solid #333;margin-right:.35em;vertical-align:-.1em}
#summary td{white-space:nowrap}
details{margin:.2em 0}summary{cursor:pointer}pre{background:#f6f6f6;border:1px solid #ddd;padding:.4em .6em;overflow:auto;max-height:16em}
svg{max-width:100%;height:auto;font-family:sans-serif}.note{color:#8a5a00}.runs td{font-size:.88em}.mis-list li{color:#b71c1c}
)";

// Per problem, the parts of the page that come from the JSON and the definition.
struct Problem {
  // `p` and `def` point into the ReportInputs, which must outlive this object; `def` stays null
  // when no definition has the problem's id.
  const json* p = nullptr;
  const Definition* def = nullptr;
  std::string id;
  Cells cells;
  std::vector<std::string> mismatches;
  std::set<std::pair<std::string, std::string>> wrong;  // (program, group); group "" for the row
  // Meaningful only when has_statement is true. Otherwise it keeps 0, which is also the index of a
  // real job.
  std::size_t statement = 0;  // job index
  bool has_statement = false;  // the definition's, or a package's own
  std::vector<Figure> figures;
  std::string window_text;
  std::string window_short;                // "0.70 .. 3 .. >4.5 s"
  std::string label, rgb;                  // in the contest; empty when there is none
  std::vector<std::string> notes;
};

}  // namespace

// The first of "stopped" and "cut" that is a boolean decides, even when it is false. The wording
// of the detail counts only when neither is there, so that a result without the flags can still be
// recognised.
bool stopped_at_cut(const json& r) {
  for (const char* key : {"stopped", "cut"})
    if (r.contains(key) && r[key].is_boolean()) return r[key].get<bool>();
  return str(r, "detail").starts_with("stopped at the wall-clock cut");
}

// Gathers what the page needs to show a verdict: letters, text colour and cell tint. The tint is
// looked up with at(), which throws for letters outside these five, so a new verdict tag needs a
// tint here as well.
VerdictLook look(const std::string& v) {
  const ck::plot::Tag t = ck::plot::verdict_tag(v);
  static const std::map<std::string, std::string> tints{
      {"AC", "#e8f5e9"}, {"TLE", "#fff3e0"}, {"MLE", "#f3e5f5"}, {"RTE", "#fce4ec"}, {"WA", "#ffebee"}};
  return {t.letters, t.colour, tints.at(t.letters)};
}

// Digs the number of queries out of a judge's message, trying the count in front of the word first
// and the "query N ... over the limit of" form last. Text that fits neither gives nullopt, and the
// run is left out of the histograms.
std::optional<long> queries_in(const std::string& detail) {
  // "found after 12 queries", "(after 1 query)", "(40 queries answered)", "query 1001 ... over the limit of 1000"
  const auto number_before = [&](std::size_t at) -> std::optional<long> {
    // Walks back over the digits that end at `at`. In "after 12 queries" the match starts at index
    // 8, the blank; b stops at 6 and the substring is "12". No digit there means no count.
    std::size_t b = at;
    while (b > 0 && std::isdigit(static_cast<unsigned char>(detail[b - 1]))) --b;
    if (b == at) return std::nullopt;
    return std::stol(detail.substr(b, at - b));
  };
  for (const char* word : {" queries", " query"}) {
    // Goes on to later occurrences when the word has no number before it, so "no queries left
    // after 12 queries" gives 12.
    for (std::size_t at = detail.find(word); at != std::string::npos; at = detail.find(word, at + 1))
      if (const auto n = number_before(at)) return n;
  }
  const auto q = detail.find("query ");
  if (q != std::string::npos && detail.find("over the limit of") != std::string::npos) {
    // Skips the six characters of "query ", so "query 1001 is over the limit of 1000" gives 1001,
    // the query that was asked, and not the limit.
    std::size_t e = q + 6;
    while (e < detail.size() && std::isdigit(static_cast<unsigned char>(detail[e]))) ++e;
    if (e > q + 6) return std::stol(detail.substr(q + 6, e - q - 6));
  }
  return std::nullopt;
}

// Folds the results of one problem into a cell per program and group. Groups keep the order in
// which the tests first name them, programs the order of the results. The fields read with at()
// are required; a problem without them throws.
Cells matrix_cells(const json& p) {
  Cells c;
  std::map<std::string, std::string> group_of;
  for (const auto& t : p.at("tests")) {
    const std::string g = t.at("group").get<std::string>();
    if (std::find(c.groups.begin(), c.groups.end(), g) == c.groups.end()) c.groups.push_back(g);
    group_of[t.at("name").get<std::string>()] = g;
  }
  for (const auto& r : p.at("results")) {
    const std::string prog = r.at("program").get<std::string>();
    if (std::find(c.programs.begin(), c.programs.end(), prog) == c.programs.end()) c.programs.push_back(prog);
    // Creates the cell on its first run. A result whose test is not in the list falls into the
    // group "", which is no column unless a test names it.
    Cell& cell = c.at[{prog, group_of[r.at("test").get<std::string>()]}];
    const std::string v = r.at("verdict").get<std::string>();
    // The first run sets the verdict whatever it is; later ones replace it only when they rank
    // worse. Runs of accepted, time_limit_exceeded and wrong_answer leave time_limit_exceeded,
    // since 2 is above 1.
    if (cell.runs == 0 || rank(v) > rank(cell.verdict)) cell.verdict = v;
    cell.cpu = std::max(cell.cpu, num(r, "cpu_seconds"));
    // One stopped run marks the whole cell, and the page then shows the cut as a lower bound
    // instead of the largest measured time.
    cell.cut = cell.cut || stopped_at_cut(r);
    ++cell.runs;
  }
  return c;
}

namespace {

// The score of the last `jury mutate` run, for the contest's table: "96.8 %", "not run".
std::string mutation_score(const fs::path& file) {
  std::error_code ec;
  // Passing an error code makes a path that cannot be examined count as "not run" instead of
  // throwing.
  if (!fs::exists(file, ec)) return "not run";
  try {
    const json m = json::parse(read_file(file));
    const json& v = m.at("score").at("score");
    // The score is stored as a fraction: 0.968 gives "96.8 %". A value that is not a number, such
    // as null, means that no mutant counted.
    return v.is_number() ? fmt::format("{:.1f} %", 100 * v.get<double>()) : "nothing scored";
  } catch (const std::exception&) {
    // A file that is not JSON, or that lacks the score, costs this one table cell and not the
    // report.
    return "unreadable";
  }
}

// The last `jury mutate` run of a problem (OUT/<problem>/mutate.json): the headline (the score
// and what it leaves out) against the definition's floor, a row per program (with the
// processors it ran on and its coverage) and per operator, each mutant the tests let through
// with the input that catches it, then those killed on the emulated processor alone, the
// weakened and the not covered ones.
std::string mutation_section(const fs::path& file, const std::string& id) {
  // Builds the section step by step in `h`. A missing or unparsable file returns early with the
  // heading and one line, so the caller can append the result as it is.
  std::string h = "<h3>Mutation testing</h3>\n";
  std::error_code ec;
  if (!fs::exists(file, ec))
    return h + "<p class=meta>No mutation run recorded (<code>jury mutate --problem " + esc(id) + "</code>).</p>\n";
  json m;
  try {
    m = json::parse(read_file(file));
  } catch (const std::exception& e) {
    return h + "<p class=note>" + esc(file.string()) + ": not the JSON of jury mutate (" + esc(e.what()) + ")</p>\n";
  }
  const auto pct = [](const json& v) { return v.is_number() ? fmt::format("{:.1f} %", 100 * v.get<double>()) : std::string("-"); };
  // Writes eight counts and the score, nine cells in the order of the headings in `head`; a change
  // to one list needs the same change in the other. Counts absent from the JSON read as 0.
  const auto score_cells = [&](const json& s) {
    std::string cells;
    for (const char* k : {"mutants", "killed", "survived", "likely_equivalent", "same_binary", "not_covered", "weakened",
                          "not_compiled"})
      cells += fmt::format("<td class=n>{}</td>", s.value(k, 0));
    return cells + "<td class=n>" + pct(s.contains("score") ? s["score"] : json()) + "</td>";
  };
  // Holds the end of a heading row, closing tag included. The two tables below open the row with
  // their own first column, "program" or "operator".
  const std::string head = "<th>mutants</th><th>killed</th><th>survived</th><th>likely equivalent</th><th>same binary</th>"
                           "<th>not covered</th><th>weakened</th><th>not compiled</th><th>score</th></tr>\n";
  const json score = m.value("score", json::object());
  // Without a stored headline one is made from the score, such as "score 96.8 %", or "score -"
  // when there is no number.
  const std::string headline = score.value("headline", "score " + pct(score.contains("score") ? score["score"] : json()));
  std::string floor;
  // The badge appears only when the run recorded a floor. Whether the score is below it is taken
  // from `below_floor` and not worked out again here, so rounding on the page cannot contradict
  // the run.
  if (m.contains("min_score") && m["min_score"].is_number())
    floor = m.value("below_floor", false)
                ? fmt::format(" <span class=\"badge\" style=\"background:#c62828\">below the floor of {}</span>", pct(m["min_score"]))
                : fmt::format(" <span class=\"badge\" style=\"background:#2e7d32\">floor {} met</span>", pct(m["min_score"]));
  h += fmt::format("<p><b>{}</b>{}. The tests catch {} of the {} mutants that count, in a run of {} s under a time limit "
                   "of {} s.</p>\n",
                   esc(headline), floor, score.value("killed", 0), score.value("scored", 0), secs(m.value("seconds", 0.0)),
                   secs(m.value("time_limit", 0.0)));
  for (const auto& w : m.value("warnings", json::array())) h += "<p class=note>" + esc(w.get<std::string>()) + "</p>\n";
  h += "<table><tr><th>program</th>" + head;
  std::string about;
  for (const auto& p : m.value("programs", json::array())) {
    h += "<tr><td>" + esc(p.value("program", "")) + "</td>" + score_cells(p.value("score", json::object())) + "</tr>\n";
    // Collects a line per program for the list under the table, joined as "a and b" for processors
    // and "a; b" for coverage. Programs with neither get no line.
    std::string on, cov;
    for (const auto& x : p.value("processors", json::array())) on += (on.empty() ? "" : " and ") + esc(x.get<std::string>());
    for (const auto& x : p.value("coverage", json::array())) cov += (cov.empty() ? "" : "; ") + esc(x.get<std::string>());
    if (!on.empty() || !cov.empty())
      about += "<li>" + esc(p.value("program", "")) + ": on " + (on.empty() ? "this processor" : on) +
               (cov.empty() ? "" : "; coverage: " + cov) + "</li>\n";
  }
  h += "</table>\n";
  if (!about.empty()) h += "<ul class=meta>\n" + about + "</ul>\n";
  h += "<table><tr><th>operator</th>" + head;
  for (const auto& o : m.value("operators", json::array()))
    h += "<tr><td title=\"" + esc(o.value("doc", "")) + "\">" + esc(o.value("operator", "")) + "</td>" +
         score_cells(o.value("score", json::object())) + "</tr>\n";
  h += "</table>\n";
  // The change, whole: the line before and after, or the statement removed.
  const auto change = [](const json& x) {
    // A removed statement has no "after", so it is shown as the statement and the line it was
    // taken from. Other operators show the line before and after.
    if (x.value("operator", "") == "remove_stmt")
      return fmt::format("<code>{}</code> removed from <code>{}</code>", esc(x.value("original", "")), esc(x.value("before", "")));
    return fmt::format("<code>{}</code> became <code>{}</code>", esc(x.value("before", "")), esc(x.value("after", "")));
  };
  std::string survivors;
  for (const auto& x : m.value("mutants", json::array())) {
    if (x.value("status", "") != "survived") continue;
    survivors += fmt::format("<li><code>{}</code>: {}. {}", esc(x.value("name", "")), change(x), esc(x.value("detail", "")));
    // The path of the input that catches this mutant. When it is empty, the survivor is listed
    // without an input and without the `jury keep` command.
    const std::string kept = x.value("counterexample", "");
    if (!kept.empty()) {
      std::string input;
      // The input file may have been moved or deleted since the mutation run. The page then says
      // so in place of the input and still lists the mutant.
      try {
        input = read_file(kept);
      } catch (const std::exception&) {
        input = "(" + kept + " cannot be read)";
      }
      // Up to 2000 bytes are shown in full; a larger input is given by its size and path, to keep
      // the page readable.
      survivors += input.size() <= 2000 ? "<pre>" + esc(input) + "</pre>"
                                         : fmt::format("<p class=meta>{} bytes in {}</p>", input.size(), esc(kept));
      survivors += fmt::format("<p class=meta><code>jury keep {} --group {} --input {} --why \"catches the mutant {}\"</code>"
                               "</p>",
                               esc(m.value("keep_problem", "--problem " + id)), esc(m.value("keep_group", "")), esc(kept),
                               esc(x.value("name", "")));
    }
    survivors += "</li>\n";
  }
  if (survivors.empty()) h += "<p class=meta>No mutant survives that stress tells apart from the reference.</p>\n";
  else h += "<p>Mutants the tests miss, each with an input that catches it:</p><ul>\n" + survivors + "</ul>\n";
  // The classes left out of the score that a reader checks by eye, and the kills only the
  // emulated processor makes.
  std::string emulated;
  // Finds the name of the emulated processor: the last entry of a program that ran on more than
  // one. If several programs qualify, the last of them decides; if none does, the name stays empty
  // and the list of its kills is left out.
  for (const auto& p : m.value("programs", json::array())) {
    const json procs = p.value("processors", json::array());
    if (procs.size() > 1) emulated = procs.back().get<std::string>();
  }
  // Appends a folded list of the mutants that `keep` picks, with their number in the title. When
  // none is picked nothing is written, so the page has no empty headings. The title is escaped
  // here, so callers pass plain text.
  const auto listed = [&](const std::string& title, const std::function<bool(const json&)>& keep) {
    std::string items;
    std::size_t n = 0;
    for (const auto& x : m.value("mutants", json::array())) {
      if (!keep(x)) continue;
      ++n;
      items += fmt::format("<li><code>{}</code>: {}. {}</li>\n", esc(x.value("name", "")), change(x), esc(x.value("detail", "")));
    }
    if (n > 0) h += fmt::format("<details><summary>{} ({})</summary><ul>\n{}</ul></details>\n", esc(title), n, items);
  };
  if (!emulated.empty())
    listed("Killed on the emulated processor " + emulated + " alone", [&](const json& x) {
      return x.value("status", "") == "killed" && x.value("processor", "") == emulated;
    });
  listed("Weakened: every test accepts them, but their question counts differ",
         [](const json& x) { return x.value("status", "") == "weakened"; });
  listed("Not covered: on a line no test runs", [](const json& x) { return x.value("status", "") == "not_covered"; });
  // Mutants that compile to the same binary have this status too but need no check by eye, so they
  // are left out here and appear only as a count in the tables.
  listed("Likely equivalent: they pass every test and stress finds no difference", [](const json& x) {
    return x.value("status", "") == "likely_equivalent" && !x.value("same_binary", false);
  });
  return h;
}

}  // namespace

// Throws when the matrix lacks its required fields, but a failing tool, figure, statement job or
// stress record becomes a note and the page is still made. The inputs are only read, yet must stay
// unchanged during the call, since the Problems hold pointers into them.
ReportPage make_report_page(const ReportInputs& in) {
  ReportPage page;
  // Holds the SVG files only between gnuplot's writing and the job's reading. The figures are
  // copied into the HTML, so the finished page refers to no file in this directory.
  const ck::TempDir scratch("jury-report");
  std::vector<Job> jobs;
  std::vector<Problem> problems;
  // Asks once for the whole page. An exception from the run counts as "not installed", just as a
  // failing exit does, and the statements then fall back to their source text.
  const bool have_pandoc = [] {
    try {
      ck::RunOptions o;
      o.timeout = std::chrono::seconds(20);
      return ck::run({"pandoc", "--version"}, "", o).status.success();
    } catch (const std::exception&) {
      return false;
    }
  }();
  const bool have_gnuplot = ck::plot::available();
  if (!have_pandoc) page.notes.push_back("pandoc is not installed: the statements are shown as Markdown source");
  if (!have_gnuplot) page.notes.push_back("gnuplot is not installed: the page has no figures");
  int figure_count = 0;
  // A figure drawn by `draw` into an SVG file, inlined afterwards.
  const auto add_figure = [&](Problem& pr, std::string caption, std::function<void(const fs::path&)> draw) {
    if (!have_gnuplot) return;
    // The number is unique across the page and not just within a problem: it names the scratch
    // file and is the prefix that inline_svg puts on the ids.
    const int n = figure_count++;
    const fs::path file = scratch / fmt::format("f{}.svg", n);
    jobs.push_back({[file, n, draw = std::move(draw)] {
                      draw(file);
                      return inline_svg(read_file(file), n);
                    },
                    {}});
    // The figure just queued is the last job. Recording its index at once ties the caption to it
    // before another job is added.
    pr.figures.push_back({jobs.size() - 1, std::move(caption)});
  };

  std::size_t total_mismatches = 0;
  for (const auto& p : in.matrix.at("problems")) {
    Problem pr;
    pr.p = &p;
    pr.id = str(p, "problem");
    for (const auto& d : in.definitions)
      if (d.id == pr.id) pr.def = &d;
    pr.cells = matrix_cells(p);
    // Programs of the definition without a result are left out, and programs with results that the
    // definition lacks are added at the end. If the definition names b, a, c and the results have
    // a, b, x, the rows are b, a, x.
    if (pr.def) {  // the rows in the definition's order
      std::vector<std::string> ordered;
      for (const auto& [name, e] : pr.def->programs)
        if (std::find(pr.cells.programs.begin(), pr.cells.programs.end(), name) != pr.cells.programs.end())
          ordered.push_back(name);
      for (const auto& name : pr.cells.programs)
        if (std::find(ordered.begin(), ordered.end(), name) == ordered.end()) ordered.push_back(name);
      pr.cells.programs = ordered;
    }
    // A mismatch is either a plain string or an object with a message. Only an object that names
    // its program can mark a cell in the matrix; a string is just listed.
    for (const auto& x : p.value("mismatches", json::array())) {
      pr.mismatches.push_back(x.is_string() ? x.get<std::string>() : str(x, "message"));
      // An object without a group inserts the group "", which the matrix below takes as the
      // program's entire row.
      if (x.is_object() && !str(x, "program").empty()) pr.wrong.insert({str(x, "program"), str(x, "group")});
    }
    total_mismatches += pr.mismatches.size();

    // The statement, by pandoc: the definition's, or a package's own (Markdown or LaTeX).
    const json package = p.value("package", json::object());
    const std::string package_statement = package.value("statement", "");
    pr.has_statement = pr.def || !package_statement.empty();
    if (pr.has_statement) {
      const std::string md = pr.def ? pr.def->statement_text() : package_statement;
      // A definition's statement is read as Markdown whatever the package says; "latex" counts
      // only for a package's own statement.
      const std::string from = pr.def || package.value("statement_kind", "") != "latex" ? "--from=markdown" : "--from=latex";
      // Taken before the push below, so it is the index of the job that either branch adds.
      pr.statement = jobs.size();
      if (have_pandoc) {
        jobs.push_back({[md, from] {
                          ck::RunOptions o;
                          o.timeout = std::chrono::seconds(60);
                          // Without a file name pandoc reads the statement from its standard
                          // input. A failing exit is answered with a message and the escaped
                          // source, so the reader of the page still gets the text.
                          const ck::RunResult r = ck::run({"pandoc", from, "--to=html", "--mathml"}, md, o);
                          if (!r.status.success())
                            return "<p class=note>pandoc failed (" + esc(r.status.describe() + " " + last_line(r.err)) +
                                   "); the source:</p><pre>" + esc(md) + "</pre>";
                          return r.out;
                        },
                        {}});
      } else {
        // Even this cheap conversion is queued as a job, so that pr.statement refers to a result
        // whether or not pandoc is there.
        jobs.push_back({[md] { return "<pre>" + esc(md) + "</pre>"; }, {}});
      }
    }

    // The time-limit window: the slowest accepted (the timing's medians, from which the limit
    // comes), the limit, the time a too-slow run must need, the fastest too slow.
    const double limit = num(p, "time_limit");
    const double factor = pr.def ? pr.def->time.time_limit_to_tle : num(p, "time_limit_to_tle");
    // With a limit of 3 s and a factor of 1.5 the line is at 4.5 s. A factor of 0, which is also
    // what a missing field gives, means that there is no such line, and the cut time stands in for
    // it where a number is needed.
    const std::optional<double> slow_line = factor > 0 ? std::optional<double>(limit * factor) : std::nullopt;
    std::vector<ck::plot::Point> points;
    std::string slowest_text, fastest_text;
    // Starts below any real time, so that a median of 0 still counts as the slowest. A negative
    // value afterwards means that no timing was recorded.
    double slowest = -1;
    for (const auto& t : p.value("timing", json::array())) {
      const double m = num(t, "median");
      points.push_back({str(t, "program"), m, {"AC", look("accepted").colour}, false});
      if (m > slowest) {
        slowest = m;
        slowest_text = fmt::format("{} s ({} on {})", secs(m), str(t, "program"), str(t, "test"));
      }
    }
    std::map<std::string, std::pair<double, bool>> fastest_slow;  // program -> (seconds, over the cut)
    for (const auto& r : p.at("results")) {
      if (str(r, "verdict") != "time_limit_exceeded") continue;
      const bool cut = stopped_at_cut(r);
      // The time of a stopped run says where it was stopped and not how long it needed. It is
      // therefore entered at the too-slow line, or at the cut if there is no line, and flagged so
      // that the page writes it with a ">".
      const double v = cut ? slow_line.value_or(num(p, "cut_seconds")) : num(r, "cpu_seconds");
      const auto it = fastest_slow.find(str(r, "program"));
      // Keeps the smallest time per program, with its flag. The comparison is strict, so of two
      // equal times the earlier result stays.
      if (it == fastest_slow.end() || v < it->second.first) fastest_slow[str(r, "program")] = {v, cut};
    }
    std::optional<std::pair<double, bool>> fastest;
    std::string fastest_program;
    // Goes through the programs in the order of the rows and not of the map, so that the points of
    // the chart and the choice between equal times follow the matrix.
    for (const auto& name : pr.cells.programs) {
      const auto it = fastest_slow.find(name);
      if (it == fastest_slow.end()) continue;
      points.push_back({name + " (too slow)", it->second.first, {"TLE", look("time_limit_exceeded").colour}, it->second.second});
      if (!fastest || it->second.first < fastest->first) {
        fastest = it->second;
        fastest_program = name;
      }
    }
    // A run stopped at the wall-clock cut with little CPU time waited: its time bounds nothing.
    const auto waited = [&](double cpu, bool stopped) { return stopped && cpu < num(p, "cut_seconds") / 2; };
    if (fastest)
      fastest_text = waited(fastest->first, fastest->second)
                         ? fmt::format("stopped at the wall-clock cut after {} s of CPU time, no answer before the cut "
                                       "({})",
                                       secs(fastest->first), esc(fastest_program))
                         : fmt::format("{}{} s ({})", fastest->second ? "&gt;" : "", secs(fastest->first),
                                       esc(fastest_program));
    // The optional "window" of the JSON goes before the values worked out above. Where it is
    // missing, or lacks a key, those values stay.
    const json window = p.value("window", json());
    const auto from_window = [&](const char* key) -> std::string {
      if (!window.is_object() || !window.contains(key)) return {};
      const json& w = window[key];
      if (w.is_number()) return secs(w.get<double>()) + " s";
      if (w.is_object()) {
        // The time may be stored under any of three names, tried in the order seconds,
        // cpu_seconds, median. The -1 survives when none is there, and the text then shows "?".
        const double s = num(w, "seconds", num(w, "cpu_seconds", num(w, "median", -1)));
        std::string t = s >= 0 ? std::string(w.value("stopped", false) ? ">" : "") + secs(s) + " s" : std::string("?");
        if (s >= 0 && waited(s, w.value("stopped", false)))
          t = "stopped at the wall-clock cut after " + secs(s) + " s of CPU time, no answer before the cut";
        if (!str(w, "program").empty()) t += " (" + str(w, "program") + (str(w, "test").empty() ? "" : " on " + str(w, "test")) + ")";
        return t;
      }
      return {};
    };
    // The window in a few figures, for the contest's table: slowest accepted .. limit .. fastest too slow.
    const auto figure = [&](const char* key, const std::string& fallback) -> std::string {
      // Gives HTML, unlike from_window, whose text is plain: "&gt;" marks a stopped run and
      // "&ndash;" a missing time. The result goes into the summary table unescaped, so a fallback
      // must be HTML as well.
      if (!window.is_object() || !window.contains(key)) return fallback;
      const json& w = window[key];
      if (w.is_number()) return secs(w.get<double>());
      const double v = w.is_object() ? num(w, "seconds", num(w, "cpu_seconds", num(w, "median", -1))) : -1;
      return v >= 0 ? std::string(w.value("stopped", false) ? "&gt;" : "") + secs(v) : "&ndash;";
    };
    pr.window_short = fmt::format(
        "{} .. <b>{}</b> .. {} s", figure("slowest_accepted", slowest >= 0 ? secs(slowest) : "&ndash;"), secs(limit),
        figure("fastest_too_slow", fastest ? (fastest->second ? "&gt;" : "") + secs(fastest->first) : "&ndash;"));
    if (const std::string w = from_window("slowest_accepted"); !w.empty()) slowest_text = w;
    // fastest_text holds HTML from here on, as it does when it is built from the results, whereas
    // slowest_text is plain. That is why the line below escapes only the slowest; escaping both
    // would show "&gt;" as text.
    if (const std::string w = from_window("fastest_too_slow"); !w.empty()) fastest_text = esc(w);
    pr.window_text = fmt::format(
        "slowest accepted <b>{}</b> &middot; time limit <b>{} s</b>{} &middot; fastest too slow <b>{}</b>",
        slowest_text.empty() ? "none" : esc(slowest_text), secs(limit),
        slow_line ? fmt::format(" &middot; too slow from {} s ({} &times; the limit)", secs(*slow_line), factor) : "",
        fastest_text.empty() ? "none" : fastest_text);
    // Without a limit or a single time there is nothing to compare, so the chart is skipped and
    // the text of the window stands alone.
    if (limit > 0 && !points.empty()) {
      ck::plot::WindowChart chart;
      chart.title = pr.id + ": the time-limit window";
      chart.points = points;
      chart.limit = limit;
      chart.limit_label = fmt::format("time limit {} s", secs(limit));
      chart.slow_line = slow_line;
      if (slow_line) chart.slow_label = fmt::format("too slow from {} s", secs(*slow_line));
      add_figure(pr, "The window: each accepted program's slowest test (median of the timed runs) and each too-slow "
                     "program's fastest too-slow run, against the limit.",
                 [chart](const fs::path& f) { ck::plot::window(f, chart); });
    }

    // The times per group, as `jury plot` draws them.
    {
      ck::plot::BarChart chart;
      chart.title = pr.id + ": largest CPU time per test group";
      chart.y_label = "CPU seconds";
      chart.categories = pr.cells.groups;
      chart.series = pr.cells.programs;
      for (const auto& prog : pr.cells.programs) {
        // One row per program, with one bar per group in the order of the categories. The chart
        // matches bars to groups by position.
        auto& row = chart.bars.emplace_back();
        for (const auto& g : pr.cells.groups) {
          const auto it = pr.cells.at.find({prog, g});
          // A program that did not run on this group gets an empty bar, which keeps the later bars
          // under their own groups.
          if (it == pr.cells.at.end()) row.push_back({});
          else {
            const VerdictLook l = look(it->second.verdict);
            row.push_back({it->second.cpu, {l.letters, l.colour}, it->second.cut});
          }
        }
      }
      chart.limit = limit > 0 ? std::optional<double>(limit) : std::nullopt;
      chart.limit_label = fmt::format("time limit {} s", secs(limit));
      // Stopped runs are drawn against the same bound as in the matrix: the too-slow line, or the
      // recorded cut time when there is no line.
      chart.cut = slow_line.value_or(num(p, "cut_seconds"));
      chart.cut_label = fmt::format(">{} s", secs(chart.cut));
      if (!chart.categories.empty() && !chart.series.empty())
        add_figure(pr, "Each program's largest CPU time in each group, coloured and lettered by its worst verdict.",
                   [chart](const fs::path& f) { ck::plot::bars(f, chart); });
    }

    // The query counts of the interactive programs.
    const bool interactive = pr.def ? pr.def->type == "interactive" : false;
    // Only a definition can say that a problem is interactive, so pr.def is not null inside this
    // block. A package's own problem gets no query histograms.
    if (interactive) {
      std::optional<double> qlimit;
      // Each step may be absent: the bound, its maximum, or a known value of it. Without all
      // three, the histograms have no limit line.
      if (const Bound* b = pr.def->bound("queries"); b && b->max && b->max->value)
        qlimit = static_cast<double>(*b->max->value);
      std::map<std::string, std::map<std::string, std::vector<double>>> by_program;  // program -> letters -> counts
      // The judge's message is searched first and the detail only when there is no message. Runs
      // without a readable count are passed over, so a histogram may hold fewer values than the
      // program has runs.
      for (const auto& r : p.at("results"))
        if (const auto q = queries_in(str(r, "message").empty() ? str(r, "detail") : str(r, "message")))
          by_program[str(r, "program")][look(str(r, "verdict")).letters].push_back(static_cast<double>(*q));
      std::vector<std::pair<std::string, fs::path>> sweeps;
      std::error_code ec;
      // The error code makes a missing "counts" folder an empty list. The file's name without its
      // extension is taken as the program's name.
      for (const auto& e : fs::directory_iterator(in.places.out / pr.id / "counts", ec))
        if (e.is_regular_file()) sweeps.emplace_back(e.path().stem().string(), e.path());
      for (const auto& f : in.counts) {
        const std::string prog = f.stem().string();
        // The files given by the caller are not tied to a problem, so one is used only where the
        // definition knows a program of that name.
        if (pr.def->expectation(prog)) sweeps.emplace_back(prog, f);
      }
      // The directory is listed in no fixed order. Sorting by program and then by path gives the
      // same page from the same files.
      std::sort(sweeps.begin(), sweeps.end());
      const auto histogram = [&](const std::string& title, const std::map<std::string, std::vector<double>>& counts,
                                 const std::string& caption) {
        std::vector<ck::plot::Values> series;
        // A fixed order of verdicts, so that series and legend look alike from one program to the
        // next. Each series takes its colour from the full verdict name, hence the way back from
        // letters to name.
        for (const char* letters : {"AC", "WA", "TLE", "MLE", "RTE"}) {
          const auto it = counts.find(letters);
          if (it == counts.end()) continue;
          const std::string verdict = std::string(letters) == "AC" ? "accepted" : std::string(letters) == "WA" ? "wrong_answer"
                                    : std::string(letters) == "TLE" ? "time_limit_exceeded"
                                    : std::string(letters) == "MLE" ? "memory_limit_exceeded" : "run_time_error";
          series.push_back({std::string(letters) + " " + verdict, it->second, look(verdict).colour});
        }
        if (series.empty()) return;
        const std::string label = qlimit ? fmt::format("query limit {}", *qlimit) : std::string();
        // Captures by value, as the title, the series and the limit are gone when a worker draws
        // the figure.
        add_figure(pr, caption, [=](const fs::path& f) { ck::plot::histogram(f, title, "queries", series, qlimit, label); });
      };
      for (const auto& [prog, counts] : by_program)
        histogram(prog + ": queries in the matrix's runs", counts,
                  prog + ": the query counts of its runs in the matrix (the judge's lines).");
      for (const auto& [prog, file] : sweeps) {
        std::map<std::string, std::vector<double>> counts;
        std::ifstream f(file);
        std::size_t runs = 0;
        for (std::string line; std::getline(f, line);) {
          std::istringstream words(line);
          long x = 0;
          double asked = 0;
          std::string verdict;
          // A line is "number count verdict", such as "101 12 accepted". The first number is read
          // just to get past it. Lines that do not begin with two numbers, such as a heading or a
          // blank line, are skipped and not counted.
          if (!(words >> x >> asked)) continue;
          std::getline(words >> std::ws, verdict);
          counts[look(verdict).letters].push_back(asked);
          ++runs;
        }
        // A file without a usable line gives a note in the problem's section instead of an empty
        // chart.
        if (runs == 0) {
          pr.notes.push_back("no query counts in " + file.string());
          continue;
        }
        histogram(fmt::format("{}: queries over {} primes", prog, runs), counts,
                  fmt::format("{}: the query counts of a sweep over {} primes ({}).", prog, runs, file.filename().string()));
      }
    }
    problems.push_back(std::move(pr));
  }

  // Every statement and figure at once.
  std::vector<std::string> failures(jobs.size());
  // Each worker writes only to its own slots, jobs[k].result and failures[k], and neither vector
  // grows here, so no lock is needed. The exception is caught inside the job so that one failed
  // figure leaves the others running. A thread count below 1 is raised to 1.
  parallel(jobs.size(), std::max(1, in.jobs), [&](std::size_t k, int) {
    try {
      jobs[k].result = jobs[k].make();
    } catch (const std::exception& e) {
      failures[k] = e.what();
    }
  });
  // Done after the parallel part and in the order of the jobs, so the notes do not depend on which
  // worker failed first.
  for (const auto& f : failures)
    if (!f.empty()) page.notes.push_back(f);

  // The contest's order: its problems by label, any other after them.
  if (in.contest)
    for (auto& pr : problems)
      for (const ContestProblem& cp : in.contest->problems)
        if (cp.def.id == pr.id) {
          pr.label = cp.label;
          pr.rgb = cp.rgb;
        }
  if (in.contest) {
    const auto place = [&](const Problem& pr) {
      for (std::size_t k = 0; k < in.contest->problems.size(); ++k)
        if (in.contest->problems[k].def.id == pr.id) return k;
      return in.contest->problems.size();
    };
    // Problems outside the contest share the place one past the last, and the stable sort keeps
    // them in the matrix's order. The indices into `jobs` survive the move, since only the
    // problems change places.
    std::stable_sort(problems.begin(), problems.end(), [&](const Problem& a, const Problem& b) { return place(a) < place(b); });
  }

  // The page.
  std::string h;
  h.reserve(1 << 20);
  const std::string commit = git(in.places.source, {"rev-parse", "--short", "HEAD"});
  // Three answers are possible: empty when there is no commit or git failed, a single space for no
  // changes, otherwise the list of changed files. Untracked files are left out here because the
  // next step looks at them by itself.
  const std::string dirty = commit.empty() ? "" : git(in.places.source, {"status", "--porcelain", "--untracked-files=no"});
  // Problem folders git does not track (a new problem not yet added): their matrix is on the
  // page, so the tree is not clean.
  std::vector<std::string> untracked;
  if (!commit.empty()) {
    // With "normal", git reports a wholly untracked folder as one line that ends in a slash, and
    // that is the form the loop looks for.
    std::istringstream lines(git(in.places.source, {"status", "--porcelain", "--untracked-files=normal"}));
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("?? ") || !line.ends_with("/")) continue;
      const std::string folder = line.substr(3, line.size() - 4);
      std::error_code ec;
      // Only a folder directly under the source that holds a problem.yaml counts, so other
      // untracked folders, such as build output, do not mark the tree.
      if (folder.find('/') == std::string::npos && fs::exists(in.places.source / folder / "problem.yaml", ec))
        untracked.push_back(folder);
    }
  }
  // "(clean tree)" needs both no changed files and no untracked problem folder. With only
  // untracked folders the text starts empty and the next block fills it.
  std::string tree = dirty == " " || dirty.empty() ? (untracked.empty() ? " (clean tree)" : "") : " <b>+ uncommitted changes</b>";
  if (!untracked.empty()) {
    tree += fmt::format(" <b>+ {} untracked problem folder{}:", untracked.size(), untracked.size() == 1 ? "" : "s");
    for (std::size_t i = 0; i < untracked.size(); ++i) tree += (i ? ", " : " ") + esc(untracked[i]);
    tree += "</b>";
  }
  const std::time_t now = std::time(nullptr);
  char date[64] = {};
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", &tm);
  h += "<!DOCTYPE html>\n<html lang=en><head><meta charset=utf-8><title>Jury report";
  h += commit.empty() ? "" : " " + esc(commit);
  h += "</title>\n<meta name=viewport content=\"width=device-width\">\n<style>" + std::string(kStyle) + "</style></head><body>\n";
  h += in.contest ? "<h1>Jury report: " + esc(in.contest->name) + "</h1>\n<p class=meta>the verdict matrix of its problems &middot; "
                  : std::string("<h1>Jury report: the verdict matrix</h1>\n<p class=meta>");
  h += commit.empty() ? "commit unknown (no git repository at " + esc(in.places.source.string()) + ")"
                      : "commit <b>" + esc(commit) + "</b>" + tree;
  h += fmt::format(" &middot; {} &middot; {} &middot; {} CPUs &middot; {}</p>\n", esc(host_name()), esc(cpu_model()),
                   std::thread::hardware_concurrency(), date);
  // The sum over all problems in the matrix decides the colour of the banner; the problems named
  // in it are those with at least one mismatch.
  if (total_mismatches == 0)
    h += "<div class=\"banner good\">Every verdict as declared.</div>\n";
  else {
    std::string which;
    for (const auto& pr : problems)
      if (!pr.mismatches.empty()) which += (which.empty() ? "" : ", ") + esc(pr.id);
    h += fmt::format("<div class=\"banner bad\">{} mismatch{} with the declared verdicts, in {}.</div>\n",
                     total_mismatches, total_mismatches == 1 ? "" : "es", which);
  }
  // By now the notes hold the missing tools and the failed jobs. A note added further down would
  // reach stderr but not the page.
  for (const auto& n : page.notes) h += "<p class=note>" + esc(n) + "</p>\n";

  // The contest's table (without a contest, the problems'), one row per problem in its order.
  const bool labels = in.contest.has_value();
  // The label column exists only with a contest. The heading and the rows below test the same
  // flag, so the columns stay lined up.
  h += std::string("<table id=summary><tr>") + (labels ? "<th>label</th>" : "") +
       "<th>problem</th><th>name</th><th>verdicts</th><th>tests</th><th>programs</th><th>time limit</th>"
       "<th>window</th><th>mutation score</th><th>memory</th><th>bounds not reached</th><th>warnings</th></tr>\n";
  for (const auto& pr : problems) {
    const json& p = *pr.p;
    std::string label;
    if (labels)
      label = "<td class=label>" +
              (pr.rgb.empty() ? std::string() : "<span class=swatch style=\"background:" + esc(pr.rgb) + "\"></span>") +
              "<b>" + esc(pr.label.empty() ? "-" : pr.label) + "</b></td>";
    // The problem's id is used three times: as the row's data attribute, as the link to its
    // section and as the text. The link "#p-ID" must match the section's id written further down.
    // The label cell and the window are HTML already and go in unescaped.
    h += fmt::format("<tr data-problem=\"{0}\">{1}<td><a href=\"#p-{0}\">{0}</a></td><td>{2}</td><td>{3}</td><td class=n>{4}</td>"
                     "<td class=n>{5}</td><td class=n>{6} s</td><td class=n>{7}</td><td class=n>{8}</td><td class=n>{9} MiB</td>"
                     "<td class=n>{10}</td><td class=n>{11}</td></tr>\n",
                     esc(pr.id), label, pr.def ? esc(pr.def->name) : esc(str(p, "name")),
                     pr.mismatches.empty() ? "<span class=\"badge ok\">as declared</span>"
                                           : fmt::format("<span class=\"badge ko\">{} mismatch{}</span>", pr.mismatches.size(),
                                                         pr.mismatches.size() == 1 ? "" : "es"),
                     p.at("tests").size(), pr.cells.programs.size(), secs(num(p, "time_limit")), pr.window_short,
                     mutation_score(in.places.out / pr.id / "mutate.json"), num(p, "memory_mib"),
                     p.value("unreached_bounds", json::array()).size(), p.value("warnings", json::array()).size());
  }
  h += "</table>\n<p class=meta>The window: the slowest accepted test (median of its timed runs) .. the time limit .. the "
       "fastest too-slow run, CPU seconds. The mutation score: the last <code>jury mutate</code> run's.</p>\n";

  for (const auto& pr : problems) {
    const json& p = *pr.p;
    const double limit = num(p, "time_limit");
    const double factor = pr.def ? pr.def->time.time_limit_to_tle : num(p, "time_limit_to_tle");
    // The same rule as for the charts: 3 s with a factor of 1.5 shows a stopped run as ">4.50",
    // and without a factor the recorded cut time is used.
    const double over = factor > 0 ? limit * factor : num(p, "cut_seconds");
    h += fmt::format("<section id=\"p-{0}\"><h2>{3}{0}{1} {2}</h2>\n", esc(pr.id),
                     pr.def ? ": " + esc(pr.def->name) : str(p, "name").empty() ? std::string() : ": " + esc(str(p, "name")),
                     pr.mismatches.empty() ? "<span class=\"badge ok\">as declared</span>"
                                           : fmt::format("<span class=\"badge ko\">{} mismatch{}</span>", pr.mismatches.size(),
                                                         pr.mismatches.size() == 1 ? "" : "es"),
                     pr.label.empty() ? std::string() : esc(pr.label) + " &middot; ");
    h += fmt::format("<p class=meta>{} tests &middot; time limit {} s &middot; memory {} MiB &middot; runs stopped after "
                     "{} s of CPU time (or {} s of wall-clock time)</p>\n",
                     p.at("tests").size(), secs(limit), num(p, "memory_mib"), secs(num(p, "cut_seconds")),
                     secs(num(p, "wall_cut_seconds")));
    if (!pr.mismatches.empty()) {
      h += "<ul class=mis-list>";
      for (const auto& m : pr.mismatches) h += "<li>" + esc(m) + "</li>";
      h += "</ul>\n";
    }
    if (pr.def) {
      // The limits the statement states, as its printed page states them.
      const StatedLimits stated = stated_limits(*pr.def, "en");
      std::string limits;
      for (const LimitLine& l : stated.lines) limits += (limits.empty() ? "" : " &middot; ") + ("<b>" + esc(l.label) + "</b> " + esc(l.value));
      // The job's result is HTML, either from pandoc or an escaped source, and goes in as it is.
      // The limits and the note are plain text and are escaped here.
      h += "<details open><summary>Statement</summary><div class=statement><p class=limits>" + limits + "</p>" +
           (stated.note.empty() ? std::string() : "<p class=limits>" + esc(stated.note) + "</p>") + jobs[pr.statement].result +
           "</div></details>\n";
    }
    else if (pr.has_statement)
      h += "<p class=meta>A package, read as " + esc(p.at("package").value("format", "")) +
           "; its verdicts as its folders and submissions.yaml declare them.</p><details open><summary>Statement</summary>"
           "<div class=statement>" + jobs[pr.statement].result + "</div></details>\n";
    else h += "<p class=note>No definition of " + esc(pr.id) + " was given: no statement, no declared verdicts.</p>\n";

    // The matrix.
    std::map<std::string, std::size_t> group_size;
    // Counts the tests of each group for the column headings, so a group of 12 tests named "big"
    // reads "big (12)".
    for (const auto& t : p.at("tests")) ++group_size[str(t, "group")];
    h += "<h3>Verdicts</h3><table class=m data-problem=\"" + esc(pr.id) + "\"><tr><th>program</th>";
    for (const auto& g : pr.cells.groups) h += fmt::format("<th>{} ({})</th>", esc(g), group_size[g]);
    h += "<th>declared</th></tr>\n";
    for (const auto& prog : pr.cells.programs) {
      const Expectation* e = pr.def ? pr.def->expectation(prog) : nullptr;
      h += "<tr data-program=\"" + esc(prog) + "\"><th>" + esc(prog) + "</th>";
      for (const auto& g : pr.cells.groups) {
        const auto it = pr.cells.at.find({prog, g});
        // A cell is marked when its own group is in `wrong`, or when the program was entered there
        // with the group "".
        const bool mis = pr.wrong.count({prog, g}) || pr.wrong.count({prog, ""});
        // A group the program never ran on shows a dash. It can still carry the red frame, for
        // instance when the mismatch concerns the whole row.
        if (it == pr.cells.at.end()) {
          h += std::string("<td class=\"c") + (mis ? " mis" : "") + "\">&ndash;</td>";
          continue;
        }
        const Cell& c = it->second;
        const VerdictLook l = look(c.verdict);
        // The declared verdict (a list reads "wrong_answer or time_limit_exceeded"); its first for the colour.
        const VerdictSet want = e ? e->in(g) : VerdictSet{};
        std::string declared;
        // Only the first verdict of the set is kept, as the comment above says. With no
        // definition, or a program it does not know, the set is empty and the cell shows no
        // declared verdict.
        want.each([&](Verdict v) {
          if (declared.empty()) declared = std::string(verdict_name(v));
        });
        // For a group with a stopped run the measured maximum would look exact, so the bound is
        // written instead, with a ">" in front.
        const std::string time = c.cut ? "&gt;" + secs(over) : secs(c.cpu);
        // The exclamation mark repeats what the red frame says, so a mismatch also shows without
        // colour. "declared ..." is printed only when something other than accepted was declared,
        // which keeps the cells of accepted programs short.
        h += fmt::format("<td class=\"c{}\" data-group=\"{}\" data-verdict=\"{}\" style=\"background:{}\" title=\"{}: {}{}\">"
                         "<b class=v style=\"color:{}\">{}</b>{}{}{}</td>",
                         mis ? " mis" : "", esc(g), c.verdict, l.tint, esc(prog), c.verdict,
                         declared.empty() ? "" : ", declared " + declared, l.colour, l.letters, time, mis ? " !" : "",
                         !declared.empty() && declared != "accepted" ? "<small>declared " + look(declared).letters + "</small>" : "");
      }
      // The defaults let a problem without a package, or a package without declared verdicts, give
      // an empty text. It is used only when the definition has no expectation for the program.
      const std::string rules = p.value("package", json::object()).value("declared", json::object()).value(prog, "");
      h += "<td>" + (e ? esc(e->why) : esc(rules)) + "</td></tr>\n";
    }
    h += "</table>\n<p class=meta>A cell: the group's worst verdict and its largest CPU time in seconds (&gt;X: stopped at "
         "the cut); ! and a red frame: the declared verdict does not hold.</p>\n";

    // Each program's runs.
    h += "<h3>Runs</h3>\n";
    std::map<std::string, std::string> group_of;
    for (const auto& t : p.at("tests")) group_of[str(t, "name")] = str(t, "group");
    for (const auto& prog : pr.cells.programs) {
      // One pass over the results fills both the table rows and the tally, because the tally
      // stands in the summary line above the rows.
      std::map<std::string, int> counts;
      std::string rows;
      for (const auto& r : p.at("results")) {
        if (str(r, "program") != prog) continue;
        const VerdictLook l = look(str(r, "verdict"));
        ++counts[l.letters];
        rows += fmt::format("<tr><td>{}</td><td class=v style=\"color:{}\">{}</td><td class=n>{}</td><td class=n>{}</td>"
                            "<td class=n>{:.1f}</td><td>{}</td></tr>\n",
                            esc(str(r, "test")), l.colour, l.letters, secs(num(r, "cpu_seconds")), secs(num(r, "wall_seconds")),
                            num(r, "memory_kib") / 1024.0, esc(str(r, "detail")));
      }
      std::string tally;
      // Writes the verdicts that occur in a fixed order, such as "12 AC, 3 TLE", where the map
      // would give them in alphabetical order.
      for (const char* v : {"AC", "WA", "TLE", "MLE", "RTE"})
        if (counts.count(v)) tally += fmt::format("{}{} {}", tally.empty() ? "" : ", ", counts[v], v);
      h += "<details><summary>" + esc(prog) + ": " + tally + "</summary><table class=runs><tr><th>test</th><th>verdict</th>"
           "<th>CPU s</th><th>wall s</th><th>peak MiB</th><th>why</th></tr>\n" + rows + "</table></details>\n";
    }

    // The window and the figures.
    h += "<h3>Time limit</h3><p>" + pr.window_text + "</p>\n";
    const json timing = p.value("timing", json::array());
    if (!timing.empty()) {
      // Headroom may be stored with each timing or in one object per problem, keyed by program.
      // One occurrence in either place is enough to add the column, and the heading and the rows
      // rely on the same flag.
      bool headroom = false;
      for (const auto& t : timing) headroom = headroom || t.contains("headroom");
      const json programs_headroom = p.value("headroom", json());
      headroom = headroom || programs_headroom.is_object();
      h += std::string("<table><tr><th>accepted program</th><th>slowest test</th><th>median s</th><th>spread s</th>") +
           (headroom ? "<th>headroom</th>" : "") + "</tr>\n";
      for (const auto& t : timing) {
        std::string room;
        if (headroom) {
          const json hr = t.contains("headroom") ? t["headroom"] : programs_headroom.value(str(t, "program"), json());
          // A number gets two decimals and null an empty cell; any other value is shown as its
          // JSON text, so nothing recorded is lost.
          room = "<td class=n>" + (hr.is_number() ? fmt::format("{:.2f}", hr.get<double>()) : esc(hr.is_null() ? "" : hr.dump())) + "</td>";
        }
        h += fmt::format("<tr><td>{}</td><td>{}</td><td class=n>{}</td><td class=n>{}..{}</td>{}</tr>\n", esc(str(t, "program")),
                         esc(str(t, "test")), secs(num(t, "median")), secs(num(t, "min")), secs(num(t, "max")), room);
      }
      h += "</table>\n";
    }
    for (const auto& f : pr.figures) {
      const std::string& svg = jobs[f.job].result;
      // Empty means that the drawing threw or that the file held no SVG. The caption still says
      // which figure is missing, and the reason for an exception is among the notes at the top.
      h += svg.empty() ? "<p class=note>(figure not drawn: " + esc(f.caption) + ")</p>\n"
                       : "<figure>" + svg + "<figcaption class=meta>" + esc(f.caption) + "</figcaption></figure>\n";
    }
    for (const auto& w : p.value("warnings", json::array())) h += "<p class=note>warning: " + esc(w.get<std::string>()) + "</p>\n";
    for (const auto& n : pr.notes) h += "<p class=note>" + esc(n) + "</p>\n";

    // The bounds.
    h += "<h3>Bound coverage</h3>\n";
    const json unreached = p.value("unreached_bounds", json::array());
    if (unreached.empty()) h += "<p>Every bound is reached at its minimum and its maximum.</p>\n";
    else {
      h += "<p>Bounds no test reaches:</p><ul>";
      for (const auto& u : unreached) h += "<li>" + esc(u.get<std::string>()) + "</li>";
      h += "</ul>\n";
    }
    // The bounds of the dialogue, from the interactor's counts of the accepted runs.
    for (const auto& b : p.value("protocol_bounds", json::array()))
      if (b.contains("largest") && b["largest"].is_number())
        h += fmt::format("<p>Counted by the interactor: {} up to <b>{}</b> of max {} ({} on {}).</p>\n",
                         esc(str(b, "bound")), b["largest"].get<long long>(), b.value("max", 0LL), esc(str(b, "program")),
                         esc(str(b, "test")));

    // The separating set.
    h += "<h3>Separating set</h3>\n";
    if (pr.def) {
      // The set is worked out anew from the results and the definition, which is why a problem
      // without a definition gets only a note.
      const Separation sep = separate(p, *pr.def);
      if (sep.programs.empty()) h += "<p>Every program is declared accepted: there is nothing to separate.</p>\n";
      else {
        // The endings follow the number: "1 test catches", "3 tests catch". `exact` tells a
        // smallest set from one chosen greedily, which may be larger than needed.
        h += fmt::format("<p>{} test{} catch{} every program declared not accepted ({}).</p><table><tr><th>test</th><th>catches"
                         "</th></tr>\n",
                         sep.chosen.size(), sep.chosen.size() == 1 ? "" : "s", sep.chosen.size() == 1 ? "es" : "",
                         sep.exact ? "the least such set" : "greedy");
        for (const auto& pick : sep.chosen) {
          std::string who;
          for (const auto& [prog, v] : pick.caught)
            who += fmt::format("{}{} <b style=\"color:{}\">{}</b>", who.empty() ? "" : ", ", esc(prog), look(v).colour, look(v).letters);
          h += "<tr><td>" + esc(pick.test) + "</td><td>" + who + "</td></tr>\n";
        }
        h += "</table>\n";
        for (const auto& u : sep.uncaught)
          h += "<p class=note>No test catches " + esc(u) + ", declared not accepted: the tests are too weak.</p>\n";
        h += fmt::format("<p class=meta>{} test{} catch no program.</p>\n", sep.idle.size(), sep.idle.size() == 1 ? "" : "s");
      }
    } else {
      h += "<p class=note>No definition: the declared verdicts are unknown.</p>\n";
    }

    // The last stress run.
    h += "<h3>Stress</h3>\n";
    // Three outcomes: no record, a run without a difference, and a run with a counterexample,
    // whose outputs are shown next to the reference's. An exception while loading becomes a note,
    // and the sections after it are still written.
    try {
      const auto s = load_stress_record(in.places.out, pr.id);
      if (!s) h += "<p class=meta>No stress run recorded (<code>jury stress --problem " + esc(pr.id) + "</code>).</p>\n";
      else if (!s->found)
        h += fmt::format("<p>The last stress run: {} round{} from seed {} in {} s{}, no difference outside the declared "
                         "divergences.</p>\n",
                         s->rounds, s->rounds == 1 ? "" : "s", s->seed, secs(s->seconds),
                         s->hunted.empty() ? "" : ", hunting " + esc(s->hunted));
      else
        h += fmt::format("<p>The last stress run ({} round{} from seed {}{}): <b>{}</b> fails on <code>{}</code>: {}. The input, "
                         "shrunk from {} to {} bytes:</p><pre>{}</pre><p>{} (the reference):</p><pre>{}</pre><p>{}:</p><pre>{}"
                         "</pre>\n",
                         s->rounds, s->rounds == 1 ? "" : "s", s->seed, s->hunted.empty() ? "" : ", hunting " + esc(s->hunted),
                         esc(s->program), esc(s->call), esc(s->why), s->original_bytes, s->input.size(), esc(s->input),
                         esc(s->reference), esc(s->reference_output), esc(s->program), esc(s->program_output));
    } catch (const std::exception& e) {
      h += "<p class=note>" + esc(e.what()) + "</p>\n";
    }
    // The same path as the one read for the summary table, so the score there and the details here
    // come from one run.
    h += mutation_section(in.places.out / pr.id / "mutate.json", pr.id);
    h += "</section>\n";
  }
  h += "</body></html>\n";
  page.html = std::move(h);
  return page;
}

void write_report_page(const fs::path& file, const ReportInputs& in) {
  const ReportPage page = make_report_page(in);
  // The notes are in the page already; printing them lets someone at the terminal learn of a
  // missing tool or a failed figure without opening it. They come before the write, so they are
  // seen even if writing the file fails.
  for (const auto& n : page.notes) std::cerr << "jury report: " << n << "\n";
  write_file(file, page.html);
}

}  // namespace jury
