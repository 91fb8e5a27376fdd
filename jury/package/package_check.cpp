// The package check: its steps in order (package.h has one per step), and the three it runs
// itself: building every program, validating every test, judging every submission (in two
// rounds when the package states no time limit), then the summary of what was not judged.
#include "package/package_check.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <ostream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/command.h"
#include "base/files.h"
#include "base/parallel.h"
#include "base/progress.h"
#include "judging/build.h"
#include "judging/compile.h"
#include "judging/languages.h"
#include "package/package.h"
#include "package/package_build.h"
#include "package/package_judge.h"
#include "package/package_json.h"
#include "package/package_score.h"
#include "process.h"

namespace jury {
namespace fs = std::filesystem;

namespace package {

RunPolicy Package::policy() const {
  RunPolicy r;
  r.time_limit = run_limit;
  r.time_limit_to_tle = time_limit_to_tle;
  r.memory_mib = memory_mib;
  r.stack_mib = stack_mib ? *stack_mib : memory_mib;
  r.output_mib = output_mib;
  return r;
}

std::string code(const Run& r, double tl) {
  if (r.verdict != Verdict::judge_error && r.verdict != Verdict::time_limit_exceeded && r.cpu_seconds > tl) return "TLE";
  return std::string(verdict_code(folded(r.verdict)));
}

namespace {

// The limit a package without one is first judged under, while its lower bound is found.
constexpr double kFirstRoundLimit = 10.0;

bool legacy(Format f) { return f == Format::legacy || f == Format::legacy_icpc; }

// ---- 2. building ----

// A built program's language for people: "Java".
std::string language_name_of(const Built& b) {
  const Language* l = language_by_code(b.language);
  return l ? l->name : b.language;
}

// "does not compile with g++ -O2 -std=gnu++20: <its first error>": the language's compile
// command without its place holders.
std::string compile_fault(const Built& b) {
  const Language* lang = language_by_code(b.language);
  if (!lang || lang->compile.empty()) return "does not build: " + b.message;
  return "does not compile with " + compile_command_text(*lang) + ": " + b.message;
}

}  // namespace

BuildPlace build_place(const Package& p, const CheckOptions& o, const fs::path& work) {
  BuildPlace place;
  place.cache = o.cache;
  place.work = work;
  if (p.format != Format::legacy_icpc && fs::is_directory(p.root / "include")) place.include_root = p.root / "include";
  place.constants = p.constants;
  place.legacy = legacy(p.format);
  place.pypy = o.pypy;
  return place;
}

RunFolder::RunFolder(const Built& program, const Case& c, const fs::path& work) {
  if (c.files.empty()) {
    dir_ = program.workdir;
    return;
  }
  static std::atomic<unsigned long> counter{0};
  const fs::path parent = work / ("case-" + std::to_string(counter++));
  fs::create_directories(parent);
  own_ = parent;
  dir_ = program.workdir.empty() ? parent : fresh_workdir(program, parent);
  fs::copy(c.files, dir_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

RunFolder::~RunFolder() {
  std::error_code ec;
  if (!own_.empty()) fs::remove_all(own_, ec);
}

void build_all(Package& p, const CheckOptions& o, const fs::path& work, Faults& f, std::ostream& out,
               const std::function<bool(const Program&)>& wanted) {
  struct Item {
    Program* program;
    ProgramKind kind;
  };
  std::vector<Item> all;
  const auto add = [&](std::vector<Program>& programs, ProgramKind kind) {
    for (Program& x : programs)
      if (!wanted || wanted(x)) all.push_back({&x, kind});
  };
  add(p.validators, ProgramKind::input_validator);
  add(p.output_validators, ProgramKind::output_validator);
  add(p.submissions, ProgramKind::submission);
  const BuildPlace place = build_place(p, o, work);
  Progress bar("built", all.size());
  parallel(all.size(), o.jobs, [&](std::size_t i, int) {
    build_program(*all[i].program, all[i].kind, place);
    bar.step();
  });
  bar.finish();
  // What is not built: a compile error is a fault of the package (of its tool, for a validator);
  // a missing toolchain or a language not judged here is not judged, one line per language.
  std::map<ProgramKind, std::vector<const Built*>> missing;
  std::size_t ok = 0, cached = 0;
  for (const Item& it : all) {
    const Program& x = *it.program;
    const Built& b = x.build;
    ok += b.ok();
    cached += b.cached;
    if (b.ok()) continue;
    if (b.status == Built::Status::toolchain_missing) {
      missing[it.kind].push_back(&b);
    } else if (b.status == Built::Status::unknown_language) {
      f.not_judged("language not judged here", x.rel + ": " + b.message);
    } else if (it.kind == ProgramKind::submission) {
      f.add(x.rel, compile_fault(b));
    } else {
      f.tool(x.rel, compile_fault(b));
    }
  }
  for (const auto& [kind, builds] : missing) {
    const char* noun = kind == ProgramKind::submission        ? "submission"
                       : kind == ProgramKind::input_validator ? "input validator"
                                                              : "output validator";
    for (const std::string& line : missing_toolchain_lines(builds, noun)) f.not_judged("language not installed", line);
  }
  out << fmt::format("built: {} of {} programs ({} from the cache)\n", ok, all.size(), cached);
  // Which Python the Python 3 submissions run on, and the languages problem.yaml allows.
  std::size_t python = 0;
  for (const Program& s : p.submissions) python += s.build.language == "python3" || s.build.language == "pypy3";
  if (python > 0)
    out << fmt::format("{} Python 3 submission{} run on {}\n", python, python == 1 ? "" : "s",
                       o.pypy ? "PyPy (pypy3, as --pypy asks)" : "CPython (python3; --pypy runs them on PyPy)");
  if (!p.languages.empty())
    for (const Program& s : p.submissions) {
      const std::string code = s.build.language == "pypy3" ? "python3" : s.build.language;
      if (!code.empty() && !p.languages.contains(code))
        f.add(s.rel, fmt::format("in {}, a language problem.yaml's languages does not allow ({})", code,
                                 fmt::join(p.languages, ", ")));
    }
}

namespace {

// ---- 3. input validation ----

// The arguments of one validator on one case: the case's input validator arguments (by its name,
// else those for every validator), then (the draft and 2025-09) the case's own arguments.
std::vector<std::string> validator_args(const Package& p, const Program& v, const Case& c) {
  std::vector<std::string> out;
  const auto& m = c.args.input_validator;
  if (const auto it = m.find(v.name); it != m.end()) {
    out = it->second;
  } else if (const auto all = m.find(""); all != m.end()) {
    out = all->second;
  }
  if (!legacy(p.format)) out.insert(out.end(), c.args.program.begin(), c.args.program.end());
  return out;
}

void validate_all(const Package& p, const CheckOptions& o, const fs::path& work, Faults& f, std::ostream& out) {
  std::vector<const Program*> vs;
  for (const Program& v : p.validators)
    if (v.build.ok()) vs.push_back(&v);
  if (vs.empty()) {
    if (!p.validators.empty()) f.not_judged("input validation", "no input validator could run: the test data is not validated");
    return;
  }
  std::vector<const Case*> all;
  for (const Case& c : p.cases) all.push_back(&c);
  for (const Case& c : p.invalid) all.push_back(&c);
  for (const Case& c : p.outputs) all.push_back(&c);
  std::vector<int> codes(all.size() * vs.size(), -1);
  std::vector<std::string> lines(codes.size());
  Progress bar("validated", codes.size());
  parallel(codes.size(), o.jobs, [&](std::size_t i, int cpu) {
    const Program& v = *vs[i % vs.size()];
    const Case& c = *all[i / vs.size()];
    std::vector<std::string> argv = v.build.argv;
    for (const std::string& a : validator_args(p, v, c)) argv.push_back(a);
    const RunFolder folder(v.build, c, work);
    ck::RunOptions ro;
    ro.timeout = std::chrono::milliseconds(static_cast<long>(p.validation_time * 1000));
    ro.memory_limit_bytes = p.validation_memory_mib << 20;
    ro.cpu = cpu;
    ro.env = judged_environment();
    ro.cwd = folder.dir();
    const ck::RunResult r = ck::run(argv, read_file(c.in), ro);
    codes[i] = r.status.exited && !r.timed_out ? r.status.code : -1;
    lines[i] = r.timed_out ? fmt::format("did not end within {}", seconds_text(p.validation_time)) : r.status.describe();
    if (const std::string l = last_line(r.err); !l.empty()) lines[i] += ": " + l;
    bar.step();
  });
  bar.finish();
  // The format: 42 is valid, any other end is not. An end other than 43 is said once per
  // validator, as a note: a validator that fails looks like one that rejects.
  std::map<const Program*, std::pair<std::size_t, std::string>> odd;
  std::size_t valid = 0, rejected = 0;
  for (std::size_t k = 0; k < all.size(); ++k) {
    const Case& c = *all[k];
    const bool invalid = c.group == "invalid_input";
    bool all_42 = true;
    for (std::size_t j = 0; j < vs.size(); ++j) {
      const std::size_t i = k * vs.size() + j;
      if (codes[i] == 42) continue;
      all_42 = false;
      if (codes[i] != 43 && odd[vs[j]].first++ == 0) odd[vs[j]].second = lines[i] + " on " + p.rel(c.in);
      if (!invalid) f.add(p.rel(c.in), "rejected by " + vs[j]->rel + " (" + lines[i] + ")");
    }
    if (invalid && all_42) f.add(p.rel(c.in), "an invalid input that every input validator accepts (exit 42)");
    if (invalid) {
      rejected += !all_42;
    } else {
      valid += all_42;
    }
  }
  for (const auto& [v, n] : odd)
    f.note(fmt::format("{} ends other than with 42 or 43 on {} file{} ({} first): the format counts that as not valid",
                       v->rel, n.first, n.first == 1 ? "" : "s", n.second));
  out << fmt::format("validated: {} of {} tests valid (42), {} of {} invalid inputs rejected\n", valid,
                     p.cases.size() + p.outputs.size(), rejected, p.invalid.size());
}

}  // namespace

// ---- 4. judging ----

// What judging depends on: the output validators (every one, built), never another comparison.
// False when they are not there (said by the judging of the submissions, `say`).
bool output_validators_ready(const Package& p, Faults& f, bool say) {
  if (!p.custom_output && !p.interactive) return true;
  if (p.output_validators.empty()) {
    if (say)
      f.not_judged("judging stopped", "no submission judged: the problem is judged by an output validator and the "
                                    "package has none that can run");
    return false;
  }
  for (const Program& v : p.output_validators)
    if (!v.build.ok()) {
      if (say)
        f.not_judged("judging stopped",
                   fmt::format("no submission judged: the output validator {} is not built ({})", v.rel, v.build.message));
      return false;
    }
  return true;
}

// One judge per output validator (legacy's several: each must accept), or one with none: the
// default output validator.
std::vector<Judge> judges_of(const Package& p, const fs::path& work) {
  std::vector<Judge> judges;
  const auto one = [&](const Program* v) {
    Judge j;
    j.interactive = p.interactive;
    if (v) {
      j.output_validator = v->build.argv;
      j.validator_name = v->rel;
    }
    j.scratch = work / "feedback";
    j.multi_pass = p.multi_pass;
    j.validation_passes = p.validation_passes;
    judges.push_back(std::move(j));
  };
  for (const Program& v : p.output_validators) one(&v);
  if (judges.empty()) one(nullptr);
  return judges;
}

// A case's run request: its output validator arguments (legacy's validator_flags first) and,
// but in legacy, its own arguments for the program.
RunRequest request_of(const Package& p, const Case& c, int cpu) {
  RunRequest request;
  request.cpu = cpu;
  request.validator_args = p.validator_flags;
  request.validator_args.insert(request.validator_args.end(), c.args.output_validator.begin(), c.args.output_validator.end());
  if (!legacy(p.format)) request.program_args = c.args.program;
  return request;
}

// How a judge error's tool failed ("signal 6 (SIGABRT)", "exit status 1"), else the run's detail.
std::string tool_said(const Run& r) { return r.tool_status.empty() ? r.detail : r.tool_status; }

// A program's run judged by the first output validator, its output then by the others (legacy's
// several: each must accept; the first that does not decides). A judge error is counted for its
// validator.
Run judged_by_all(const Package& p, const std::vector<Judge>& judges, std::span<const std::string> program,
                  const Case& c, const RunRequest& request, double limit, JudgeErrors& errors, const std::string& who) {
  const auto name = [&](std::size_t v) { return p.output_validators.empty() ? std::string() : p.output_validators[v].rel; };
  Judge first = judges.front();
  first.policy = p.policy();
  first.policy.time_limit = limit;
  RunRequest kept = request;
  kept.keep_output = judges.size() > 1;
  Run r = judge_run(first, program, c.in, c.ans, kept);
  if (r.verdict == Verdict::judge_error) errors.add(name(0), fmt::format("{} on {} with {}", tool_said(r), c.name, who));
  for (std::size_t v = 1; v < judges.size() && r.verdict == Verdict::accepted; ++v) {
    const Run o = judge_output(judges[v], c.in, c.ans, r.output, request);
    if (o.verdict == Verdict::accepted) continue;
    r.verdict = o.verdict;
    r.detail = o.detail;
    r.message = o.message;
    r.judge_message = o.judge_message;
    r.failed_tool = o.failed_tool;
    r.tool_status = o.tool_status;
    if (o.verdict == Verdict::judge_error) errors.add(name(v), fmt::format("{} on {} with {}", tool_said(o), c.name, who));
  }
  r.output.clear();
  return r;
}

namespace {

// An output on its own (an output example, a sample's answer) judged by every output validator.
Run output_judged_by_all(const Package& p, const std::vector<Judge>& judges, const Case& c, const std::string& output,
                         const RunRequest& request, JudgeErrors& errors, const std::string& who) {
  Run r;
  for (std::size_t v = 0; v < judges.size(); ++v) {
    r = judge_output(judges[v], c.in, c.ans, output, request);
    if (r.verdict == Verdict::judge_error)
      errors.add(p.output_validators.empty() ? "" : p.output_validators[v].rel, fmt::format("{} on {} with {}", tool_said(r), c.name, who));
    if (r.verdict != Verdict::accepted) break;
  }
  return r;
}

}  // namespace

void report_judge_errors(const JudgeErrors& errors, Faults& f) {
  for (const auto& [validator, e] : errors.by_validator)
    f.tool(validator, fmt::format("judge error: {}{}; those runs judge no submission", e.second,
                                  e.first > 1 ? fmt::format(" ({} runs in all)", e.first) : ""));
}

namespace {

// 2025-09 and the draft: the samples' answers (shown as they are) must pass the output validator,
// each valid_output/ case's .out too, and each invalid_output/ case's .out must fail it.
void check_outputs(const Package& p, const CheckOptions& o, const fs::path& work, Faults& f, std::ostream& out) {
  if (legacy(p.format)) return;
  if (p.interactive && !p.outputs.empty()) {
    f.add("data/" + p.outputs.front().group, "output examples are for problems that are not interactive");
    return;
  }
  if (p.interactive || p.multi_pass) return;
  struct Item {
    const Case* c;
    fs::path output;
    bool accepted;  // what the output validator must say
  };
  std::vector<Item> items;
  for (const Case& c : p.cases)
    if (c.group == "sample" && !fs::exists(c.in.parent_path() / (c.in.stem().string() + ".ans.statement")))
      items.push_back({&c, c.ans, true});
  for (const Case& c : p.outputs) items.push_back({&c, c.out, c.group == "valid_output"});
  if (items.empty() || !output_validators_ready(p, f, false)) return;
  const std::vector<Judge> judges = judges_of(p, work);
  JudgeErrors errors;
  std::vector<Run> runs(items.size());
  parallel(items.size(), o.jobs, [&](std::size_t i, int cpu) {
    runs[i] = output_judged_by_all(p, judges, *items[i].c, read_file(items[i].output), request_of(p, *items[i].c, cpu),
                                   errors, "its " + items[i].output.extension().string() + " file");
  });
  std::size_t as_expected = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Run& r = runs[i];
    if (r.verdict == Verdict::judge_error) continue;
    const bool accepted = r.verdict == Verdict::accepted;
    if (accepted == items[i].accepted) {
      ++as_expected;
    } else {
      f.add(p.rel(items[i].output), fmt::format("{} by the output validator, which must {} it{}", accepted ? "accepted" : "rejected",
                                                items[i].accepted ? "accept" : "reject",
                                                r.detail.empty() ? "" : " (" + r.detail + ")"));
    }
  }
  report_judge_errors(errors, f);
  out << fmt::format("output validator on the samples' answers and the output examples: {} of {} as they must be\n",
                     as_expected, items.size());
}



}  // namespace

void judge_all(Package& p, const CheckOptions& o, const fs::path& work, Faults& f, std::ostream& out,
               const std::set<std::string>& only) {
  std::vector<const Program*> subs;
  // A language's runs that cannot start under the package's memory limit: not judged, one line.
  std::map<std::string, std::pair<long, std::vector<std::string>>> too_small;  // language -> (its floor, submissions)
  for (const Program& s : p.submissions) {
    if (!s.build.ok()) continue;
    if (s.build.min_memory_mib > p.memory_mib) {
      auto& [floor, rels] = too_small[language_name_of(s.build)];
      floor = s.build.min_memory_mib;
      rels.push_back(s.rel);
      continue;
    }
    subs.push_back(&s);
  }
  for (const auto& [language, entry] : too_small) {
    const auto& [floor, rels] = entry;
    f.not_judged("memory limit below the language's",
                 fmt::format("{} {} submission{} not judged ({}): {} needs a memory limit of at least {} MiB; the "
                             "package's limit is {} MiB",
                             rels.size(), language, rels.size() == 1 ? "" : "s", rels.front() + (rels.size() > 1 ? ", ..." : ""),
                             language, floor, p.memory_mib));
  }
  if (subs.empty() || p.cases.empty()) return;
  if (!output_validators_ready(p, f)) return;
  if (p.types.contains("submit-answer")) {
    f.not_judged("format feature not supported",
                 "submit-answer: the submissions are answers to the tests, not programs, and are not judged");
    return;
  }
  const std::vector<Judge> judges = judges_of(p, work);
  p.judged = subs;
  p.results.assign(subs.size(), std::vector<Run>(p.cases.size()));
  JudgeErrors errors;
  const auto run_one = [&](std::size_t k, std::size_t i, int cpu, double limit) {
    const Program& s = *subs[k];
    const Case& c = p.cases[i];
    RunRequest request = request_of(p, c, cpu);
    const RunFolder folder(s.build, c, work);
    request.workdir = folder.dir();
    Run r = judged_by_all(p, judges, s.build.argv, c, request, limit, errors, s.rel);
    // The slowest accepted runs bound the time limit: a run near it is timed again, and the
    // median of five stands, so that one run slowed by the machine's load does not decide.
    if (r.verdict == Verdict::accepted && r.cpu_seconds * p.ac_to_time_limit > 0.5 * limit) {
      Judge judge = judges.front();
      judge.policy = p.policy();
      judge.policy.time_limit = limit;
      Timing t = time_runs(judge, s.build.argv, c.in, c.ans, 4, cpu);
      t.runs.push_back(r.cpu_seconds);
      r.cpu_seconds = median(t.runs);
    }
    p.results[k][i] = std::move(r);
  };
  std::vector<std::pair<std::size_t, std::size_t>> first, rest;
  for (std::size_t k = 0; k < subs.size(); ++k)
    for (std::size_t i = 0; i < p.cases.size(); ++i) {
      if (!p.time_limit && case_bound(p, *subs[k], p.cases[i]).lower) {
        first.push_back({k, i});
      } else if (only.empty() || only.contains(subs[k]->rel)) {
        rest.push_back({k, i});
      }
    }
  const auto round = [&](const std::vector<std::pair<std::size_t, std::size_t>>& pairs, double limit, const std::string& label) {
    Progress bar(label, pairs.size());
    parallel(pairs.size(), o.jobs, [&](std::size_t n, int cpu) {
      run_one(pairs[n].first, pairs[n].second, cpu, limit);
      bar.step();
    });
    bar.finish();
  };
  if (p.time_limit) {
    p.run_limit = *p.time_limit;
    round(rest, p.run_limit, "runs");
  } else {
    // No stated limit: the runs that bound it from below first (under a first-round limit), the
    // limit inferred from them, the rest under it.
    p.run_limit = kFirstRoundLimit;
    round(first, kFirstRoundLimit, "runs bounding the time limit");
    const double inferred = std::min(kFirstRoundLimit, limit_bounds(p).rounded_lower());
    out << fmt::format("time limit inferred from {} runs of the lower-bound submissions: {}; the other {} runs are made "
                       "under it\n",
                       first.size(), seconds_text(inferred), rest.size());
    p.run_limit = inferred;
    round(rest, inferred, "runs under the inferred limit");
  }
  report_judge_errors(errors, f);
}

namespace {

void summary(const Package& p, const Faults& f, bool allow_incomplete, std::ostream& out, int& status) {
  for (const std::string& n : f.notes()) out << "note: " << n << "\n";
  const auto skipped = f.skipped();
  std::size_t not_judged = 0;
  if (!skipped.empty()) {
    out << "not judged" << (allow_incomplete ? " (--allow-incomplete)" : " (the check is incomplete)") << ":\n";
    for (const auto& [kind, lines] : skipped) {
      out << "  " << kind << ":\n";
      for (const std::string& l : lines) out << "    " << l << "\n";
      not_judged += lines.size();
    }
  }
  const std::string name = p.name.empty() ? f.root() : p.name;
  if (f.count() > 0) {
    status = f.tool_count() > 0 ? kExitTool : kExitCheckFailed;
    out << fmt::format("package {}: check FAILED, {} fault{}", name, f.count(), f.count() == 1 ? "" : "s");
    if (f.tool_count() > 0) out << fmt::format(" ({} of a tool of the package)", f.tool_count());
    if (not_judged > 0) out << fmt::format("; {} thing{} not judged", not_judged, not_judged == 1 ? "" : "s");
    out << "\n";
  } else if (not_judged > 0 && !allow_incomplete) {
    status = kExitIncomplete;
    out << fmt::format("package {}: check INCOMPLETE: no fault in what was judged, {} thing{} not judged (above)\n", name,
                       not_judged, not_judged == 1 ? "" : "s");
  } else {
    status = 0;
    out << "package " << name << ": check passed" << (not_judged > 0 ? fmt::format(", {} things not judged", not_judged) : "")
        << "\n";
  }
}

}  // namespace
}  // namespace package

int check_package(const CheckOptions& options, std::ostream& out, std::ostream& err) {
  std::string shown = options.package.string();
  while (shown.size() > 1 && shown.ends_with('/')) shown.pop_back();
  package::Faults faults(shown, err);
  package::Package p;
  const TempDir work("ck-package");
  if (package::read_package(options, work.path(), p, faults)) {
    out << fmt::format("package {}: read as {} ({})\n", p.name, package::format_name(p.format), p.format_why);
    package::read_rules(p, faults);
    package::build_all(p, options, work.path(), faults, out);
    package::validate_all(p, options, work.path(), faults, out);
    package::check_outputs(p, options, work.path(), faults, out);
    package::judge_all(p, options, work.path(), faults, out);
    package::check_rules(p, faults, out);
    package::check_scores(p, faults, out);
    package::check_time_limit(p, faults, out);
    if (options.matrix) package::compare_matrix(p, *options.matrix, options.matrix_problem, faults, out);
  }
  int status = 0;
  package::summary(p, faults, options.allow_incomplete, out, status);
  if (!options.json.empty()) write_file(options.json, package::runs_json(p, faults).dump(1) + "\n");
  return status;
}

}  // namespace jury
