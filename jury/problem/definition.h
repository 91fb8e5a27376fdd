// A problem's definition, read from its problem.yaml: what the problem is (name, statement,
// limits, time-limit policy, memory limit), which programs answer it with which expected
// verdicts, and the generator calls that make its tests. Every mistake in the file (an
// unknown key, a missing field, bounds that contradict each other, a group or program named
// but not defined) is a DefinitionError whose message names the file, the line and the key:
// "passes/problem.yaml:12: limits.n.max: ...".
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "judging/verdict.h"

namespace jury {

struct DefinitionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One end of a bound: an integer, or the name of another bound of the same test (a_i <= n).
struct BoundEnd {
  std::optional<long long> value;
  std::string ref;  // the other bound's name when value is empty
};

struct Bound {
  std::string name;
  std::optional<BoundEnd> min, max;
  std::string doc;
  // A bound of the dialogue, not of the test file (questions asked): no validator can reach it,
  // the interactor counts it (FEEDBACK_DIR/counts.txt, a line "NAME VALUE") and the matrix
  // reports it from those counts. `protocol: true` in the definition; interactive problems only.
  bool protocol = false;
};

// GENERATOR key=value ...
struct Call {
  std::string generator;
  std::vector<std::pair<std::string, std::string>> args;
  std::string text;  // as written in the definition
};

// One test of a group: a generator call, or a fixed test file kept in the problem's folder.
struct TestEntry {
  std::optional<Call> call;          // a generator call; empty for a fixed file
  std::filesystem::path file;        // a fixed file (below the definition's folder)
  std::string file_text;             // the file as written in the definition
  std::filesystem::path interaction; // interactive samples: the dialogue shown to contestants
  std::string why;                   // why the test is there (fixed files)
  std::vector<std::string> catches;  // the programs it is meant to catch
  // The test's name in its group after the index: the generator's name or the file's stem.
  std::string stem() const;
  // The call's text or the file as written, for messages and keys.
  std::string text() const;
};

struct Group {
  std::string name;  // "sample" for the sample group
  std::vector<TestEntry> tests;
  // The group's own output validator arguments, in place of the problem's; written
  // `GROUP: {tests: [...], output_validator_args: [...]}` (a group may also be its bare list).
  std::optional<std::vector<std::string>> output_validator_args = std::nullopt;
};

struct Expectation {
  VerdictSet verdicts{Verdict::accepted};   // for every group not named below
  std::map<std::string, VerdictSet> groups;  // group name -> verdicts
  std::string why;
  std::filesystem::path source;  // a program the jury compiles from this source; empty: built in bin/
  VerdictSet in(const std::string& group) const {
    const auto it = groups.find(group);
    return it == groups.end() ? verdicts : it->second;
  }
  // Accepted on every group that has tests (`groups`: the definition's group names, sample included).
  bool accepted_on(const std::vector<std::string>& groups) const;
};

// A range of integers; an end left out is open.
struct Range {
  std::optional<long long> min, max;
  bool contains(long long v) const { return (!min || v >= *min) && (!max || v <= *max); }
};

// Where a variant agrees with the reference: on every test case whose values lie in these
// ranges. A name is a bound of the limits (its values in the case) or "answer" (the
// reference's answer line for the case). Outside, a difference is declared, not a fault.
struct Domain {
  std::vector<std::pair<std::string, Range>> ranges;
};

struct TimePolicy {
  double seconds = 1.0;  // the problem's time limit: CPU seconds per test file
  double ac_to_time_limit = 2.0;
  double time_limit_to_tle = 1.5;
  double resolution = 1.0;
  int repeats = 5;
};

// The program that judges a run's output (batch: an output checker) or holds the dialogue
// (interactive: the interactor), in the package format's output validator protocol.
struct OutputValidator {
  std::string program;          // a built executable in bin/
  std::filesystem::path source; // its main source, exported with what it includes
};

// A hand-made invalid input, for a rule the input layout cannot state.
struct InvalidInputFile {
  std::filesystem::path file;
  std::string file_text, why;
};

// The layout of a test file, declared under `input:` (read by read_input_layout in
// input_layout.cpp). A case is a list of lines; a line is one of:
//   single: a few values, one per name (a size such as n, or any other bound); `words` may stand
//           for a value instead of a number (the hidden prime's "adaptive");
//   list:   `length` values of one bound on one line;
//   lines:  `length` lines, each of the values `names`; with `tree` the first two of each line
//           are the ends of an edge, and the lines form a tree on the vertices 1..size.
// Every list and lines entry of a case has the same length, k * SIZE + c over a size given on
// an earlier single line: their values, column by column, are the case's items.
struct LayoutLength {
  long long k = 0, c = 0;  // k * size + c
  std::string size;        // empty: the constant c
  std::string text;        // as written
};

struct LayoutLine {
  enum class Kind { single, list, lines } kind = Kind::single;
  std::vector<std::string> names;  // single, lines: a bound per value; list: the one bound
  std::vector<std::string> words;  // single: words allowed instead of a value
  LayoutLength length;             // list, lines
  bool tree = false;               // lines: the edges of a tree
  int yaml_line = 0;               // where it is declared, for messages
};

struct InputLayout {
  std::string count;  // the bound of the first line, the number of cases; empty: one case per file
  std::vector<LayoutLine> lines;  // one case
};

// A program that takes another path on a processor without a feature (`mutation.dispatch`):
// jury mutate gathers its coverage and runs its mutants on both processors, the other one
// emulated by `emulate` (a command prefix that starts a program on a processor without it).
struct Dispatch {
  std::string feature;               // a processor feature as /proc/cpuinfo names it: "avx2"
  std::string with, without;         // the paths taken with it and without it: "the AVX2 pass"
  std::vector<std::string> emulate;  // "qemu-x86_64 -cpu SandyBridge", split at spaces
};

// What mutation testing of the problem must meet (`mutation:`).
struct MutationGoal {
  std::optional<double> min_score;            // jury mutate exits 1 below it
  std::map<std::string, Dispatch> dispatch;   // program -> its processor-dependent paths
};

struct Definition {
  std::filesystem::path file;  // the problem.yaml
  std::filesystem::path dir;   // its folder
  std::string id;              // the folder's name: passes, tree_tour, prime_guess, pair_split
  std::string name, package, uuid, type, statement;  // type: "batch" or "interactive"
  // The name and the statement per language code (en, de, nl, pt-BR): a plain string in the
  // file is English. The two have the same languages; `name` and `statement` above are the
  // English ones (or the first language's, when there is no English).
  std::map<std::string, std::string> names, statements;
  std::string credits = "contest_kit jury", rights_owner = "contest_kit jury", license = "permission";
  std::vector<Bound> limits;
  TimePolicy time;
  long memory_mib = 1024;
  long stack_mib = 0;   // the stack a solution's main thread gets; the loader sets it (memory_mib by default)
  long output_mib = 8;  // the output a run may write
  std::string reference, validator, generator;
  std::optional<OutputValidator> output_validator;
  // The output validator's arguments of every test whose group gives none (the package's
  // output_validator_args); without an output validator, the default one's options. A test's
  // own: output_validator_args() in judging/programs.h.
  std::vector<std::string> output_validator_args;
  std::vector<std::pair<std::string, Expectation>> programs;  // in the file's order
  Group sample;
  std::vector<Group> groups;  // the secret groups, in the file's order
  std::vector<Call> stress;   // generator calls for random small tests (stress replaces seed=)
  // Stress strategies of the problem's own beyond the generic rounds of `stress:` calls
  // (`stress_strategies:`): prime_judge_adversary, prime_judge_sweep (stress.h).
  std::vector<std::string> stress_strategies;
  std::map<std::string, Domain> divergences;  // program -> where it agrees with the reference
  std::optional<InputLayout> input;           // the test file's layout, when declared
  std::vector<InvalidInputFile> invalid_inputs;  // hand-made invalid inputs
  MutationGoal mutation;                         // the score floor, the programs that dispatch

