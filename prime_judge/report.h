// The judge's account of one run: one line for a person, or the same as one flat JSON object
// (keys "verdict", "x", "answer", "queries", "cpu_seconds", "wall_seconds", "memory_kib" first,
// then "hidden", "query_limit", "time_limit", "line", "bytes", "status", "primes_left", "detail").
// Tested by dialogue_test and judge_process_test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "dialogue.h"
#include "process.h"

namespace prime_judge {

struct Report {
  Verdict verdict = Verdict::no_answer;
  std::optional<std::uint32_t> x;       // the hidden number, or the prime the adversary names
  std::optional<std::uint64_t> answer;  // the number on the answer line
  std::uint64_t queries = 0;            // well-formed queries answered within the limit
  std::uint64_t asked = 0;              // well-formed queries written, counting past the limit
  double cpu_seconds = 0, wall_seconds = 0;
  long memory_kib = 0;
  std::string hidden;  // "fixed", "seed" or "adaptive"
  std::uint64_t query_limit = 0;
  double time_limit = 0;
  std::optional<std::uint64_t> line;  // the offending line's number
  std::optional<std::string> bytes;   // its bytes, escaped
  std::string status;                 // how the program ended
  std::optional<std::size_t> primes_left;
  std::string detail;  // the reason, in words
};

// What the process side saw, beside the dialogue.
struct RunFacts {
  ck::ExitStatus status;
  bool killed_by_judge = false;  // once the verdict was fixed
  ProgramEnd end;
  double wall_seconds = 0;
  double time_limit = 0;
  long memory_limit_mib = 0;
  std::string stderr_line;  // the program's last non-empty stderr line, if any
};

Report make_report(const Dialogue& dialogue, const RunFacts& facts, std::string_view hidden_kind);
std::string to_text(const Report& r);  // one line, no line feed
std::string to_json(const Report& r);  // one line, no line feed
nlohmann::ordered_json to_json_value(const Report& r);  // the object to_json() writes, keys in order
// A JSON value on one line, ASCII only; bytes that are not UTF-8 become U+FFFD.
std::string one_line(const nlohmann::ordered_json& j);
std::string seconds_text(double s);  // "0.012 s"

}  // namespace prime_judge
