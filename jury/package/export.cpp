#include "package/export.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "package/export_bundle.h"
#include "judging/compile.h"
#include "statement/package_statements.h"
#include "temp_dir.h"
#include "base/files.h"
#include "judging/judging.h"
#include "judging/programs.h"
#include "problem/invalid_inputs.h"
#include "process.h"
#include "temp_dir.h"

namespace jury {
namespace fs = std::filesystem;

namespace {

// A YAML double-quoted scalar (JSON's string syntax is a subset of it).
std::string q(const std::string& s) { return nlohmann::json(s).dump(); }

std::string number(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.ends_with('.')) s += '0';
  return s;
}

// A verdict rule of submissions.yaml for an expected set.
std::string rule(VerdictSet expected, const std::string& indent) {
  const FolderRule r = rule_of(expected);
  std::string y = indent + "permitted: " + r.permitted.codes() + "\n";
  if (!r.required.empty()) y += indent + "required: " + r.required.codes() + "\n";
  return y;
}

// A test group's output_validator_args line of test_group.yaml (nothing for none).
std::string validator_args_yaml(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  std::string y = "output_validator_args: [";
  for (std::size_t i = 0; i < args.size(); ++i) y += (i ? ", " : "") + q(args[i]);
  return y + "]\n";
}

// The words of `text` as comment lines of at most 100 columns.
std::string comment(const std::string& text, const std::string& indent) {
  std::string out, line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t sp = text.find_first_of(" \n", at);
    const std::string word = text.substr(at, sp == std::string::npos ? std::string::npos : sp - at);
    at = sp == std::string::npos ? text.size() : sp + 1;
    if (word.empty()) continue;
    if (!line.empty() && indent.size() + 2 + line.size() + 1 + word.size() > 100) {
      out += indent + "# " + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out += indent + "# " + line + "\n";
  return out;
}

void copy_into(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}


void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  write_file(file, text);
}

// A hand-made invalid input's name in the package: its file's stem without "invalid_".
std::string invalid_name(const fs::path& file) {
  std::string stem = file.stem().string();
  if (stem.starts_with("invalid_") && stem.size() > 8) stem.erase(0, 8);
  return stem;
}

// A source of the problem: beside its definition, else in the repository's folder of the
// problem (for a definition copied elsewhere).
fs::path source_of(const Definition& def, const Places& places, const std::string& name) {
  const fs::path beside = def.dir / (name + ".cpp");
  if (fs::exists(beside)) return beside;
  const fs::path repo = places.source / def.id / (name + ".cpp");
  if (fs::exists(repo)) return repo;
  throw std::runtime_error(def.file.string() + ": no source " + beside.string() + " for " + name);
}

}  // namespace

std::string verdict_folder(const Expectation& e, const std::vector<std::string>& groups) {
  VerdictSet failing;
  for (const std::string& g : groups)
    if (const VerdictSet v = e.in(g).folded(); !v.only_accepted()) failing = failing | v;
  if (failing.empty()) return "accepted";
  if (failing.size() > 1) return "rejected";
  Verdict only = Verdict::accepted;
  failing.each([&](Verdict v) { only = v; });
  return std::string(verdict_name(only));
}

std::string problem_yaml(const Definition& def) {
  std::string y;
  y += "problem_format_version: \"2025-09\"\n";
  // A plain name is English; a name in other languages is a map, one entry per statement.
  if (def.names.size() == 1 && def.names.count("en")) {
    y += "name: " + q(def.name) + "\n";
  } else {
    y += "name:\n";
    for (const auto& [lang, name] : def.names) y += "  " + lang + ": " + q(name) + "\n";
  }
  y += "uuid: " + q(def.uuid) + "\n";
  y += std::string("type: ") + (def.type == "interactive" ? "interactive" : "pass-fail") + "\n";
  y += "credits: " + q(def.credits) + "\n";
  y += "source: \"contest_kit\"\n";
  y += "license: " + def.license + "\n";
  if (def.license != "public domain") y += "rights_owner: " + q(def.rights_owner) + "\n";
  y += "limits:\n";
  y += "  time_multipliers:\n";
  y += "    ac_to_time_limit: " + number(def.time.ac_to_time_limit) + "\n";
  y += "    time_limit_to_tle: " + number(def.time.time_limit_to_tle) + "\n";
  y += "  time_limit: " + number(def.time.seconds) + "\n";
  y += "  time_resolution: " + number(def.time.resolution) + "\n";
  y += "  memory: " + std::to_string(def.memory_mib) + "\n";
  if (def.output_mib != 8) y += "  output: " + std::to_string(def.output_mib) + "\n";
  // The stack the statement promises, for the judging tools that read it (the package check does).
  y += "constants:\n";
  y += "  stack_mib: " + std::to_string(def.stack_mib) + "\n";
  return y;
}

