// Writing a contest: the packages, the problem sets, the samples archive, the descriptions.
#include "contest/contest_write.h"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "judging/judging.h"
#include "package/export.h"
#include "problem/data.h"
#include "process.h"
#include "statement/statement.h"
#include "statement/statement_pdf.h"

namespace fs = std::filesystem;

namespace jury {

namespace {

// "1 problem", "4 problems".
std::string counted(std::size_t n, const char* thing) { return fmt::format("{} {}{}", n, thing, n == 1 ? "" : "s"); }

// A YAML double-quoted scalar (JSON's string syntax is a subset of it).
std::string q(const std::string& s) { return nlohmann::json(s).dump(); }


// The samples a contestant is given, <label>/<name>.<ext>, zipped into `zip`.
std::size_t write_samples_archive(const Contest& c, const fs::path& contest_dir, const fs::path& zip) {
  // The samples are laid out on disk first, since zip takes its entries from files. Starting
  // without the folder keeps out whatever this call did not write.
  const fs::path staging = contest_dir / ".samples";
  fs::remove_all(staging);
  std::size_t count = 0;
  for (const ContestProblem& p : c.problems) {
    for (const Sample& s : read_samples(contest_dir / p.def.package / "data" / "sample")) {
      const fs::path base = staging / p.label / s.name;
      write_file(base.string() + ".in", s.in);
      if (!s.ans.empty()) write_file(base.string() + ".ans", s.ans);
      if (s.dialogue()) write_file(base.string() + ".interaction", s.interaction);
      // Counts samples, not files: one with an .in and an .ans adds 1.
      ++count;
    }
  }
  // The shell changes into this folder so that entry names start at the label; that is why the zip
  // path goes in as absolute. Both paths are passed as $1 and $2, so a space or quote in them is
  // not read as shell syntax.
  fs::create_directories(staging);
  // The entries in name order, so that the same samples give the same listing.
  const ck::RunResult r = ck::run({"sh", "-c", "cd \"$1\" && find . -type f | LC_ALL=C sort | exec zip -q -X \"$2\" -@", "sh",
                                   staging.string(), fs::absolute(zip).string()},
                                  "");
  // Removed before the status is looked at, so that it goes on failure too. If it stayed, it would
  // move into place along with the rest of the contest folder.
  fs::remove_all(staging);
  // The status is that of zip, the last command of the pipe.
  if (!r.status.success()) throw std::runtime_error("zip " + zip.string() + ": " + r.status.describe() + " " + last_line(r.err));
  return count;
}

}  // namespace

// A non-empty folder passes only if it has both YAML files. write_contest writes these two after
// everything else, so one of them alone does not mark a written contest.
std::optional<std::string> contest_out_refused(const fs::path& out) {
  std::error_code ec;
  if (!fs::exists(out, ec)) return std::nullopt;
  if (!fs::is_directory(out, ec)) return out.string() + " is not a folder";
  if (fs::is_empty(out, ec)) return std::nullopt;
  if (fs::exists(out / "problemset.yaml") && fs::exists(out / "contest.yaml")) return std::nullopt;
  return out.string() + " holds other files than a written contest: give an empty or new folder, or an earlier contest's";
}

// Names one lack at a time: with both a PDF tool and zip missing, zip is reported once the first
// is installed.
std::optional<std::string> contest_tools_missing() {
  if (auto missing = pdf_tool_missing()) return "the problem set needs a PDF: " + *missing;
  if (!on_path("zip")) return "zip is not installed (Debian: zip, listed in tools/packages.txt): it makes the archives";
  return std::nullopt;
}

std::string ccs_contest_yaml(const Contest& c) {
  std::string y =
      "# The contest for a judging system that imports the contest control system's form: this file,\n"
      "# problemset.yaml beside it, and each problem's package in the folder named by its short-name.\n";
  y += "name: " + q(c.name) + "\n";
  y += "short-name: " + c.short_name + "\n";
  if (!c.start_time.empty()) y += "start-time: " + q(c.start_time) + "\n";
  // Quoted because a YAML 1.1 reader may take a bare 5:00:00 as a base-60 number, 18000.
  y += "duration: " + q(c.duration) + "\n";
  y += "scoreboard-freeze-length: " + q(c.scoreboard_freeze) + "\n";
  y += "penalty-time: " + std::to_string(c.penalty_time) + "\n";
  return y;
}

std::string ccs_problemset_yaml(const Contest& c) {
  std::string y =
      "# The problems in label order: each one's package is the folder named by its short-name, beside\n"
      "# this file (and <short-name>.zip).\n"
      "problems:\n";
  for (const ContestProblem& p : c.problems) {
    // Quoted because a YAML 1.1 reader may take a bare N or Y as a boolean.
    y += "  - letter: " + q(p.label) + "\n";
    y += "    short-name: " + p.def.package + "\n";
    // The name comes from the contest's first language, so there must be at least one language;
    // at() throws if the problem has no name in it.
    y += "    name: " + q(p.def.names.at(c.languages.front())) + "\n";
    // rgb decides for both keys: a colour name without an rgb value is not written.
    if (!p.rgb.empty()) {
      y += "    color: " + q(p.colour) + "\n";
      y += "    rgb: " + q(p.rgb) + "\n";
    }
  }
  return y;
}

// The order of steps matters: the problem sets and the samples archive read files back from the
// exported packages, so the exports come first, and the move into place comes last.
void write_contest(const Contest& c, const Places& places, const ContestWriteOptions& o, std::ostream& out, std::ostream& err) {
  const fs::path place = fs::absolute(o.out).lexically_normal();
  const fs::path parent = place.parent_path();
  fs::create_directories(parent);
  // Placed beside the target so that a rename can do the move. For a target named c and process 42
  // it is .c.tmp-42, so two runs at once do not share it.
  ScratchFolder scratch{parent / ("." + place.filename().string() + ".tmp-" + std::to_string(::getpid()))};
  // Process numbers are reused, so a killed run may have left a folder of this name.
  fs::remove_all(scratch.dir);
  fs::create_directories(scratch.dir);
  const fs::path dir = scratch.dir;

  // Every package, in label order.
  ExportOptions eo;
  eo.out = dir;
  eo.first = o.first;
  eo.zip = true;
  eo.generated = places.bin.parent_path() / "generated";
  for (const ContestProblem& p : c.problems) {
    const ProblemData data = build_data(p.def, places, o.jobs, false);
    // Pin faults and export notes are only reported; the contest is still written.
    for (const std::string& f : data.pin_faults) err << "jury contest: " << p.folder << ": warning: " << f << "\n";
    const ExportSummary s = export_problem(p.def, places, data, eo);
    for (const std::string& n : s.notes) err << "jury contest: " << p.folder << ": " << n << "\n";
    // The path printed is the one the package will have after the move, not the scratch path it
    // has now. The flush shows each package as it is done.
    out << fmt::format("{} {}: {}/ ({} tests, {} invalid inputs, {} submissions, time limit {})\n", p.label, p.folder,
                       (place / p.def.package).string(), s.tests, s.invalid, s.submissions, seconds_text(p.def.time.seconds))
        << std::flush;
  }

  // The problem set in each language, from the statements' LaTeX as the packages ship it.
  for (const std::string& lang : c.languages) {
    const auto start = std::chrono::steady_clock::now();
    PrintedSet set;
    set.language = lang;
    set.title = c.name;
    std::size_t samples = 0;
    // Statement and samples are read back from the package, so the PDF shows what is shipped. A
    // problem without a name in this language makes at() throw.
    for (const ContestProblem& p : c.problems) {
      const fs::path pkg = dir / p.def.package;
      PrintedProblem printed{p.label,
                             p.def.names.at(lang),
                             p.rgb,
                             read_file(pkg / "statement" / ("problem." + lang + ".tex")),
                             p.def.package + "/statement/problem." + lang + ".tex",
                             stated_limits(p.def, lang),
                             read_samples(pkg / "data" / "sample")};
      samples += printed.samples.size();
      set.problems.push_back(std::move(printed));
    }
    const std::string name = "problemset." + lang + ".pdf";
    write_pdf(set, dir / name);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << fmt::format("problem set: {} ({}, {}, typeset in {:.1f} s)\n", (place / name).string(),
                       counted(set.problems.size(), "problem"), counted(samples, "sample"), secs);
  }

  const std::size_t samples = write_samples_archive(c, dir, dir / "samples.zip");
  out << fmt::format("samples: {} ({})\n", (place / "samples.zip").string(), counted(samples, "sample"));
  write_file(dir / "contest.yaml", ccs_contest_yaml(c));
  write_file(dir / "problemset.yaml", ccs_problemset_yaml(c));
  out << fmt::format("contest: {} and problemset.yaml ({})\n", (place / "contest.yaml").string(), counted(c.problems.size(), "problem"));

  put_in_place(dir, place);
  // Set after the move has succeeded; an exception in an earlier step leaves it unset.
  scratch.keep = true;
}

}  // namespace jury
