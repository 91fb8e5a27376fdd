#include "base/places.h"

#include "base/command.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace jury {

void Selection::add_options(CLI::App& cmd) {
  cmd.add_option("--problem", problems, "only this problem (its folder name); repeatable");
  cmd.add_option("--definition", files, "a problem.yaml outside the repository's problem folders; repeatable");
  cmd.add_option("--source", source, "the repository's top folder (default: the one this was built from)");
  cmd.add_option("--bin", bin, "the built programs (default: the folder of this command)");
  cmd.add_option("--out", out, "where the test data goes (default: jury/ beside bin/)");
}

Places Selection::places() const {
  Places p;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  p.bin = !bin.empty() ? fs::path(bin) : self.parent_path();
  p.source = !source.empty() ? fs::path(source) : fs::path(CK_SOURCE_DIR);
  p.out = !out.empty() ? fs::path(out) : p.bin.parent_path() / "jury";
  return p;
}

std::vector<Definition> Selection::definitions(const Places& places) const {
  std::vector<Definition> defs;
  for (const auto& f : files) defs.push_back(load_definition(f));
  if (!files.empty() && problems.empty()) {
    require_distinct(defs);
    return defs;
  }
  if (problems.empty()) {
    // A broken definition in one folder is named and left out; the other problems go on. Two
    // with the same package name or uuid stop the command before any work.
    std::vector<std::string> broken;
    for (auto& d : load_all(places.source, &broken)) defs.push_back(std::move(d));
    for (const auto& b : broken) std::cerr << "jury: warning: " << b << " (that problem is left out)\n";
    require_distinct(defs);
    return defs;
  }
  // Only the chosen ones are read, so that a broken definition elsewhere does not stop them.
  for (const auto& p : problems) {
    const fs::path yaml = places.source / p / "problem.yaml";
    if (p.find('/') == std::string::npos && p != "." && p != ".." && fs::exists(yaml)) {
      defs.push_back(load_definition(yaml));
      continue;
    }
    std::string known;
    std::error_code ec;
    std::vector<std::string> ids;
    for (const auto& e : fs::directory_iterator(places.source, ec))
      if (fs::exists(e.path() / "problem.yaml")) ids.push_back(e.path().filename().string());
    std::sort(ids.begin(), ids.end());
    for (const auto& id : ids) known += (known.empty() ? "" : ", ") + id;
    throw UsageError("no problem '" + p + "' (the problems are: " + known + ")");
  }
  require_distinct(defs);
  return defs;
}

}  // namespace jury
