// What the last `jury stress` run of a problem found, kept in the data folder as
// OUT/<problem>/stress.json for the report page: the seed and rounds, and when two programs
// differed, the program, why, the shrunk input and both outputs. Written whole or not at all.
// Tested by report_test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace jury {

struct StressRecord {
  std::string problem;
  std::uint64_t seed = 0;          // the first round's seed
  long rounds = 0;                 // rounds run (the failing one included)
  double seconds = 0;              // the run's time, shrinking included
  bool found = false;              // a program failed
  std::string hunted;              // --hunt PROGRAM, or empty
  std::string program, why;        // the failing program and why (found only)
  std::string call;                // the generator call of the failing round
  std::string input;               // the failing input, shrunk
  std::size_t original_bytes = 0;  // its size before shrinking
  std::string reference, reference_output, program_output;
};

std::filesystem::path stress_record_path(const std::filesystem::path& out, const std::string& problem);
void save_stress_record(const std::filesystem::path& out, const StressRecord& record);
// Nothing when there is no record; throws std::runtime_error for a file that is not one.
std::optional<StressRecord> load_stress_record(const std::filesystem::path& out, const std::string& problem);

}  // namespace jury
