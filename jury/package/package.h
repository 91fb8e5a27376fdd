// A problem package as the package check reads and judges it, in any of the formats it reads
// (legacy and legacy-icpc, 2023-07-draft, 2025-09: package_format.h says what differs), step by
// step (see package_check.h): one model for all of them, so that the judging steps, `jury
// upgrade` and `jury mutate --package` never look at the format's spelling again.
//
//   Package  what problem.yaml says, as the format read it (types, limits and factors with the
//            format's defaults, the legacy validator_flags, constants), the test groups with
//            their configuration, the test cases with the arguments and files each run gets,
//            the programs (input validators, output validators, submissions) and the rules of
//            each submission; then what judging found.
//   Faults   every fault (a fault of the package: exit 1), every tool failure (an output
//            validator or interactor that crashes or cannot be built: exit 4), every note, and
//            what was not judged, by kind (a language not installed, a format feature not
//            supported: the check is incomplete).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "judging/build.h"
#include "judging/judging.h"
#include "judging/time_limit.h"
#include "package/package_check.h"

namespace jury::package {

// The formats read. legacy-icpc is legacy's strict subset.
enum class Format : std::uint8_t { legacy, legacy_icpc, draft, v2025_09 };
std::string_view format_name(Format f);  // "legacy", "legacy-icpc", "2023-07-draft", "2025-09"

// Every fault, note and thing not judged, each one line; the steps add to it from any thread.
class Faults {
 public:
  Faults(std::string shown_root, std::ostream& err) : root_(std::move(shown_root)), err_(err) {}
  // A fault of the package. `rel` is a path below the package (with an optional ":LINE"), or
  // empty for the package itself.
  void add(const std::string& rel, const std::string& what);
  // A fault about a file outside the package (the matrix's JSON), named as given.
  void add_outside(const std::string& file, const std::string& what);
  // A tool of the package failed: the check could not judge what depends on it.
  void tool(const std::string& rel, const std::string& what);
  // Something not judged: `kind` groups the summary ("language not installed", "format feature
  // not supported", ...), `what` is one line of it.
  void not_judged(const std::string& kind, const std::string& what);
  // A line of the account that is no fault (a file that is no program, a key of another
  // format read as the format reads it), printed in the summary.
  void note(const std::string& what);

