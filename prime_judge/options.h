// The command line of prime_judge, parsed into one Options value; every mistake is a UsageError
// with a one-line message. Tested by options_test.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue.h"
#include "session.h"

namespace prime_judge {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  enum class Mode { x, seed, adaptive, sweep };
  Mode mode = Mode::x;
  std::uint32_t x = 0;
  std::uint64_t seed = 0;
  TieBreak tie = TieBreak::zero;  // the adversary's tie-break (--tie-break)
  std::uint64_t tie_seed = 0;     // its coin's seed (--tie-seed, random only)
  std::uint32_t from = 2, to = 1'000'000;  // sweep range
  unsigned jobs = 0;                       // 0: one per CPU
  Settings settings;
  Limits limits;
  bool json = false;
  bool pin = true;
  std::string transcript;
  std::string counts;  // sweep: one line per run, "X QUERIES VERDICT"
  std::string plot;    // sweep: a PNG histogram of the query counts with the query limit
  std::vector<std::string> program;
  bool help = false;
};

Options parse_options(std::span<const std::string_view> args);
std::string help_text();

}  // namespace prime_judge
