/*
 * Runs a problem's validator and generator as child processes and judges them by exit status and
 * output alone. ProblemTools turns a call into arguments, and the expect_ functions check what
 * comes back. The calls come from problem.yaml, so the tests follow the definition. The mutation
 * check sets the validator's verdict against a second one computed inside the test.
 */
#include "validator_testing.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <set>

#include "testing.h"

namespace ck::testing {

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The space goes before each value but the first, because the strict format allows no trailing
// blank: 3 and 7 give "7 7 7\n", and a count of 0 gives a bare line feed.
std::string repeat_line(long long count, long long value) {
  std::string s;
  const std::string v = std::to_string(value);
  for (long long i = 0; i < count; ++i) {
    if (i > 0) s += ' ';
    s += v;
  }
  return s + "\n";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find('\n', at);
    // For "a\n\nb\n" this yields "a", "" and "b". The final line feed is required: it puts `at`
    // exactly on text.size(), which ends the loop.
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

ck::RunResult ProblemTools::validate(std::string_view input, bool coverage) const {
  std::vector<std::string> argv = {bin(validator)};
  if (coverage) argv.emplace_back("--coverage");
  return ck::run(argv, input);
}

ck::RunResult ProblemTools::generate(std::string_view call) const {
  std::vector<std::string> argv = {bin(generator)};
  // The split knows no quoting, so no argument can contain a blank.
  for (auto& w : words(call)) argv.push_back(w);
  return ck::run(argv, "");
}

std::string ProblemTools::generated(std::string_view call) const {
  const auto r = generate(call);
  // Not fatal: the output is returned even after a failure, since ASSERT_EQ cannot be used in a
  // function that returns a value.
  EXPECT_EQ(r.status.code, 0) << call << ": " << r.err;
  return r.out;
}

std::vector<std::string> ProblemTools::definition_calls() const {
  const YAML::Node root = YAML::LoadFile((source_dir() / problem / "problem.yaml").string());
  std::vector<std::string> calls;
  // Generator calls only: a fixed test file ({file: ...}) is no call.
  const auto add = [&](const YAML::Node& c) {
    if (c.IsScalar()) calls.push_back(c.as<std::string>());
    else if (c.IsMap() && c["call"]) calls.push_back(c["call"].as<std::string>());
  };
  for (const auto& c : root["tests"]["sample"]) add(c);
  // Groups form a mapping, so g.second is the list of calls under one group's name.
  for (const auto& g : root["tests"]["groups"])
    for (const auto& c : g.second) add(c);
  return calls;
}

void expect_rejected(const ProblemTools& tools, std::span<const Invalid> cases) {
  for (const auto& c : cases) {
    const auto r = tools.validate(c.input);
    EXPECT_EQ(r.status.code, 43) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
  }
}

void expect_calls_valid_reaching(const ProblemTools& tools, std::initializer_list<const char*> bounds) {
  std::set<std::string> reached;
  for (const auto& call : tools.definition_calls()) {
    const auto g = tools.generate(call);
    // Fatal, because the output of a failed call is no file worth validating.
    ASSERT_EQ(g.status.code, 0) << call << ": " << g.err;
    const auto v = tools.validate(g.out, true);
    ASSERT_EQ(v.status.code, 42) << call << ": " << v.err;
    std::istringstream lines(v.out);
    std::string bound;
    int at_min = 0, at_max = 0;
    // Parses the coverage lines: "n 1 0" adds only "n min". The set spans all calls, so one file
    // may reach a minimum and another the maximum.
    while (lines >> bound >> at_min >> at_max) {
      if (at_min) reached.insert(bound + " min");
      if (at_max) reached.insert(bound + " max");
    }
  }
  for (const char* b : bounds)
    for (const char* side : {" min", " max"}) EXPECT_TRUE(reached.count(b + std::string(side))) << b << side;
}

void expect_refused(const ProblemTools& tools, std::span<const std::pair<std::string, std::string>> cases,
                    std::string_view usage) {
  for (const auto& [call, message] : cases) {
    const auto r = tools.generate(call);
    EXPECT_EQ(r.status.code, 2) << call;
    EXPECT_EQ(r.out, "") << call;
    EXPECT_NE(r.err.find(message), std::string::npos) << call << ": " << r.err;
  }
  const auto list = tools.generate("--list");
  EXPECT_EQ(list.status.code, 0);
  for (const auto& call : tools.definition_calls()) {
    const std::string name = words(call)[0];
    // The added space keeps a name from matching as the mere beginning of a longer one.
    EXPECT_NE(list.out.find(name + " "), std::string::npos) << name;
  }
  const auto help = tools.generate("--help");
  EXPECT_EQ(help.status.code, 0);
  EXPECT_NE(help.out.find(usage), std::string::npos);
}

std::string duplicate_or_remove_line(std::string& s, std::size_t line, bool duplicate) {
  std::size_t start = 0;
  for (std::size_t l = line; l > 0; --l) start = s.find('\n', start) + 1;
  const std::size_t end = s.find('\n', start) + 1;
  if (duplicate) {
    s.insert(start, s.substr(start, end - start));
    return "line duplicated";
  }
  s.erase(start, end - start);
  return "line removed";
}

void change_byte(std::string& s, std::mt19937_64& rng) {
  // The string must not be empty, as the size is the divisor.
  const std::size_t i = static_cast<std::size_t>(rng() % s.size());
  const char was = s[i];
  // Redraws until the byte differs, so a change is certain.
  do s[i] = static_cast<char>(rng() % 256);
  while (s[i] == was);
}

void expect_mutation_verdicts(const ProblemTools& tools, std::span<const std::string> bases, std::uint64_t seed,
                              int rounds, const std::function<bool(const std::string&)>& plain_valid,
                              const std::function<Mutation(std::string&, std::mt19937_64&)>& mutate) {
  // Checked before any round, since a mutation described as breaking a file means little if the
  // base was already invalid.
  for (std::size_t k = 0; k < bases.size(); ++k) {
    if (!plain_valid(bases[k])) {
      ADD_FAILURE() << "base file " << k << " is not valid by the plain check";
      return;
    }
  }
  // One generator drives both the choice of base and the mutation, so a seed repeats the same
  // rounds if `mutate` draws from nothing else.
  std::mt19937_64 rng(seed);
  int rejected = 0, kept_valid = 0;
  for (int round = 0; round < rounds; ++round) {
    std::string s = bases[rng() % bases.size()];
    const Mutation m = mutate(s, rng);
    const bool valid = plain_valid(s);
    const auto r = tools.validate(s);
    if (m.broken) {
      EXPECT_FALSE(valid) << m.what << " in round " << round << ": the mutation was meant to break the file";
      EXPECT_EQ(r.status.code, 43) << m.what << " in round " << round;
    } else {
      // An unbroken mutation may still go either way: one digit changed to another can stay in
      // range or leave it, so the plain check decides which status is due.
      EXPECT_EQ(r.status.code, valid ? 42 : 43) << m.what << " in round " << round << ": " << r.err;
    }
    if (r.status.code == 43) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << m.what << " in round " << round << ": " << r.err;
      ++rejected;
    } else {
      ++kept_valid;
    }
  }
  ::testing::Test::RecordProperty("rejected", rejected);
  ::testing::Test::RecordProperty("kept_valid", kept_valid);
}

}  // namespace ck::testing
