/*
 * Parses the whole file into one JSON value, then walks it from the top-level list down to each
 * test and result, turning the first flaw into a UsageError that starts with the file's name.
 */
#include "matrix/matrix_json.h"

#include <fstream>

#include "base/command.h"

namespace jury {

nlohmann::json read_matrix_json(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::ifstream in(file);
  if (!in) throw UsageError(name + ": cannot read the matrix's JSON");
  nlohmann::json m;
  try {
    m = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception&) {
    throw UsageError(name + ": not JSON (the matrix writes it with jury matrix --json FILE)");
  }
  const auto shape = [&](bool ok, const std::string& what) {
    if (!ok) throw UsageError(name + ": not the JSON of jury matrix: " + what);
  };
  shape(m.is_object() && m.contains("problems") && m["problems"].is_array(), "no \"problems\" list");
  for (const auto& p : m["problems"]) {
    // p is const, and operator[] on a const object is undefined for an absent key, so contains
    // must come before it in each chain.
    shape(p.is_object() && p.contains("problem") && p["problem"].is_string(), "a problem without its \"problem\" name");
    const std::string id = p["problem"].get<std::string>();
    for (const char* list : {"tests", "results"})
      shape(p.contains(list) && p[list].is_array(), id + " has no \"" + list + "\" list");
    for (const auto& t : p["tests"])
      shape(t.is_object() && t.contains("name") && t["name"].is_string() && t.contains("group") && t["group"].is_string(),
            id + ": a test without its name and group");
    for (const auto& r : p["results"])
      shape(r.is_object() && r.contains("program") && r["program"].is_string() && r.contains("test") &&
                r["test"].is_string() && r.contains("verdict") && r["verdict"].is_string(),
            id + ": a result without program, test and verdict");
  }
  // Results are not matched against the tests: one may name a test that is not listed, and
  // separate() skips such a result.
  return m;
}

}  // namespace jury
