// Reading the matrix's JSON (`jury matrix --json FILE`) for the commands that use it (export of
// figures, the separating set, the package check, the report): the file checked for the shape
// jury/README.md gives, so that a wrong file is one line naming it.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

namespace jury {

// {"problems": [{"problem", "tests": [{"name", "group"}], "results": [{"program", "test",
// "verdict"}], ...}]}. Throws UsageError "FILE: ..." when the file cannot be read, is not JSON or
// has another shape.
nlohmann::json read_matrix_json(const std::filesystem::path& file);

}  // namespace jury
