// What the self-tests of the problems' validators and generators share: starting a problem's
// validator and generator through the built executables, the generator calls of its definition,
// small text helpers, the mutations every format test applies the same way, and the checks
// made alike for every problem (a table of invalid files, the bounds the definition's calls
// reach, the requests a generator must refuse).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "process.h"

namespace ck::testing {

// The concatenation of strings and numbers.
template <class... Parts>
std::string cat(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

// The blank-separated words of a text.
std::vector<std::string> words(std::string_view text);
// `count` copies of `value` separated by single spaces, and a line feed.
std::string repeat_line(long long count, long long value);
// The lines of a text that ends with a line feed, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);

// A problem's validator and generator, by the names of their executables in bin/.
struct ProblemTools {
  std::string problem, validator, generator;

  ck::RunResult validate(std::string_view input, bool coverage = false) const;
  // The generator on the words of `call`.
  ck::RunResult generate(std::string_view call) const;
  // The file a call writes; a failed call is a test failure.
  std::string generated(std::string_view call) const;
  // Every generator call of the problem's definition, sample first.
  std::vector<std::string> definition_calls() const;
};

// An invalid file and a part of the one line the validator must write about it.
struct Invalid {
  std::string what;
  std::string input;
  std::string message;
};
// Each file rejected (exit 43) with one line on stderr containing its message.
void expect_rejected(const ProblemTools& tools, std::span<const Invalid> cases);

// Every call of the definition generates a valid file; together the files reach the minimum
// and the maximum of every bound named.
void expect_calls_valid_reaching(const ProblemTools& tools, std::initializer_list<const char*> bounds);

// Each call refused (exit 2, nothing on stdout) with its message on stderr; --list names every
// generator the definition calls and --help starts with `usage`.
void expect_refused(const ProblemTools& tools, std::span<const std::pair<std::string, std::string>> cases,
                    std::string_view usage);

// Mutations of a file. A line (0-based) duplicated when `duplicate`, else removed; returns what
// was done.
std::string duplicate_or_remove_line(std::string& s, std::size_t line, bool duplicate);
// One byte, drawn uniformly, changed to another drawn uniformly.
void change_byte(std::string& s, std::mt19937_64& rng);
// A mutation of a file: whether it makes the file invalid by construction, and what it did.
struct Mutation {
  bool broken;
  std::string what;
};
// `rounds` times: a file drawn from `bases` (each must pass `plain_valid`) is changed by
// `mutate`; the validator must reject it when the mutation is broken by construction (and the
// plain check must agree), else give the plain check's verdict, and a rejection is one line on
// stderr. The counts of rejected and still valid files go into the test's XML output.
void expect_mutation_verdicts(const ProblemTools& tools, std::span<const std::string> bases, std::uint64_t seed,
                              int rounds, const std::function<bool(const std::string&)>& plain_valid,
                              const std::function<Mutation(std::string&, std::mt19937_64&)>& mutate);

}  // namespace ck::testing
