/*
 * Runs the judge on a program and reads the first line of its output as JSON. Both readers parse
 * without exceptions; on failure read_verdict throws while json_field returns a marker.
 */
#include "judge_run.h"

#include <stdexcept>

namespace ck {

RunResult run_judge(const std::string& judge, const std::vector<std::string>& options,
                    const std::vector<std::string>& program, std::chrono::milliseconds timeout, int cpu) {
  std::vector<std::string> argv{judge};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("--");
  argv.insert(argv.end(), program.begin(), program.end());
  RunOptions o;
  o.timeout = timeout;
  o.cpu = cpu;
  return run(argv, "", o);
}

nlohmann::json read_verdict(std::string_view out) {
  const std::string_view line = out.substr(0, out.find('\n'));
  nlohmann::json j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  // Malformed text parses to a discarded value, which is no object, so this catches it along with
  // valid JSON such as 12.
  if (!j.is_object()) {
    std::string shown(line.substr(0, 80));
    // Control bytes become spaces to keep the message on one line; the cast spares bytes from 0x80
    // up.
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    throw std::runtime_error("the judge wrote no JSON verdict" +
                             (line.empty() ? std::string() : ": '" + shown + (line.size() > 80 ? "...'" : "'")));
  }
  return j;
}

std::string json_field(std::string_view out, std::string_view key) {
  const std::string_view line = out.substr(0, out.find('\n'));
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return "<missing>";
  const auto it = j.find(key);
  // dump() keeps a string's quotes, so no value can equal the bare marker.
  return it == j.end() ? "<missing>" : it->dump();
}

}  // namespace ck
