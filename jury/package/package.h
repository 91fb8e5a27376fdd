// A problem package (format version 2025-09) as the package check reads and judges it, step by
// step (see package_check.h): what each step found, and the one list of faults they share.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "judging/compile.h"
#include "judging/judging.h"
#include "judging/time_limit.h"
#include "package/package_check.h"

namespace jury::package {

// Every fault, each one line naming the file it is about; the steps add to it from any thread.
class Faults {
 public:
  Faults(std::string shown_root, std::ostream& err) : root_(std::move(shown_root)), err_(err) {}
  // `rel` is a path below the package (with an optional ":LINE"), or empty for the package itself.
  void add(const std::string& rel, const std::string& what);
  // A fault about a file outside the package (the matrix's JSON), named as given.
  void add_outside(const std::string& file, const std::string& what);
  std::size_t count() const;
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::ostream& err_;
  mutable std::mutex mutex_;
  std::vector<std::string> faults_;
};

struct Case {
  std::string name;   // sample/01-example, secret/g/01-random, invalid_input/01-x
  std::string group;  // sample, the secret group ("" for cases directly in secret/), invalid_input
  std::filesystem::path in, ans;
};

struct Program {
  std::string rel;     // submissions/accepted/x.cpp, input_validators/v, output_validator
  std::string name;    // x (the file's stem or the folder's name)
  std::string folder;  // submissions: accepted, wrong_answer, ...
  std::filesystem::path entry;
  Compiled compiled;
};

// A rule of a submission: its folder's, or one of submissions.yaml.
struct Rule {
  std::optional<VerdictSet> permitted, required;
  std::string use;        // use_for_time_limit: "", "false", "lower", "upper"
  std::string test_glob;  // empty: every case
  std::string origin;     // "its folder accepted/" or "submissions/submissions.yaml:12"
};

struct Package {
  // Where it is and what it is called.
  std::filesystem::path root;
  std::string name;
  // problem.yaml
  std::set<std::string> name_languages, types;
  bool interactive = false;
  double ac_to_time_limit = 2.0, time_limit_to_tle = 1.5, resolution = 1.0, validation_time = 60;
  std::optional<double> time_limit;
  long memory_mib = 2048, output_mib = 8, validation_memory_mib = 2048;
  std::optional<long> stack_mib;  // constants.stack_mib: the stack the statement promises
  // data/
  std::vector<Case> cases, invalid;
  std::map<std::string, std::map<std::string, std::vector<std::string>>> validator_args;  // group -> validator -> args
  // programs
  std::vector<Program> validators, submissions;
  std::optional<Program> output_validator;
  std::map<std::string, std::vector<Rule>> rules;  // submission rel -> its rules
  std::vector<std::string> notes;
  // judging
  std::vector<const Program*> judged;
  std::vector<std::vector<Run>> results;  // [judged submission][case]
  double run_limit = 10;                  // the CPU limit the runs were made under

  std::string rel(const std::filesystem::path& p) const { return p.lexically_relative(root).generic_string(); }
  // The judging policy the package's figures give (run under `run_limit`).
  RunPolicy policy() const;
};

// 1. The layout: finds the package (unzipping a .zip below `work`), reads problem.yaml, the
//    statements, names and text files, the test data and the programs. False when the package
//    cannot be read at all (no folder, no problem.yaml).
bool read_package(const CheckOptions& o, const std::filesystem::path& work, Package& p, Faults& f);

// 5. The rules of each submission: its folder's and submissions.yaml's (read before judging);
//    then every judged submission's verdicts against them, a line per submission on `out`.
void read_rules(Package& p, Faults& f);
void check_rules(const Package& p, Faults& f, std::ostream& out);
// The rules of a submission that apply to a case.
std::vector<const Rule*> rules_for(const Package& p, const Program& s, const Case& c);

// 6. The time limit against the bounds the submissions set (the one rule of time_limit.h: the
//    bound each case's rules set for a submission), and the verdicts against the matrix's.
RuleBound case_bound(const Package& p, const Program& s, const Case& c);
TimeLimitBounds limit_bounds(const Package& p);
double effective_limit(const Package& p);
void check_time_limit(const Package& p, Faults& f, std::ostream& out);
// Accepted by one judging at a CPU time within ac_to_time_limit of the limit (where the matrix
// warns that a busier machine may find the run too slow), too slow by the other: the run costs
// about the limit and a machine's load moves it across. Both judgings applied the same limit to
// what they measured, so where the submission's rules permit both verdicts the matrix
// comparison names the run as near the limit and counts no difference.
bool near_the_limit(Verdict ours, double our_cpu, Verdict theirs, double their_cpu, const Package& p);
void compare_matrix(const Package& p, const std::filesystem::path& matrix, const std::string& problem, Faults& f,
                    std::ostream& out);

// A run's verdict code under the time limit `tl` (runs were made under run_limit >= tl): AC, WA,
// TLE, RTE (a memory limit exceeded is a run-time error for the rules) or JE.
std::string code(const Run& r, double tl);

}  // namespace jury::package