std::string submissions_yaml(const Definition& def, const std::vector<std::string>& groups) {
  std::string y;
  for (const auto& entry : def.programs) {
    const std::string& program = entry.first;
    const Expectation& e = entry.second;  // a plain reference: the lambda below captures it
    std::set<std::string> seen;
    for (const std::string& g : groups) seen.insert(e.in(g).folded().codes());
    const std::string folder = verdict_folder(e, groups);
    // One verdict set everywhere, the one its folder's own rule states: nothing to add.
    const auto as_its_folder = [&, &e = e] {  // clang 14 captures no structured binding
      if (seen.size() > 1 || groups.empty()) return false;
      const FolderRule* own = folder_rule(folder);
      const FolderRule want = rule_of(e.in(groups[0]));
      return own && own->permitted == want.permitted && own->required == want.required;
    };
    if (as_its_folder()) continue;
    y += "\n";
    if (!e.why.empty()) y += comment(e.why, "");
    y += folder + "/" + program + ".cpp:\n";
    for (const std::string& g : groups) {
      y += "  " + std::string(g == "sample" ? "sample" : "secret/" + g) + ":\n";
      y += rule(e.in(g), "    ");
    }
  }
  if (y.empty()) return y;
  return "# Programs whose verdict depends on the test group: one rule per group. Every other program\n"
         "# has the same verdict on every group, the one its folder names.\n" + y;
}

