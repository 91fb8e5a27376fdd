/*
 * Turns the names in a problem definition into commands to execute. A program with a source is
 * built through the cache, while one without a source, like the output validator, must already be
 * in the bin folder. A missing or failed build ends in a std::runtime_error that says which
 * program it was.
 */
#include "judging/programs.h"

#include <stdexcept>

#include "judging/build.h"
#include "judging/compile.h"

namespace fs = std::filesystem;

namespace jury {

namespace {

fs::path built(const Places& places, const std::string& name, const std::string& what) {
  const fs::path p = places.bin / name;
  if (!fs::exists(p)) throw std::runtime_error(what + " " + name + " is not built (no " + p.string() + ")");
  return p;
}

}  // namespace

std::vector<std::string> program_command(const Definition& def, const Places& places, const std::string& program) {
  const Expectation* e = def.expectation(program);
  if (!e) throw std::runtime_error(def.id + ": no program " + program + " in " + def.file.string());
  if (e->source.empty()) return {built(places, program, def.id + ": the program").string()};
  // Any language of the table, by the source's extension (C++ with the package's plain command).
  const TempDir work("ck-compile");
  BuildContext ctx;
  // The cache lies under places.out, outside the temporary folder, so a later call can find it.
  ctx.cache = places.out / "cache";
  ctx.work = work.path();
  const Built b = build_program({.path = e->source}, ctx);
  if (!b.ok()) throw std::runtime_error(e->source.string() + ": " + (b.status == Built::Status::compile_error ? "does not compile: " : "") + b.message);
  return b.argv;
}

Judge judge_of(const Definition& def, const Places& places) {
  Judge j;
  j.policy = policy_of(def);
  j.interactive = def.type == "interactive";
  if (def.output_validator)
    j.output_validator = {built(places, def.output_validator->program, def.id + ": the output validator").string()};
  return j;
}

std::vector<std::string> output_validator_args(const Definition& def, const std::string& group) {
  const Group* g = group == "sample" ? &def.sample : nullptr;
  // This runs after the sample check, so a match here wins; an unknown group leaves g null and
  // gets the problem's arguments.
  for (const Group& x : def.groups)
    if (x.name == group) g = &x;
  // Presence decides, not content: a group's empty list still replaces the problem's.
  if (g && g->output_validator_args) return *g->output_validator_args;
  return def.output_validator_args;
}

}  // namespace jury
