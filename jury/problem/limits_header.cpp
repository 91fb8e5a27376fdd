// jury_limits: writes the limits header of a problem definition, so that the validator and the
// generators hold the limits the definition writes once.
//
//   jury_limits PROBLEM.yaml OUT.h
//
// The definition is read whole and checked (a broken one is refused here, at build time). For
// every bound NAME with an integer min or max it writes `inline constexpr long long NAME_min =
// ...;` / `NAME_max`; a bound that names another bound (a dependent bound) is written as a
// comment, since the validator checks it in its code. The header is written to a temporary name
// and renamed into place.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "problem/definition.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: jury_limits PROBLEM.yaml OUT.h\n";
    return 2;
  }
  jury::Definition d;
  try {
    d = jury::load_definition(argv[1]);
  } catch (const jury::DefinitionError& e) {
    std::cerr << "jury_limits: " << e.what() << "\n";
    return 1;
  }
  std::string body;
  for (const auto& b : d.limits) {
    body += "// " + b.name + ": " + b.doc + "\n";
    for (const auto& [side, end] : {std::pair{"min", b.min}, std::pair{"max", b.max}}) {
      if (!end) continue;
      if (end->value)
        body += "inline constexpr long long " + b.name + "_" + side + " = " + std::to_string(*end->value) + ";\n";
      else
        body += "// " + b.name + "_" + side + ": the " + end->ref + " of the same test\n";
    }
  }
  const fs::path out = argv[2];
  const fs::path tmp = out.string() + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << "// The limits of " << fs::path(argv[1]).parent_path().filename().string()
      << ", written by jury_limits from its problem.yaml: change them there.\n"
      << "#pragma once\n\nnamespace limits {\n\n"
      << body << "\n}  // namespace limits\n";
    if (!o) {
      std::cerr << "jury_limits: cannot write " << tmp.string() << "\n";
      return 1;
    }
  }
  std::error_code ec;
  fs::rename(tmp, out, ec);
  if (ec) {
    std::cerr << "jury_limits: cannot rename " << tmp.string() << " to " << out.string() << ": " << ec.message() << "\n";
    fs::remove(tmp, ec);
    return 1;
  }
  return 0;
}
