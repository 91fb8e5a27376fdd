/*
 * Builds the command line that sets the judge on a program, and picks single values out of its
 * one-line JSON report by plain text search.
 */
#include "judge_testing.h"

namespace prime_judge::testing {

// Returns the raw text of the value, so a string keeps its quotes and escapes while {"x": 19}
// gives 19. The key must be followed by a colon and one blank.
std::string json_field(std::string_view json, std::string_view key) {
  std::string k(1, '"');
  k.append(key).append("\": ");
  const auto at = json.find(k);
  if (at == std::string_view::npos) return "<missing>";
  const std::size_t start = at + k.size();
  std::size_t end = start;
  if (end < json.size() && json[end] == '"') {
    for (++end; end < json.size() && json[end] != '"'; ++end)
      if (json[end] == '\\') ++end;
    ++end;
  } else {
    while (end < json.size() && json[end] != ',' && json[end] != '}') ++end;
  }
  return std::string(json.substr(start, std::min(end, json.size()) - start));
}

ck::RunResult run_judge(const std::string& judge, const std::vector<std::string>& options,
                        const std::vector<std::string>& program, std::chrono::milliseconds timeout) {
  std::vector<std::string> argv{judge};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("--");
  argv.insert(argv.end(), program.begin(), program.end());
  ck::RunOptions o;
  o.timeout = timeout;
  return ck::run(argv, "", o);
}

}  // namespace prime_judge::testing
