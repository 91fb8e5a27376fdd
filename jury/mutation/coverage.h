// Line coverage of a program's own source over a problem's tests, with gcov (the compiler's
// own): which lines of the source any test executes, so that jury mutate classes a mutant on
// a line no test runs as not covered before compiling it. For a program that dispatches on
// the processor (mutation.dispatch in problem.yaml) the same build also runs on the emulated
// processor; processor_has() tells whether this one has the feature.
//
// The coverage build is the program's source compiled with g++ -O0 --coverage (its companion
// sources linked as the mutants' objects; with optimization gcov files an inlined call's
// branch under the callee's lines), once per jury mutate run: about 1.5 s to compile, and each
// run of it up to about 20 times slower than the -O2 build (pair_split_table's scalar pass on
// n = 15,000 under the emulator: 25 s against 1.2 s). Tested through
// mutate_test (the fixture problem whose last line no test reaches, and the one whose path
// depends on the processor).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jury {

// The executable lines of one source and how often the tests ran each.
struct LineCoverage {
  bool gathered = false;  // false: nothing known (then no line counts as unreached)
  std::string why;        // why it was not gathered
  std::map<int, long long> counts;  // line -> times run, for the lines gcov marks executable

  // A line gcov marks executable that no run reached.
  bool unreached(int line) const {
    const auto it = counts.find(line);
    return gathered && it != counts.end() && it->second == 0;
  }
  std::size_t executable() const { return counts.size(); }
  std::size_t reached() const;
};

// The coverage build's runs (unoptimised, perhaps emulated) get this many times the time limit:
// they are judged for their answers and their counts, not their speed.
constexpr double kCoverageSlack = 40;

// A program built with coverage: its binary, and where its runs leave their counts.
struct CoverageBuild {
  std::filesystem::path binary;
  std::filesystem::path gcda;    // written by each run that ends (runs at once merge their counts)
  std::filesystem::path source;  // the source whose lines are counted
};

// The compiler of a coverage build: its command and language standard, and the libraries linked.
struct CoverageCompiler {
  std::vector<std::string> compile{"g++", "-std=gnu++20"};  // a C source: gcc -std=gnu17
  std::vector<std::string> libs{};                         // a C source: -lm, as the package links it
};

// Compiles `source` (its includes found in `dirs`) with coverage into `dir`, linked with
// `objects`. The compiler's first error, or nothing.
std::optional<std::string> build_coverage(const std::filesystem::path& source, const std::vector<std::filesystem::path>& dirs,
                                          const std::vector<std::filesystem::path>& objects, const std::filesystem::path& dir,
                                          CoverageBuild& out, const CoverageCompiler& compiler = {});

// The counts the runs since the last reset left, read with gcov.
LineCoverage read_coverage(const CoverageBuild& build);
// Removes the counts, for runs on another processor.
void reset_coverage(const CoverageBuild& build);

// The lines of `source` in gcov's text output (gcov -t): "   12:   34:code", "#####:   35:...".
LineCoverage parse_gcov(std::string_view gcov_text, const std::filesystem::path& source);

// Whether this processor has the feature (a word of the flags line of /proc/cpuinfo).
bool processor_has(std::string_view feature);

// The line of a compiler's complaint that says what is wrong (the first with "error").
std::string first_error(const std::string& err);

// Whether `argv0` can be started (an emulator on PATH): nothing, or why not.
std::optional<std::string> cannot_start(const std::string& argv0);

}  // namespace jury
