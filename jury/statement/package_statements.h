// A package's statement folder: for each language of the definition problem.<lang>.md (the
// Markdown with the figures written in, no name and no samples: the judging system adds them),
// problem.<lang>.tex (statement.h) and problem.<lang>.pdf (statement_pdf.h: the name, the
// stated limits and the samples of the package's data/sample, which must be written first).
// Without pdflatex or pandoc the files they make are left out and a note says so. Tested by
// statement_test and, through jury export, by package_test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "problem/definition.h"

namespace jury {

// Writes PACKAGE/statement/problem.<lang>.{md,tex,pdf}; returns what was left out and why, one
// line each. Throws std::runtime_error when a statement cannot be typeset.
std::vector<std::string> write_package_statements(const Definition& def, const std::filesystem::path& package);

}  // namespace jury
