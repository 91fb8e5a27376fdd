// Checking a written contest: its descriptions, every package, the problem sets, the samples.
#include "contest/contest_check.h"

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>

#include "base/files.h"
#include "base/parallel.h"
#include "package/package_check.h"
#include "problem/definition.h"
#include "process.h"
#include "statement/statement.h"
#include "statement/statement_pdf.h"

namespace fs = std::filesystem;

namespace jury {

namespace {

// "1 problem", "4 problems".
std::string counted(std::size_t n, const char* thing) { return fmt::format("{} {}{}", n, thing, n == 1 ? "" : "s"); }

// One problem of problemset.yaml. It enters listed_ only once its package folder is found to hold
// a problem.yaml, so the later steps can open that folder without asking again.
struct Listed {
  std::string letter, package;
  int line = 0;
};

// Collects faults instead of stopping at the first. read_descriptions() fills name_ and listed_,
// which the later steps work from, so it must run first; those steps add to the counts and to the
// pieces of the summary line that run() prints at the end.
class ContestChecker {
 public:
  ContestChecker(const ContestCheckOptions& o, std::ostream& out, std::ostream& err) : o_(o), out_(out), err_(err) {}

  int run() {
    read_descriptions();
    check_packages();
    // The language is what stands between "problemset." (11 characters) and ".pdf" (4):
    // problemset.en.pdf has 17, so 17 - 15 = 2 are taken from place 11, giving en.
    for (const auto& e : fs::directory_iterator(o_.dir))
      if (const std::string n = e.path().filename().string(); n.starts_with("problemset.") && n.ends_with(".pdf"))
        check_problem_set(e.path(), n.substr(11, n.size() - 15));
    // any_pdf_ is set as soon as a problem set is found, so one that cannot be read is not
    // reported as missing too.
    if (!any_pdf_) fault("problemset.<lang>.pdf", "missing: the contest has no problem set");
    check_samples_archive();
    for (const auto& n : notes_) out_ << "contest check: " << n << "\n";
    out_ << fmt::format("contest {}: {} of {} passed{}{}: ", name_.empty() ? o_.dir.string() : name_, passed_,
                        counted(listed_.size(), "package"), pdf_summary_, archive_summary_);
    if (faults_ == 0) {
      out_ << "check passed\n";
      return 0;
    }
    out_ << fmt::format("check FAILED, {} fault{}\n", faults_, faults_ == 1 ? "" : "s");
    return 1;
  }

 private:
  // Counts and prints under one lock, so the two stay in step. `file` may carry a line number, as
  // problemset.yaml:9, because the joined path is only shown.
  void fault(const std::string& file, const std::string& what) {
    std::lock_guard lock(mutex_);
    ++faults_;
    err_ << shown_path(o_.dir / file) << ": " << what << "\n";
  }

  void read_descriptions() {
    // A failure here does not end the reading: name_ stays empty, the summary shows the folder
    // instead, and the title page is not searched for a name.
    try {
      const YAML::Node c = YAML::LoadFile((o_.dir / "contest.yaml").string());
      if (c["name"] && c["name"].IsScalar()) name_ = c["name"].Scalar();
      else fault("contest.yaml", "no name");
    } catch (const YAML::Exception& e) {
      fault("contest.yaml", "cannot be read: " + e.msg);
    }
    YAML::Node p;
    try {
      p = YAML::LoadFile((o_.dir / "problemset.yaml").string());
    } catch (const YAML::Exception& e) {
      fault("problemset.yaml", "cannot be read: " + e.msg);
      return;
    }
    if (!p["problems"] || !p["problems"].IsSequence() || p["problems"].size() == 0) {
      fault("problemset.yaml", "no list of problems");
      return;
    }
    std::set<std::string> letters, packages;
    for (const auto& n : p["problems"]) {
      Listed l;
      l.line = n.Mark().line + 1;
      // Gives an empty text for a key that is missing or not a single value, and for an entry that
      // is no map, so one test below covers all of these.
      const auto field = [&](const char* key) {
        return n.IsMap() && n[key] && n[key].IsScalar() ? n[key].Scalar() : std::string();
      };
      l.letter = field("letter");
      l.package = field("short-name");
      const std::string at = "problemset.yaml:" + std::to_string(l.line);
      if (l.letter.empty() || l.package.empty()) {
        fault(at, "a problem without its letter and short-name");
        continue;
      }
      // A repeated letter or short-name is a fault, but the entry is still kept and its package
      // checked.
      if (!letters.insert(l.letter).second) fault(at, "the letter " + l.letter + " is given twice");
      if (!packages.insert(l.package).second) fault(at, "the short-name " + l.package + " is given twice");
      if (!fs::is_regular_file(o_.dir / l.package / "problem.yaml")) {
        fault(at, l.letter + ": no package folder " + l.package + " beside it");
        continue;
      }
      listed_.push_back(l);
    }
  }

