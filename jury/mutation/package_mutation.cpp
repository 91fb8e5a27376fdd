// Mutation testing of a package's accepted C and C++ submissions; see package_mutation.h.
#include "mutation/package_mutation.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ostream>
#include <set>
#include <sstream>

#include "base/command.h"
#include "base/files.h"
#include "base/parallel.h"
#include "base/progress.h"
#include "base/sha256.h"
#include "judging/compile.h"
#include "judging/languages.h"
#include "mutation/coverage.h"
#include "mutation/mutant_runs.h"
#include "package/package.h"
#include "package/package_judge.h"

namespace fs = std::filesystem;

namespace jury {
namespace {

using package::Case;
using package::Faults;
using package::Package;
using package::Program;

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Shared by the run's no_stress field and the detail of a surviving mutant, so both give the same
// reason.
constexpr const char* kNoStress = "a package has no generator";

// Whether every case's rules require the submission to be accepted there.
bool accepted_everywhere(const Package& p, const Program& s) {
  // all_of over an empty range is true, so without this line a package with no cases would count
  // every submission as accepted.
  if (p.cases.empty()) return false;
  return std::all_of(p.cases.begin(), p.cases.end(), [&](const Case& c) {
    // One rule that permits nothing but accepted settles a case, whatever the other rules permit.
    // A single case without such a rule makes the whole answer false.
    const auto rules = package::rules_for(p, s, c);
    return std::any_of(rules.begin(), rules.end(), [](const package::Rule* r) { return r->permitted && r->permitted->only_accepted(); });
  });
}

// The language of a submission's one file (declared, else by its extension), or nullptr.
const Language* language_of(const Program& s) {
  // A declared language is final: if its code is not in the table the result is not retried by
  // extension, and not_mutable reports it.
  if (!s.language.empty()) return language_by_code(s.language);
  return language_by_extension(s.entry.extension().string());
}

// Why a submission is not mutated, or nothing: the operators change one C or C++ source.
std::optional<std::string> not_mutable(const Program& s) {
  // Tested before the language, because a folder with C or C++ as its declared language would
  // otherwise pass the checks below.
  if (fs::is_directory(s.entry)) return "a folder of files: mutation testing changes a submission of one source file";
  const Language* l = language_of(s);
  if (!l) return "no language of the table: the operators change C and C++ sources";
  // A submission that gets past this line has a language, which is why run_package_mutation
  // dereferences language_of for chosen programs without a test.
  if (l->code != "c" && l->code != "cpp") return l->name + ": the operators change C and C++ sources";
  return std::nullopt;
}

// The package read, its rules too; a package that cannot be read stops the run (exit 3).
struct Read {
  // The package is read with this folder, and builds, runs and mutants go below it, so the Read
  // object has to outlive every use of p.
  TempDir work{"ck-mutate-package"};
  CheckOptions check;
  Package p;
  Faults faults;
  Read(const PackageMutateOptions& o, std::ostream& out, std::ostream& err) : faults(shown(o.package), err) {
    check.package = o.package;
    check.jobs = std::max(1, o.jobs);
    check.cache = o.cache;
    if (!package::read_package(check, work.path(), p, faults))
      throw PackageMutationStopped(kExitDefinition, fmt::format("package {} cannot be read (above)", shown(o.package)));
    out << fmt::format("package {}: read as {} ({})\n", p.name, package::format_name(p.format), p.format_why);
    package::read_rules(p, faults);
    // The later steps rely on at least one case. A package without one is a request that cannot be
    // served, not an unreadable package, hence the other exception.
    if (p.cases.empty()) throw MutateUsage("package " + p.name + " has no test cases");
  }
  // The path as the messages show it, without trailing slashes: "pkg//" becomes "pkg", while "/"
  // alone stays because one character is always kept.
  static std::string shown(const fs::path& package) {
    std::string s = package.string();
    while (s.size() > 1 && s.ends_with('/')) s.pop_back();
    return s;
  }
};

// The submissions to mutate, and a line for each accepted one that is not.
struct Chosen {
  // Pointers into p.submissions, later compared by address with the programs built and judged.
  // That vector must not grow, shrink or be copied while they are in use.
  std::vector<Program*> programs;
  std::vector<std::string> not_mutated;
};

// Without names, unsuitable submissions are passed over, and the accepted ones among them leave a
// line. With names, the first unsuitable one throws, since the user asked for it.
Chosen choose(Package& p, const PackageMutateOptions& o) {
  Chosen c;
  if (o.programs.empty()) {
    for (Program& s : p.submissions) {
      if (!accepted_everywhere(p, s)) continue;
      if (const auto why = not_mutable(s)) {
        c.not_mutated.push_back(fmt::format("{}: not mutated: {}", s.rel, *why));
      } else {
        c.programs.push_back(&s);
      }
    }
    if (c.programs.empty()) {
      std::string why = "package " + p.name + " has no accepted C or C++ submission of one source file to mutate";
      // Quotes only the first reason; ", ..." after it tells that there are more.
      if (!c.not_mutated.empty()) why += " (" + c.not_mutated.front() + (c.not_mutated.size() > 1 ? ", ..." : "") + ")";
      throw MutateUsage(why);
    }
    return c;
  }
  for (const std::string& name : o.programs) {
    // All matches are collected so that an ambiguous name is refused instead of taking the first.
    // With accepted/mean.c and accepted/mean.py, "mean.c" matches one file name and the full
    // relative path is unique too.
    std::vector<Program*> found;
    for (Program& s : p.submissions)
      if (s.rel == name || s.name == name || s.entry.filename() == name) found.push_back(&s);
    if (found.empty()) throw MutateUsage("'" + name + "' is not a submission of package " + p.name);
    if (found.size() > 1)
      throw MutateUsage(fmt::format("'{}' names {} submissions of package {} ({}, {}): name it by its path", name,
                                    found.size(), p.name, found[0]->rel, found[1]->rel));
    Program& s = *found.front();
    if (!accepted_everywhere(p, s))
      throw MutateUsage(s.rel + " is not required to be accepted on every test case: its mistakes are not what the "
                                "tests must catch");
    if (const auto why = not_mutable(s)) throw MutateUsage(s.rel + " is not mutated: " + *why);
    // The same submission may be named twice, say by file name and by path; it is mutated once.
    if (std::find(c.programs.begin(), c.programs.end(), &s) == c.programs.end()) c.programs.push_back(&s);
  }
  return c;
}

}  // namespace

std::string list_package_mutants(const PackageMutateOptions& o, std::ostream& err) {
  check_operators(o.operators);
  // Swallows the "read as" line, so the caller gets nothing but the list; faults still go to err.
  std::ostringstream ignored;
  Read read(o, ignored, err);
  const Chosen chosen = choose(read.p, o);
  std::string out;
  for (const std::string& line : chosen.not_mutated) out += line + "\n";
  for (const Program* s : chosen.programs)
    out += mutant_list(s->name, s->rel, s->entry.filename().string(), read_file(s->entry), o.operators);
  return out;
}

PackageMutation run_package_mutation(const PackageMutateOptions& o, std::ostream& out, std::ostream& err) {
  const auto start = Clock::now();
  // Comes before the package is read, so a misspelt operator costs no build or run.
  check_operators(o.operators);
  Read read(o, out, err);
  Package& p = read.p;
  Faults& f = read.faults;
  const fs::path work = read.work.path();
  const Chosen chosen = choose(p, o);
  std::set<std::string> chosen_rels;
  for (const Program* s : chosen.programs) chosen_rels.insert(s->rel);

  // Built as the check builds them: the output validators, and the submissions judged (without
  // a stated limit, every one whose runs bound it from below: the limit is inferred from them).
  const auto bounds_limit = [&](const Program& s) {
    // One case with a lower bound is enough, since that run alone can influence the inferred
    // limit.
    return std::any_of(p.cases.begin(), p.cases.end(), [&](const Case& c) { return package::case_bound(p, s, c).lower; });
  };
  package::build_all(p, read.check, work, f, out, [&](const Program& x) {
    // Submissions and validators are both of type Program, so the address tells which list x
    // belongs to. A program in neither list is not built.
    const bool submission = std::any_of(p.submissions.begin(), p.submissions.end(), [&](const Program& s) { return &s == &x; });
    if (!submission) {
      return std::any_of(p.output_validators.begin(), p.output_validators.end(), [&](const Program& v) { return &v == &x; });
    }
    // With a stated limit only the chosen submissions are built. Without one, the others that
    // bound the limit are needed too, even those in languages that are not mutated.
    return chosen_rels.contains(x.rel) || (!p.time_limit && bounds_limit(x));
  });
  // Asked before the submissions' own builds, so a broken validator is reported as a failed tool
  // and not as a bad request.
  if (f.tool_count() > 0)
    throw PackageMutationStopped(kExitTool, "an output validator of package " + p.name + " does not build (above)");
  for (const Program* s : chosen.programs)
    if (!s->build.ok())
      throw MutateUsage(fmt::format("{} is not built as given: {}", s->rel, s->build.message));
  if (!package::output_validators_ready(p, f, false)) {
    std::string why;
    for (const auto& [kind, lines] : f.skipped())
      for (const std::string& l : lines) why += (why.empty() ? "" : "; ") + l;
    throw PackageMutationStopped(kExitIncomplete, "no submission judged: the package's output validator cannot run" +
                                                      (why.empty() ? std::string() : " (" + why + ")"));
  }

  // The submissions as given on every case, as the check judges them.
  package::judge_all(p, read.check, work, f, out, chosen_rels);
  // Must precede any use of the results: a verdict from a validator that failed says nothing about
  // the submission.
  if (f.tool_count() > 0)
    throw PackageMutationStopped(kExitTool, "an output validator of package " + p.name + " failed (above)");
  // Valid only after judge_all, because an inferred limit is derived from the runs it made.
  const double limit = package::effective_limit(p);

  MutationRun run;
  run.problem = p.name;
  run.time_limit = limit;
  run.time_limit_from = p.time_limit ? "the package's " + p.time_limit_from
                                     : "inferred from the lower-bound submissions' runs, as check-package infers it";
  run.cut = p.policy().wall_cut();
  run.stress_seconds = 0;
  run.no_stress = kNoStress;
  run.tests = p.cases.size();
  run.min_score = o.min_score;
  for (const std::string& line : chosen.not_mutated) run.warnings.push_back(line);
  run.warnings.push_back("the test data is not validated here (jury check-package validates it)");
  PackageMutation result;
  // With a stated limit, skipped submissions do not change the judging. With an inferred one, a
  // missing run might have moved the limit, so each is a warning and the result is marked
  // incomplete.
  if (!p.time_limit)
    for (const auto& [kind, lines] : f.skipped())
      for (const std::string& l : lines) {
        run.warnings.push_back(fmt::format("the inferred time limit leaves out what was not judged ({}): {}", kind, l));
        result.incomplete = true;
      }

  // Each chosen submission must be accepted on every case as given.
  std::vector<std::size_t> index;  // into p.judged
  for (const Program* s : chosen.programs) {
    const auto it = std::find(p.judged.begin(), p.judged.end(), s);
    if (it == p.judged.end())
      throw MutateUsage(s->rel + " was not judged as given (the reason is above)");
    const std::size_t k = static_cast<std::size_t>(it - p.judged.begin());
    for (std::size_t i = 0; i < p.cases.size(); ++i) {
      const Run& r = p.results[k][i];
      // The code is worked out from the run and the limit together, so it is compared here, once
      // the limit is known. If 02.ans is altered so that the submission's answer no longer fits,
      // this gives WA and the request ends.
      if (package::code(r, limit) != "AC")
        throw MutateUsage(fmt::format("{} as built is not accepted on {} ({}: {})", s->rel, p.cases[i].name,
                                      package::code(r, limit), r.detail));
    }
    index.push_back(k);
  }

  const std::vector<Judge> judges = package::judges_of(p, work);
  std::vector<fs::path> inputs;
  for (const Case& c : p.cases) inputs.push_back(c.in);
  package::JudgeErrors errors;  // a judge error stops the run below: the tool fails
  // Shared by the coverage runs and the mutants. A judge error throws instead of returning,
  // because a validator that fails must not pass for a killed mutant.
  const auto judged = [&](const Built& b, const Case& c, double under, const std::string& who) {
    RunRequest request = package::request_of(p, c, -1);
    const package::RunFolder folder(b, c, work);
    request.workdir = folder.dir();
    Run r = package::judged_by_all(p, judges, b.argv, c, request, under, errors, who);
    if (r.verdict == Verdict::judge_error)
      throw std::runtime_error(fmt::format("{}: judge error on {} with {}: {}",
                                           r.failed_tool.empty() ? "the output validator" : r.failed_tool, c.name, who,
                                           package::tool_said(r)));
    return r;
  };

  // Per submission: the cases cheapest first, its coverage.
  std::set<std::string> languages;
  std::vector<MutationSubject> subjects;
  std::vector<std::vector<std::size_t>> orders;
  // Sized in advance, so a program whose coverage fails keeps its default entry and the indexes
  // still match job.program.
  std::vector<LineCoverage> coverage(chosen.programs.size());
  std::vector<std::string> coverage_why(chosen.programs.size());
  for (std::size_t n = 0; n < chosen.programs.size(); ++n) {
    const Program& s = *chosen.programs[n];
    const Language& lang = *language_of(s);
    languages.insert(compile_command_text(lang));
    std::vector<double> cpu;
    for (const Run& r : p.results[index[n]]) cpu.push_back(r.cpu_seconds);
    // This and the push to subjects come before the coverage build, whose failures continue the
    // loop. Moved below it, they would be skipped and later programs would get the wrong order and
    // text.
    orders.push_back(cheapest_first(cpu, inputs));
    // The last field hashes the built binary, not the source. The build hook hashes each mutant's
    // binary in the same way, which makes the two comparable.
    subjects.push_back({s.name, s.entry.filename().string(), read_file(s.entry), sha256_hex(read_file(s.build.argv.front()))});

    // The source as it was built (constants replaced, include/ beside it) with gcov's counters.
    CoverageBuild cov;
    CoverageCompiler compiler;
    if (lang.code == "c") compiler = {{"gcc", "-std=gnu17"}, {"-lm"}};
    const fs::path built_source = s.build.workdir / s.entry.filename();
    if (const auto e = build_coverage(built_source, {s.build.workdir}, {}, work / ("coverage-" + std::to_string(n)), cov, compiler)) {
      run.warnings.push_back(fmt::format("{}: no coverage (its coverage build does not compile: {}); every mutant is run", s.rel, *e));
      continue;
    }
    // Keeps the submission's build folder and changes only the command, so the coverage build runs
    // in the same surroundings.
    Built cov_built = s.build;
    cov_built.argv = {cov.binary.string()};
    FirstFault fault;
    Progress bar(s.name + " coverage", p.cases.size());
    parallel(p.cases.size(), std::max(1, o.jobs), [&](std::size_t i, int) {
      // The limit is stretched by kCoverageSlack, since counting lines slows the program down.
      const Run r = judged(cov_built, p.cases[i], p.run_limit * kCoverageSlack, s.rel + " (its coverage build)");
      bar.step();
      // A run that failed or was cut short may lack counts for lines the real submission executes.
      // Using them would wrongly mark mutants as not covered, so one such case drops the coverage
      // of the whole program.
      if (r.verdict != Verdict::accepted)
        fault.report(fmt::format("not accepted on {} ({}: {})", p.cases[i].name, verdict_name(r.verdict), r.detail));
    });
    bar.finish();
    if (fault.get()) {
      run.warnings.push_back(fmt::format("{}: no coverage: its coverage build is {}; every mutant is run", s.rel, *fault.get()));
      continue;
    }
    // Read after parallel has returned, when the counts of every case have been gathered.
    coverage[n] = read_coverage(cov);
    if (!coverage[n].gathered)
      run.warnings.push_back(fmt::format("{}: no coverage: {}; every mutant is run", s.rel, coverage[n].why));
  }
  for (const std::string& c : languages) run.compile_command += (run.compile_command.empty() ? "" : "; ") + c;

  // The mutants: built as the submission is, judged as the check judges it.
  const package::BuildPlace place = package::build_place(p, read.check, work);
  // Atomic because mutants may be built by several jobs at once, and two of them must never share
  // a folder.
  std::atomic<unsigned long> next{0};
  MutantHooks hooks;
  hooks.not_covered = [&](const MutantJob& job) -> std::optional<std::string> {
    // The mutant's line is counted in the submission's own text and the coverage's in the prepared
    // source, so preparing it must keep line numbers.
    if (!coverage[job.program].unreached(job.mutant.line)) return std::nullopt;
    return fmt::format("no test runs line {}", job.mutant.line);
  };
  hooks.build = [&](const MutantJob& job, const std::string& text) {
    const auto t0 = Clock::now();
    // A copy: it keeps the declared language and other settings for the build, while the chosen
    // submission and its own build stay untouched.
    Program mutant = *chosen.programs[job.program];
    // Its own folder holding the one file under the submission's name: the build's key is then
    // the content alone, and equal texts give equal binaries.
    const fs::path dir = work / "mutants" / std::to_string(next++);
    mutant.entry = dir / mutant.entry.filename();
    write_file(mutant.entry, text);
    package::build_program(mutant, package::ProgramKind::submission, place);
    std::error_code ec;
    // The source is not needed after the build. A failed removal is ignored, as the folder lies in
    // the temporary work folder.
    fs::remove_all(dir, ec);
    MutantBinary b;
    b.cached = mutant.build.cached;
    if (mutant.build.ok()) {
      b.binary = mutant.build.argv.front();
      b.workdir = mutant.build.workdir;
      b.sha256 = sha256_hex(read_file(*b.binary));
    } else {
      // The binary stays unset here, and the judge hook dereferences it, so that hook may be
      // called only for a mutant that was built.
      b.error = mutant.build.message;
    }
    b.seconds = since(t0);
    return b;
  };
  hooks.judge = [&](const MutantJob& job, const MutantBinary& b, MutantResult& r) {
    Built built;
    built.status = Built::Status::ok;
    built.argv = {b.binary->string()};
    built.workdir = b.workdir;
    // With the order 2, 0, 1 and a mutant that passes case 2 and fails case 0, the result names
    // case 0, and case 1 is not run.
    for (std::size_t i : orders[job.program]) {
      const Run c = judged(built, p.cases[i], p.run_limit, "the mutant " + r.name);
      if (c.verdict == Verdict::accepted) continue;
      r.status = MutantStatus::killed;
      r.test = p.cases[i].name;
      r.verdict = std::string(verdict_name(c.verdict));
      r.detail = c.detail;
      return;
    }
    r.status = MutantStatus::survived;
    r.detail = fmt::format("passes every test; not stressed: {}", kNoStress);
  };
  MutantRunCounts counts;
  auto results = run_mutants(subjects, o.operators, o.jobs, p.name + " mutants", hooks, counts);
  run.compiled = counts.compiled;
  run.cached = counts.cached;
  run.compile_seconds = counts.compile_seconds;

  for (std::size_t n = 0; n < chosen.programs.size(); ++n) {
    const Program& s = *chosen.programs[n];
    ProgramMutation pm;
    pm.program = s.name;
    pm.source = s.rel;
    // The hash of the source text, unlike the one in subjects, which is of the binary.
    pm.sha256 = sha256_hex(subjects[n].text);
    pm.processors = {"this processor"};
    pm.coverage = {coverage_summary(coverage[n])};
    // results has one entry per subject in the same order, and each is moved out once.
    pm.mutants = std::move(results[n]);
    run.programs.push_back(std::move(pm));
  }
  // Faults do not stop the run by themselves; they are counted at the end so that those found
  // while building and judging are included.
  if (const std::size_t n = f.count(); n > 0)
    run.warnings.push_back(fmt::format("the package has {} fault{} (above; jury check-package judges it whole)", n,
                                       n == 1 ? "" : "s"));
  run.seconds = since(start);
  result.run = std::move(run);
  return result;
}

}  // namespace jury