  std::size_t count() const;       // faults, tool failures included
  std::vector<std::string> lines() const;  // the faults as printed
  std::size_t tool_count() const;
  std::map<std::string, std::vector<std::string>> skipped() const;  // kind -> lines
  std::vector<std::string> notes() const;
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::ostream& err_;
  mutable std::mutex mutex_;
  std::vector<std::string> faults_, notes_;
  std::size_t tools_ = 0;
  std::map<std::string, std::vector<std::string>> skipped_;
};

// The arguments of the runs of one test case, from its groups' configuration and its own.
struct Args {
  std::vector<std::string> program;                                 // the submission's (`args`)
  std::map<std::string, std::vector<std::string>> input_validator;  // by validator name; "" for every one
  std::vector<std::string> output_validator;                        // after the protocol's three (and legacy's validator_flags)
  bool operator==(const Args&) const = default;
};

// How a group's (or the whole problem's) score is made, in a scoring problem.
struct Scoring {
  std::string aggregation = "sum";          // sum, min, pass-fail
  std::optional<double> max_score;          // the most the group may give
  std::vector<std::string> require_pass;    // groups or cases (names under data/) that must pass
  // The legacy format's testdata.yaml: a case's score when accepted or rejected without a
  // score.txt, whether the group stops at its first rejected case, its score's range, whether
  // the samples are left out of the root's score.
  double accept_score = 1, reject_score = 0;
  bool on_reject_break = true;
  std::optional<std::pair<double, double>> range;
  bool ignore_sample = false;
};

struct Group {
  std::string name;    // sample, secret, secret/g1 (legacy and the draft: a tree, secret/a/b)
  std::string parent;  // the enclosing group's name; "" for sample and secret
  std::string config;  // its test_group.yaml or testdata.yaml below the package; "" without one
  Args args;           // its configuration's arguments, inherited as the format says
  Scoring scoring;
};

struct Case {
  std::string name;   // sample/01-example, secret/g/01-random, invalid_input/01-x
  std::string group;  // its group's name (sample, secret, secret/g); invalid_input
  std::filesystem::path in, ans;
  std::filesystem::path files;  // its <case>.files folder, copied into each run's working folder; empty without
  std::filesystem::path out;    // valid_output/ and invalid_output/: the output the output validator judges
  Args args;                    // the group's, with the case's own over them
  std::string hint, description;
};

struct Program {
  std::string rel;     // submissions/accepted/x.cpp, input_validators/v, output_validator
  std::string name;    // x (the file's stem or the folder's name)
  std::string folder;  // submissions: accepted, wrong_answer, ...
  std::filesystem::path entry;
  std::string language;    // declared: submissions.yaml `language`, a legacy shebang; "" : by the extension
  std::string entrypoint;  // declared: submissions.yaml `entrypoint`
  Built build;             // how it runs, or why it does not (package_build.h)
};

// A rule of a submission: its folder's, or one of submissions.yaml.
struct Rule {
  std::optional<VerdictSet> permitted, required;
  std::string use;        // use_for_time_limit: "", "false", "lower", "upper"
  std::string test_glob;  // empty: every case
  std::optional<std::pair<double, double>> score;  // the expected score, [lo, hi]
  std::string message;    // a text some case's judge message must hold
  std::string origin;     // "its folder accepted/" or "submissions/submissions.yaml:12"
};

struct Package {
  // Where it is, what it is called, the format read.
  std::filesystem::path root;
  std::string name;
  Format format = Format::v2025_09;
  std::string format_version;  // as problem.yaml writes it ("" when it has none)
  std::string format_why;      // why that format ("problem.yaml names no problem_format_version")
  // problem.yaml
  std::string title;  // its name (the English one of several)
  std::set<std::string> name_languages, types;  // types: pass-fail, scoring, multi-pass, interactive, submit-answer
  bool interactive = false, multi_pass = false, scoring = false;
  bool custom_output = false;  // judged by the package's output validators, not the default one
  int validation_passes = 2;
  double ac_to_time_limit = 2.0, time_limit_to_tle = 1.5, resolution = 1.0, validation_time = 60;
  std::optional<double> time_limit;
  std::string time_limit_from;  // "problem.yaml", ".timelimit"; "" when inferred
  long memory_mib = 2048, output_mib = 8, validation_memory_mib = 2048;
  std::optional<long> stack_mib;  // constants.stack_mib: the stack the statement promises
  std::set<std::string> languages;  // problem.yaml languages: the codes submissions may be in; empty: all
  std::vector<std::string> validator_flags;  // legacy: problem.yaml's, before every output validator's own
  std::map<std::string, std::string> constants;
  // data/
  std::vector<Group> groups;
  std::vector<Case> cases, invalid;
  std::vector<Case> outputs;  // data/valid_output/ and data/invalid_output/ (group: the folder's name)
  // programs
  std::vector<Program> validators, output_validators, submissions;
  std::map<std::string, std::vector<Rule>> rules;  // submission rel -> its rules
  // judging
  std::vector<const Program*> judged;
  std::vector<std::vector<Run>> results;  // [judged submission][case]
  double run_limit = 10;                  // the CPU limit the runs were made under

  std::string rel(const std::filesystem::path& p) const { return p.lexically_relative(root).generic_string(); }
  const Group* group(const std::string& name) const;
  // The judging policy the package's figures give (run under `run_limit`).
  RunPolicy policy() const;
};

// 1. The layout: finds the package (unzipping a .zip below `work`), reads problem.yaml by its
//    format's rules (package_format.cpp), the statements, names and text files, the test data
//    with its groups (package_data.cpp) and the programs. False when the package cannot be read
//    at all (no folder, no problem.yaml).
bool read_package(const CheckOptions& o, const std::filesystem::path& work, Package& p, Faults& f);
// The parts of it, for the upgrade and the tests.
bool read_problem_yaml(Package& p, Faults& f);
void read_data(Package& p, Faults& f);

// 5. The rules of each submission: its folder's and submissions.yaml's (read before judging);
//    then every judged submission's verdicts against them, a line per submission on `out`.
void read_rules(Package& p, Faults& f);
void check_rules(const Package& p, Faults& f, std::ostream& out);
// The rules of a submission that apply to a case.
std::vector<const Rule*> rules_for(const Package& p, const Program& s, const Case& c);
// A folder's own rule in the package's format; nothing for a folder the format has no rule for.
std::optional<Rule> format_folder_rule(Format f, const std::string& folder);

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
