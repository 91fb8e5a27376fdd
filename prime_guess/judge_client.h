// Plays a hidden-prime program against bin/prime_judge (through the shared judge runner,
// common/judge_run.h) and reads back what happened: the judge's verdict and, on request, the
// queries of its transcript. Also a
// scripted partner (ScriptedJudge) for dialogues the real judge does not play, such as
// replies that are neither 0 nor 1. Used by the prime_guess tests.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"

namespace prime_guess_testing {

struct Query {
  long m = 0, r = 0;
  bool operator==(const Query&) const = default;
};

struct Verdict {
  std::string verdict;         // "accepted", "wrong answer", "no answer", ...
  std::optional<long> answer;  // the number on the answer line, if any
  long queries = -1;           // well-formed queries the judge answered
  std::vector<Query> dialogue; // the queries in order, when a transcript was asked for
  std::string json;            // the judge's whole line, for failure messages
};

// The queries of a judge transcript: every line holding "? M R", in order.
std::vector<Query> transcript_queries(std::string_view text);

// Runs `prime_judge --x x --json [extra...] -- bin/program`; with `transcript` set, the judge
// also writes its transcript and the queries come back in Verdict::dialogue.
// Throws std::runtime_error when the judge's output holds no verdict.
Verdict play(const std::string& program, long x, const std::vector<std::string>& extra = {},
             bool transcript = false);

// A program started with both standard streams piped, driven one line at a time.
class ScriptedJudge {
 public:
  explicit ScriptedJudge(const std::string& program);
  // The next line the program writes, without its line feed; std::nullopt at end of output.
  // Throws std::runtime_error when no full line arrives within the timeout.
  std::optional<std::string> line(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Writes one reply (a line feed is added).
  void reply(std::string_view text);
  ck::ExitStatus finish();

 private:
  ck::Child child_;
  std::string buffer_;
  bool eof_ = false;
};

}  // namespace prime_guess_testing