  // Every package at once, the CPUs shared; each one's account printed whole afterwards.
  void check_packages() {
    const std::size_t n = listed_.size();
    if (n == 0) return;
    // Each worker writes only to its own place k, so these need no lock, and the output can be
    // printed in the list's order whichever check ends first.
    std::vector<std::string> accounts(n), faults(n);
    // Starts at 1, so a package whose check throws counts as failed.
    std::vector<int> codes(n, 1);
    // No more runs at once than jobs: as many packages as that allows, each with its share.
    const int at_once = std::max(1, std::min(o_.jobs, static_cast<int>(n)));
    // With 8 jobs and 3 packages, 3 run at once with 2 jobs each; with 2 jobs and 3 packages, 2
    // run at once with 1 each. The division rounds down, so the total stays within the jobs.
    const int each = std::max(1, o_.jobs / at_once);
    parallel(n, at_once, [&](std::size_t k, int) {
      CheckOptions co;
      co.package = o_.dir / listed_[k].package;
      co.matrix = o_.matrix;
      co.cache = o_.cache;
      co.jobs = each;
      std::ostringstream account, fault_lines;
      try {
        codes[k] = check_package(co, account, fault_lines);
      } catch (const std::exception& e) {
        fault_lines << co.package.string() << ": the check failed: " << e.what() << "\n";
      }
      accounts[k] = account.str();
      faults[k] = fault_lines.str();
    });
    for (std::size_t k = 0; k < n; ++k) {
      out_ << "== " << listed_[k].letter << " " << listed_[k].package << "\n" << accounts[k];
      if (!faults[k].empty()) {
        err_ << faults[k];
        // Relies on a fault being one line: the newlines are the number of faults.
        faults_ += static_cast<std::size_t>(std::count(faults[k].begin(), faults[k].end(), '\n'));
      }
      // A package that failed without a fault line still counts as one fault, or the contest could
      // pass with it.
      if (codes[k] == 0) ++passed_;
      else if (faults[k].empty()) ++faults_;
    }
  }

  // A problem's name in a language, from its package's problem.yaml.
  std::string name_in(const Listed& l, const std::string& lang) {
    try {
      const YAML::Node n = YAML::LoadFile((o_.dir / l.package / "problem.yaml").string())["name"];
      if (n.IsScalar()) return lang == "en" ? n.Scalar() : std::string();
      if (n.IsMap() && n[lang]) return n[lang].Scalar();
    } catch (const YAML::Exception&) {
    }
    return {};
  }