ExportSummary export_problem(const Definition& def, const Places& places, const ProblemData& data,
                             const ExportOptions& o) {
  const bool interactive = def.type == "interactive";
  fs::create_directories(o.out);
  const fs::path place = o.out / def.package;
  ScratchFolder scratch{o.out / ("." + def.package + ".tmp-" + std::to_string(::getpid()))};
  fs::remove_all(scratch.dir);
  const fs::path pkg = scratch.dir;
  fs::create_directories(pkg);
  ExportSummary sum;
  sum.dir = place;

  write_text(pkg / "problem.yaml", problem_yaml(def));

  // Test data: the first N tests of each group, under the data folder's own names.
  const std::vector<std::string> groups = def.group_names();
  std::map<std::string, int> kept;
  std::vector<const DataFile*> tests;
  for (const DataFile& t : data.tests) {
    if (o.first > 0 && kept[t.group] >= o.first) continue;
    ++kept[t.group];
    tests.push_back(&t);
  }
  const fs::path validator_bin = places.bin / def.validator;
  Judge judge = judge_of(def, places);
  // The output validator's feedback folders outside the package: a name with a dot is not one
  // the format allows there.
  const ck::TempDir feedback("ck-export-feedback");
  judge.scratch = feedback.path();
  // The answer check must accept the reference's own answer on every test, before anything is
  // written: a package whose output validator rejects it, or fails, is not shipped.
  if (!interactive) {
    for (const DataFile* t : tests) {
      RunRequest request;
      request.validator_args = output_validator_args(def, t->group);
      const Run r = judge_output(judge, t->in, t->ans, read_file(t->ans), request);
      if (r.verdict != Verdict::accepted)
        throw std::runtime_error(def.id + ": " +
                                 (r.verdict == Verdict::judge_error
                                      ? r.detail
                                      : (def.output_validator ? "output validator " + def.output_validator->program
                                                              : std::string("the default output validator")) +
                                            " rejects the reference's answer (" + r.detail + ")") +
                                 " on " + t->name + ": the package is not written");
    }
  }
  for (const DataFile* t : tests) {
    const fs::path base = pkg / "data" / t->name;
    copy_into(t->in, fs::path(base.string() + ".in"));
    copy_into(t->ans, fs::path(base.string() + ".ans"));
    const fs::path group_yaml = base.parent_path() / "test_group.yaml";
    if (!fs::exists(group_yaml)) {
      const std::string args = validator_args_yaml(output_validator_args(def, t->group));
      if (t->group != "sample") write_text(group_yaml, "full_feedback: false\n" + args);
      else if (!args.empty()) write_text(group_yaml, args);
    }
    if (t->group == "sample" && interactive) {
      // A sample of a dialogue is shown as its hand-written dialogue, replayed through the
      // interactor to prove it; without one, as the reference's dialogue with the interactor.
      std::string dialogue;
      if (!t->entry->interaction.empty()) {
        dialogue = read_file(t->entry->interaction);
        if (const auto fault = replay_interaction(judge, t->in, t->ans, dialogue))
          throw std::runtime_error(t->entry->interaction.string() + ": " + *fault);
      } else {
        RunRequest request;
        request.transcript = true;
        const std::vector<std::string> reference = program_command(def, places, def.reference);
        const Run x = judge_run(judge, reference, t->in, t->ans, request);
        if (x.verdict != Verdict::accepted)
          throw std::runtime_error(t->name + ": the reference's dialogue with the interactor is not accepted (" +
                                   std::string(verdict_name(x.verdict)) + ": " + x.detail + ")");
        dialogue = x.transcript;
      }
      write_text(fs::path(base.string() + ".interaction"), dialogue);
      copy_into(t->in, fs::path(base.string() + ".in.download"));
      copy_into(t->ans, fs::path(base.string() + ".ans.download"));
    }
  }
  sum.tests = tests.size();

  // The statements in every language: Markdown, LaTeX and a printed page with the samples.
  sum.notes = write_package_statements(def, pkg);

  // Invalid inputs: the layout's kinds, made from the samples and the first test of each
  // secret group (smallest first), then the definition's hand-made files. Each must be
  // rejected (exit 43): a validator that accepts one is at fault, and the export says so.
  {
    std::vector<const DataFile*> bases;
    std::set<std::string> seen_group;
    for (const DataFile* t : tests)
      if ((t->group == "sample" || seen_group.insert(t->group).second) && fs::file_size(t->in) <= (1u << 20))
        bases.push_back(t);
    std::stable_sort(bases.begin(), bases.end(),
                     [](const DataFile* a, const DataFile* b) { return fs::file_size(a->in) < fs::file_size(b->in); });
    std::vector<std::string> texts;
    for (const DataFile* t : bases) texts.push_back(read_file(t->in));
    std::vector<InvalidInput> invalid = invalid_inputs(def, texts);
    for (const InvalidInputFile& f : def.invalid_inputs)
      invalid.push_back({invalid_name(f.file), f.why + " (" + f.file.filename().string() + ")", read_file(f.file)});
    int index = 0;
    for (const InvalidInput& c : invalid) {
      const ck::RunResult r = ck::run({validator_bin.string()}, c.text);
      if (r.status.exited && r.status.code == 42)
        throw std::runtime_error(def.id + ": " + def.validator + " accepts an invalid input, " + c.kind + ": " + c.why);
      if (!r.status.exited || r.status.code != 43)
        throw std::runtime_error(validator_bin.string() + ": " + r.status.describe() + " on an invalid input (" +
                                 c.kind + "); 43 expected");
      char name[16];
      std::snprintf(name, sizeof name, "%02d-", ++index);
      write_file(pkg / "data" / "invalid_input" / (name + c.kind + ".in"), c.text);
    }
    sum.invalid = static_cast<std::size_t>(index);
  }

  // Validators: sources with the headers they include, side by side.
  const fs::path validator_src = source_of(def, places, def.validator);
  const std::vector<fs::path> validator_dirs{validator_src.parent_path(), places.source / "common", o.generated};
  flatten(validator_src, validator_dirs, pkg / "input_validators" / def.validator);
  if (def.output_validator) {
    const fs::path& src = def.output_validator->source;
    if (!fs::exists(src)) throw std::runtime_error(def.file.string() + ": no source " + src.string() + " for the output validator");
    const std::vector<fs::path> dirs{src.parent_path(), places.source / "common", o.generated};
    flatten(src, dirs, pkg / "output_validator");
  }

  // Submissions: each program as one file in the folder of its verdict.
  for (const auto& [program, e] : def.programs) {
    const fs::path src = e.source.empty() ? source_of(def, places, program) : e.source;
    const std::vector<fs::path> program_dirs{src.parent_path(), places.source / "common"};
    // A C++ source with its quoted includes inlined; a source in another language as it is.
    const bool cpp = is_cpp_source(src);
    write_text(pkg / "submissions" / verdict_folder(e, groups) / (program + (cpp ? ".cpp" : src.extension().string())),
               cpp ? amalgamate(src, program_dirs, places.source) : read_file(src));
    ++sum.submissions;
  }
  if (const std::string rules = submissions_yaml(def, groups); !rules.empty())
    write_text(pkg / "submissions" / "submissions.yaml", rules);

  put_in_place(pkg, place);
  scratch.keep = true;

  if (o.zip) {
    const fs::path zip = o.out / (def.package + ".zip");
    const fs::path tmp = o.out / ("." + def.package + ".tmp-" + std::to_string(::getpid()) + ".zip");
    std::error_code ec;
    fs::remove(tmp, ec);
    const ck::RunResult r = ck::run({"sh", "-c", "cd \"$1\" && exec zip -q -r -X \"$2\" \"$3\"", "sh", o.out.string(),
                                     fs::absolute(tmp).string(), def.package},
                                    "");
    if (!r.status.success()) {
      fs::remove(tmp, ec);
      throw std::runtime_error("zip " + zip.string() + ": " + r.status.describe() + " " + r.err.substr(0, 200));
    }
    put_in_place(tmp, zip);
    sum.zip = zip;
  }
  return sum;
}

}  // namespace jury
