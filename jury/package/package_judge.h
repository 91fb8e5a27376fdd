// The package check's own steps as other commands take them (`jury mutate --package` judges a
// package's submissions, and their mutants, exactly as the check does): building the programs,
// judging every submission on every case (in two rounds when the package states no time
// limit), and the pieces of one run judged by the package's rules (its working folder, its
// request with the case's arguments, the package's output validators or the default one).
// Defined in package_check.cpp; tested through package_test and package_format_test (the check)
// and package_mutation_test (the mutants).
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "package/package.h"
#include "package/package_build.h"

namespace jury::package {

// A run's working folder: the program's own (built) folder, or, for a case with files, a fresh
// copy of it with the case's .files in it (a program may write there).
class RunFolder {
 public:
  RunFolder(const Built& program, const Case& c, const std::filesystem::path& work);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_, own_;
};

// Where and how the package's programs are built: the cache, its include/ and constants.
BuildPlace build_place(const Package& p, const CheckOptions& o, const std::filesystem::path& work);

// 2. Builds the programs `wanted` says (every one without it): a compile error is a fault of the
//    package (of its tool, for a validator), a missing toolchain or a language not judged here
//    is not judged, one line per language; "built: ..." on `out`.
void build_all(Package& p, const CheckOptions& o, const std::filesystem::path& work, Faults& f, std::ostream& out,
               const std::function<bool(const Program&)>& wanted = {});

// 4. Judges the submissions on every case into p.judged and p.results (p.run_limit the limit
//    the runs were made under). Without a stated limit, every run that bounds the limit from
//    below first, the limit inferred from them (said on `out`), the rest under it. `only` (rels;
//    empty: every submission) keeps the other runs to those submissions: the lower-bound runs of
//    every submission are made all the same, since the inferred limit depends on them.
void judge_all(Package& p, const CheckOptions& o, const std::filesystem::path& work, Faults& f, std::ostream& out,
               const std::set<std::string>& only = {});

// What judging depends on: the output validators (every one, built), never another comparison.
// False when they are not there (said as not judged when `say`).
bool output_validators_ready(const Package& p, Faults& f, bool say = true);

// One judge per output validator (legacy's several: each must accept), or one with none: the
// default output validator.
std::vector<Judge> judges_of(const Package& p, const std::filesystem::path& work);

// A case's run request: its output validator arguments (legacy's validator_flags first) and,
// but in legacy, its own arguments for the program.
RunRequest request_of(const Package& p, const Case& c, int cpu);

// A judge error of an output validator: said once for it, with its first test and status.
struct JudgeErrors {
  std::mutex mutex;
  std::map<std::string, std::pair<std::size_t, std::string>> by_validator;  // rel -> (runs, first)
  void add(const std::string& validator, const std::string& what) {
    std::lock_guard lock(mutex);
    auto& e = by_validator[validator];
    if (e.first++ == 0) e.second = what;
  }
};
// One tool line per output validator that failed.
void report_judge_errors(const JudgeErrors& errors, Faults& f);

// How a judge error's tool failed ("signal 6 (SIGABRT)", "exit status 1"), else the run's detail.
std::string tool_said(const Run& r);

// A program's run on a case under `limit` (CPU seconds) judged by the first output validator,
// its output then by the others (legacy's several: each must accept; the first that does not
// decides). A judge error is counted for its validator, naming `who` ran.
Run judged_by_all(const Package& p, const std::vector<Judge>& judges, std::span<const std::string> program, const Case& c,
                  const RunRequest& request, double limit, JudgeErrors& errors, const std::string& who);

}  // namespace jury::package