  // Works in two passes: the first finds the page where each problem starts, the second looks for
  // a problem's samples between its start and the next one's.
  void check_problem_set(const fs::path& pdf, const std::string& lang) {
    any_pdf_ = true;
    const std::string file = pdf.filename().string();
    std::vector<std::string> pages;
    try {
      const auto read = pdf_pages(pdf);
      if (!read) {
        notes_.push_back(file + " not read back: pdftotext is not installed (Debian: poppler-utils)");
        return;
      }
      pages = *read;
    } catch (const std::exception& e) {
      fault(file, e.what());
      return;
    }
    if (!name_.empty() && (pages.empty() || !text_shows(pages[0], name_)))
      fault(file, "the title page does not name the contest (" + name_ + ")");
    // Each problem's first page, in label order; its pages run to the next one's.
    const StatementWords& w = words_for(lang);
    // One entry for each listed problem, at the same index; pages.size() stands for a start that
    // was not found.
    std::vector<std::size_t> starts;
    // The search begins at page 1, since page 0 is the title page.
    std::size_t from = 1, samples = 0, found = 0;
    for (const Listed& l : listed_) {
      const std::string name = name_in(l, lang);
      if (name.empty()) {
        fault(file, l.letter + ": the package " + l.package + " has no name in " + lang);
        // Keeps starts in step with listed_; `from` stays, so the next problem is searched from
        // the same page.
        starts.push_back(pages.size());
        continue;
      }
      const std::string heading = w.problem + " " + l.letter + ": " + name;
      // Searches forward only, so a problem printed before its predecessor is not found.
      std::size_t k = from;
      while (k < pages.size() && !text_shows(pages[k], heading, true)) ++k;
      if (k == pages.size()) fault(file, l.letter + ": no page after the previous problem's begins with '" + w.problem + " " +
                                             l.letter + ": " + name + "'");
      else ++found;
      starts.push_back(k);
      // The next problem must begin on a later page. After one that is not found, `from` is
      // pages.size(), so the named problems after it are reported as well.
      from = std::min(k + 1, pages.size());
    }
    for (std::size_t i = 0; i < listed_.size(); ++i) {
      if (starts[i] >= pages.size()) continue;
      // With starts 1 and 3 in a set of 5 pages, the first problem has pages 1 and 2, the last 3
      // and 4. If the next problem was not found, the pages run to the end.
      const std::size_t end = i + 1 < starts.size() ? std::max(starts[i + 1], starts[i] + 1) : pages.size();
      std::string text;
      for (std::size_t k = starts[i]; k < std::min(end, pages.size()); ++k) text += pages[k] + "\n";
      for (const Sample& s : read_samples(o_.dir / listed_[i].package / "data" / "sample")) {
        ++samples;
        for (const std::string& part : sample_parts_missing(s, text))
          fault(file, fmt::format("{}: the sample {}'s {} is not on the problem's pages", listed_[i].letter, s.name, part));
      }
    }
    // Appended, because a contest can have a problem set for each of several languages.
    pdf_summary_ += fmt::format(", {}: {} of {} on their own pages with {}", file, found, counted(listed_.size(), "problem"),
                                counted(samples, "sample"));
  }

  // Compares in both directions: what the packages' samples call for against the archive, then the
  // archive's entries against the samples. A missing unzip is a note, not a fault.
  void check_samples_archive() {
    const fs::path zip = o_.dir / "samples.zip";
    if (!fs::exists(zip)) {
      fault("samples.zip", "missing");
      return;
    }
    if (!on_path("unzip")) {
      notes_.push_back("samples.zip not read: unzip is not installed (Debian: unzip)");
      return;
    }
    const ck::RunResult list = ck::run({"unzip", "-Z1", zip.string()}, "");
    if (!list.status.success()) {
      fault("samples.zip", "unzip cannot read it: " + last_line(list.err));
      return;
    }
    std::set<std::string> have;
    std::istringstream names(list.out);
    // Entries that end in a slash are folders and hold no bytes to compare.
    for (std::string t; std::getline(names, t);)
      if (!t.empty() && !t.ends_with('/')) have.insert(t);
    std::map<std::string, std::string> want;  // entry -> bytes
    for (const Listed& l : listed_)
      for (const Sample& s : read_samples(o_.dir / l.package / "data" / "sample")) {
        const std::string base = l.letter + "/" + s.name;
        want[base + ".in"] = s.in;
        // No .ans entry is expected for a sample without an answer, so one in the archive is
        // reported as extra below.
        if (!s.ans.empty()) want[base + ".ans"] = s.ans;
        if (s.dialogue()) want[base + ".interaction"] = s.interaction;
      }
    for (const auto& [entry, bytes] : want) {
      if (!have.count(entry)) {
        fault("samples.zip", "no " + entry);
        continue;
      }
      // -p writes the entry's bytes alone to standard output, so they can be compared as they are.
      const ck::RunResult r = ck::run({"unzip", "-p", zip.string(), entry}, "");
      if (r.out != bytes) fault("samples.zip", entry + " differs from the package's sample");
    }
    for (const auto& entry : have)
      if (!want.count(entry)) fault("samples.zip", entry + " is no sample of the packages");
    archive_summary_ = ", samples.zip: " + counted(have.size(), "file");
  }

  // A reference, so the options must outlive the checker; check_contest() builds and runs it in
  // one expression.
  const ContestCheckOptions& o_;
  std::ostream& out_;
  std::ostream& err_;
  std::mutex mutex_;
  std::string name_, pdf_summary_, archive_summary_;
  std::vector<Listed> listed_;
  std::vector<std::string> notes_;
  std::size_t faults_ = 0, passed_ = 0;
  bool any_pdf_ = false;
};

}  // namespace

int check_contest(const ContestCheckOptions& o, std::ostream& out, std::ostream& err) {
  return ContestChecker(o, out, err).run();
}

}  // namespace jury
