// Line coverage with gcov: the coverage build, reading its counts, the processor's features.
// See coverage.h.
#include "mutation/coverage.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <sstream>

#include "base/files.h"
#include "process.h"

namespace fs = std::filesystem;

namespace jury {

// Adding the comparison counts a line once however often it ran: counts of 5, 0 and 2 give 2 lines
// reached.
std::size_t LineCoverage::reached() const {
  std::size_t n = 0;
  for (const auto& [line, count] : counts) n += count > 0;
  return n;
}

// Compilers often print context before the complaint itself, so the first line holding "error"
// wins over earlier ones. After "In file included from a.h:1:" and "a.cpp:3:5: error: x", the
// second is returned. With no such line the first non-empty one stands in, and empty input gives
// an empty string. Either is cut to 300 bytes.
std::string first_error(const std::string& err) {
  std::istringstream lines(err);
  std::string first;
  for (std::string line; std::getline(lines, line);) {
    if (first.empty() && !line.empty()) first = line;
    if (line.find("error") != std::string::npos) return line.substr(0, 300);
  }
  return first.substr(0, 300);
}

namespace {

// Every way a tool can fail becomes a returned message, a failure to start included, so callers
// need no try block of their own; nullopt means success.
std::optional<std::string> run_tool(const std::vector<std::string>& argv, std::string* out = nullptr) {
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(300);
  ck::RunResult r;
  try {
    r = ck::run(argv, "", o);
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  // The output is handed over before the checks, so a caller can receive partial text along with
  // an error and must look at the returned value first.
  if (out) *out = r.out;
  if (r.timed_out) return argv[0] + " ran for more than 300 s";
  if (!r.status.success()) {
    const std::string e = first_error(r.err);
    return e.empty() ? argv[0] + " ended with " + r.status.describe() : e;
  }
  return std::nullopt;
}

}  // namespace

// Compiling and linking are separate steps, so that the object's name, main.o, also fixes where
// the counts go: main.gcda beside it. `out` is filled only once both steps have succeeded.
std::optional<std::string> build_coverage(const fs::path& source, const std::vector<fs::path>& dirs,
                                          const std::vector<fs::path>& objects, const fs::path& dir, CoverageBuild& out,
                                          const CoverageCompiler& compiler) {
  std::error_code ec;
  // Counts left by an earlier build would be merged into the new runs', so the whole directory
  // goes first. `dir` must therefore hold nothing else worth keeping.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  // gcov repeats the path the compiler was given, so an absolute, normalized one lets parse_gcov
  // recognize the source by plain comparison.
  const fs::path src = fs::absolute(source).lexically_normal();
  const fs::path obj = dir / "main.o";
  // -O0: with optimization gcov puts an inlined call's branch on the callee's lines, and a line
  // such as `if (!check.complete()) refuse(...)` looks unreached though its condition runs.
  std::vector<std::string> argv{compiler.compile.front(), "-O0", "--coverage"};
  argv.insert(argv.end(), compiler.compile.begin() + 1, compiler.compile.end());
  for (const fs::path& d : dirs) argv.push_back("-I" + d.string());
  argv.insert(argv.end(), {"-c", src.string(), "-o", obj.string()});
  if (auto e = run_tool(argv)) return e;
  // --coverage is needed at the link as well: it brings in the runtime that writes the counts.
  std::vector<std::string> link{compiler.compile.front(), "--coverage", obj.string()};
  for (const fs::path& o : objects) link.push_back(o.string());
  link.insert(link.end(), {"-o", (dir / "program").string()});
  // Libraries come after the objects, because the linker resolves symbols from left to right.
  link.insert(link.end(), compiler.libs.begin(), compiler.libs.end());
  if (auto e = run_tool(link)) return e;
  out.binary = dir / "program";
  out.gcda = dir / "main.gcda";
  out.source = src;
  return std::nullopt;
}

// A run adds to the counts already on disk, so this must come between two sets of runs that are to
// be read apart. A missing file is no error.
void reset_coverage(const CoverageBuild& build) {
  std::error_code ec;
  fs::remove(build.gcda, ec);
}

LineCoverage read_coverage(const CoverageBuild& build) {
  LineCoverage c;
  // Counts are written when a program exits normally, so if every run was killed or crashed there
  // may be no file.
  if (!fs::exists(build.gcda)) {
    c.why = "no run left its counts";
    return c;
  }
  std::string text;
  if (auto e = run_tool({"gcov", "-t", build.gcda.string()}, &text)) {
    c.why = "gcov: " + *e;
    return c;
  }
  c = parse_gcov(text, build.source);
  if (!c.gathered) c.why = "gcov names no lines of " + build.source.filename().string();
  return c;
}

// gcov prints one section per source, headers included, and `mine` tells whether the current
// section is the wanted one. A source can give a line several records, for instance one per
// template instance, and their counts are added up.
LineCoverage parse_gcov(std::string_view text, const fs::path& source) {
  LineCoverage c;
  bool mine = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    const std::string_view line = text.substr(at, (nl == std::string_view::npos ? text.size() : nl) - at);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
    // "<count>:<line>:<text>", the count right-aligned: a number (with * when some blocks of
    // the line did not run), "-" for none, ##### or ===== for an executable line never run.
    const std::size_t c1 = line.find(':');
    // Separator lines and other text without two colons are no records and are skipped.
    if (c1 == std::string_view::npos) continue;
    const std::size_t c2 = line.find(':', c1 + 1);
    if (c2 == std::string_view::npos) continue;
    std::string_view count = line.substr(0, c1), number = line.substr(c1 + 1, c2 - c1 - 1);
    while (!count.empty() && count.front() == ' ') count.remove_prefix(1);
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    // Line number 0 marks gcov's header records; "Source:" among them opens a new section.
    if (number == "0") {
      const std::string_view rest = line.substr(c2 + 1);
      if (rest.starts_with("Source:")) {
        std::error_code ec;
        const fs::path named(std::string(rest.substr(7)));
        // The paths are compared as text first, then as files on disk, which also matches another
        // spelling or a link. A file that can't be examined counts as different.
        mine = named == source || fs::equivalent(named, source, ec);
        if (mine) c.gathered = true;
      }
      continue;
    }
    if (!mine || count.empty() || count == "-") continue;
    int n = 0;
    try {
      n = std::stoi(std::string(number));
    } catch (const std::exception&) {
      continue;
    }
    if (count.starts_with("#####") || count.starts_with("=====")) {
      // Records of "#####" and then 3 for one line give 3, and so does the reverse order, since
      // emplace leaves an existing count alone.
      c.counts.emplace(n, 0);  // the first record of a line stands; others only add
      continue;
    }
    long long k = 0;
    try {
      // stoll stops at the first character that is no digit, so "12*" reads as 12.
      k = std::stoll(std::string(count));
    } catch (const std::exception&) {
      continue;
    }
    c.counts[n] += k;
  }
  return c;
}

bool processor_has(std::string_view feature) {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    // Only the first flags line is read, which takes all processors to be alike. Whole words are
    // compared, so "avx" does not match "avx2". Without such a line the answer is false.
    if (!line.starts_with("flags")) continue;
    std::istringstream words(line.substr(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1));
    for (std::string w; words >> w;)
      if (w == feature) return true;
    return false;
  }
  return false;
}

std::optional<std::string> cannot_start(const std::string& argv0) {
  // A name with a slash is a path, taken as it stands without searching PATH, as the shell does.
  if (argv0.find('/') != std::string::npos) {
    if (::access(argv0.c_str(), X_OK) == 0) return std::nullopt;
    return argv0 + " is not an executable file";
  }
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to the two usual directories; empty entries are passed over.
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && ::access((fs::path(d) / argv0).c_str(), X_OK) == 0) return std::nullopt;
  return argv0 + " is not on PATH";
}

}  // namespace jury
