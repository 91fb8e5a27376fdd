/*
 * Turns a StressRecord into indented JSON and back, with save and load both taking the file's
 * place from stress_record_path. The keys are spelled out in each direction, so a renamed one must
 * change in both: a key the load misses quietly becomes its default.
 */
#include "stress/stress_record.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

#include "base/files.h"

namespace fs = std::filesystem;

namespace jury {

fs::path stress_record_path(const fs::path& out, const std::string& problem) { return out / problem / "stress.json"; }

void save_stress_record(const fs::path& out, const StressRecord& r) {
  // Keys are written in the order listed here. Seconds are kept to a tenth (12.34 becomes 12.3),
  // so a loaded record can differ slightly from the saved one.
  const nlohmann::ordered_json j{{"problem", r.problem},
                                 {"seed", r.seed},
                                 {"rounds", r.rounds},
                                 {"seconds", std::round(r.seconds * 10) / 10},
                                 {"found", r.found},
                                 {"hunted", r.hunted},
                                 {"program", r.program},
                                 {"why", r.why},
                                 {"call", r.call},
                                 {"input", r.input},
                                 {"original_bytes", r.original_bytes},
                                 {"reference", r.reference},
                                 {"reference_output", r.reference_output},
                                 {"program_output", r.program_output}};
  // Program output may hold bytes that are not UTF-8: they become U+FFFD here, where the default
  // strict handler would throw.
  write_file(stress_record_path(out, r.problem),
             j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

std::optional<StressRecord> load_stress_record(const fs::path& out, const std::string& problem) {
  const fs::path file = stress_record_path(out, problem);
  std::error_code ec;
  // With the error code, a failed lookup counts as no record instead of throwing.
  if (!fs::exists(file, ec)) return std::nullopt;
  try {
    const auto j = nlohmann::json::parse(read_file(file));
    StressRecord r;
    // A missing key takes the default, but a value of the wrong type, or a top level that is no
    // object, throws into the catch below.
    r.problem = j.value("problem", problem);
    r.seed = j.value("seed", std::uint64_t{0});
    r.rounds = j.value("rounds", 0L);
    r.seconds = j.value("seconds", 0.0);
    r.found = j.value("found", false);
    r.hunted = j.value("hunted", "");
    r.program = j.value("program", "");
    r.why = j.value("why", "");
    r.call = j.value("call", "");
    r.input = j.value("input", "");
    r.original_bytes = j.value("original_bytes", std::size_t{0});
    r.reference = j.value("reference", "");
    r.reference_output = j.value("reference_output", "");
    r.program_output = j.value("program_output", "");
    return r;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(file.string() + " is not a stress record: " + e.what());
  }
}

}  // namespace jury