  const Bound* bound(const std::string& name) const;
  // The bound the interactor counts (the first protocol bound), or nothing.
  const Bound* protocol_bound() const;
  bool declares_strategy(std::string_view name) const;
  const Expectation* expectation(const std::string& program) const;
  // "sample" (when it has tests) and the secret groups, in order.
  std::vector<std::string> group_names() const;
  // The statement in `language` (default: `statement`) with {{NAME_min}}, {{NAME_max}},
  // {{time_limit}}, {{memory_mib}} and {{stack_mib}} replaced.
  std::string statement_text(const std::string& language = {}) const;
};

// Reads and checks one definition.
Definition load_definition(const std::filesystem::path& yaml);
// The same for the YAML text of a definition, read as if it were the file `as_file`: messages
// name that file, and the files the definition names are looked for beside it (the fuzz target
// reads its inputs so).
Definition load_definition_text(std::string_view yaml, const std::filesystem::path& as_file);
// Every PROBLEM/problem.yaml below the repository's top folder, in a fixed order
// (passes, tree_tour, prime_guess, pair_split, then any other in name order). A broken one is
// left out and its message added to `broken` when that is given; otherwise it is thrown. Two
// of them with the same package name or uuid (a folder copied to start a new problem) are
// thrown whatever `broken` is (see require_distinct).
std::vector<Definition> load_all(const std::filesystem::path& source_dir, std::vector<std::string>* broken = nullptr);
// A file as messages name it: relative to the working folder when that is near, else as given.
std::string shown_path(const std::filesystem::path& file);
// Two definitions with the same package name or uuid: a DefinitionError naming both files.
void require_distinct(const std::vector<Definition>& definitions);

}  // namespace jury
