// The package check: its steps in order (package.h has one per step), and the three it runs
// itself: compiling every program, validating every test, judging every submission.
#include "package/package_check.h"

#include <algorithm>
#include <ostream>

#include <fmt/format.h>

#include "base/files.h"
#include "package/package.h"
#include "base/parallel.h"
#include "process.h"
#include "base/progress.h"

namespace jury {
namespace fs = std::filesystem;

namespace package {

void Faults::add(const std::string& rel, const std::string& what) {
  std::lock_guard lock(mutex_);
  faults_.push_back((rel.empty() ? root_ : root_ + "/" + rel) + ": " + what);
  err_ << faults_.back() << '\n';
}

void Faults::add_outside(const std::string& file, const std::string& what) {
  std::lock_guard lock(mutex_);
  faults_.push_back(file + ": " + what);
  err_ << faults_.back() << '\n';
}

std::size_t Faults::count() const {
  std::lock_guard lock(mutex_);
  return faults_.size();
}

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

// ---- 2. compiling ----
void compile(Program& p, const CheckOptions& o, const fs::path& work, Faults& f) {
  std::vector<fs::path> files;
  if (fs::is_directory(p.entry)) {
    for (const auto& e : fs::directory_iterator(p.entry))
      if (e.is_regular_file()) files.push_back(e.path());
  } else {
    files.push_back(p.entry);
  }
  p.compiled = compile_sources(files, o.cache.empty() ? work / "bin" : o.cache, work);
  if (!p.compiled.ok) f.add(p.rel, "does not compile with " + std::string(kCompileCommand) + ": " + p.compiled.error);
}

void compile_all(Package& p, const CheckOptions& o, const fs::path& work, Faults& f, std::ostream& out) {
  std::vector<Program*> all;
  for (Program& v : p.validators) all.push_back(&v);
  if (p.output_validator) all.push_back(&*p.output_validator);
  for (Program& s : p.submissions) all.push_back(&s);
  Progress bar("compiled", all.size());
  parallel(all.size(), o.jobs, [&](std::size_t i, int) {
    compile(*all[i], o, work, f);
    bar.step();
  });
  bar.finish();
  const auto cached = std::count_if(all.begin(), all.end(), [&](const Program* x) { return x->compiled.cached && !o.cache.empty(); });
  const auto ok = std::count_if(all.begin(), all.end(), [](const Program* x) { return x->compiled.ok; });
  out << fmt::format("compiled with {}: {} of {} programs ({} from the cache)\n", kCompileCommand, ok, all.size(), cached);
}

// ---- 3. input validation ----
std::vector<std::string> args_for(const Package& p, const Program& v, const Case& c) {
  for (const std::string& g : {c.group, std::string()}) {
    const auto it = p.validator_args.find(g);
    if (it == p.validator_args.end()) continue;
    if (const auto a = it->second.find(v.name); a != it->second.end()) return a->second;
    if (const auto a = it->second.find(""); a != it->second.end()) return a->second;
  }
  return {};
}

void validate_all(const Package& p, const CheckOptions& o, Faults& f, std::ostream& out) {
  std::vector<const Program*> vs;
  for (const Program& v : p.validators)
    if (v.compiled.ok) vs.push_back(&v);
  if (vs.empty()) return;
  std::vector<const Case*> all;
  for (const Case& c : p.cases) all.push_back(&c);
  for (const Case& c : p.invalid) all.push_back(&c);
  std::vector<int> codes(all.size() * vs.size(), -1);
  std::vector<std::string> lines(codes.size());
  Progress bar("validated", codes.size());
  parallel(codes.size(), o.jobs, [&](std::size_t i, int cpu) {
    const Program& v = *vs[i % vs.size()];
    const Case& c = *all[i / vs.size()];
    std::vector<std::string> argv{v.compiled.binary.string()};
    for (const std::string& a : args_for(p, v, c)) argv.push_back(a);
    ck::RunOptions ro;
    ro.timeout = std::chrono::milliseconds(static_cast<long>(p.validation_time * 1000));
    ro.memory_limit_bytes = p.validation_memory_mib << 20;
    ro.cpu = cpu;
    const ck::RunResult r = ck::run(argv, read_file(c.in), ro);
    codes[i] = r.status.exited ? r.status.code : -1;
    lines[i] = r.timed_out ? fmt::format("did not end within {}", seconds_text(p.validation_time)) : r.status.describe();
    if (const std::string l = last_line(r.err); !l.empty()) lines[i] += ": " + l;
    bar.step();
  });
  bar.finish();
  std::map<const Program*, int> odd;  // validators with exit codes other than 42 and 43
  std::size_t valid = 0, rejected = 0;
  for (std::size_t k = 0; k < all.size(); ++k) {
    const Case& c = *all[k];
    const bool invalid = c.group == "invalid_input";
    bool all_42 = true;
    for (std::size_t j = 0; j < vs.size(); ++j) {
      const std::size_t i = k * vs.size() + j;
      if (codes[i] != 42 && codes[i] != 43) {
        if (odd[vs[j]]++ == 0) f.add(vs[j]->rel, lines[i] + " on " + p.rel(c.in) + " (a validator exits with 42 or 43)");
        all_42 = false;
        continue;
      }
      if (codes[i] != 42) all_42 = false;
      if (!invalid && codes[i] != 42) f.add(p.rel(c.in), "rejected by " + vs[j]->rel + " (" + lines[i] + ")");
    }
    if (invalid && all_42) f.add(p.rel(c.in), "an invalid input that every input validator accepts (exit 42)");
    (invalid ? rejected : valid) += invalid ? !all_42 : all_42;
  }
  for (const auto& [v, n] : odd)
    if (n > 1) f.add(v->rel, fmt::format("exits with a code other than 42 or 43 on {} test files in all", n));
  out << fmt::format("validated: {} of {} tests valid (42), {} of {} invalid inputs rejected\n", valid, p.cases.size(),
                     rejected, p.invalid.size());
}

// ---- 4. judging ----
void judge_all(Package& p, const CheckOptions& o, const fs::path& work) {
  std::vector<const Program*> subs;
  for (const Program& s : p.submissions)
    if (s.compiled.ok) subs.push_back(&s);
  if (subs.empty() || p.cases.empty()) return;
  if (p.interactive && (!p.output_validator || !p.output_validator->compiled.ok)) return;
  p.run_limit = p.time_limit ? *p.time_limit : 10.0;
  Judge judge;
  judge.policy = p.policy();
  judge.interactive = p.interactive;
  if (p.output_validator && p.output_validator->compiled.ok)
    judge.output_validator = {p.output_validator->compiled.binary.string()};
  judge.scratch = work / "feedback";
  p.results.assign(subs.size(), std::vector<Run>(p.cases.size()));
  p.judged = subs;
  Progress bar("runs", subs.size() * p.cases.size());
  parallel(subs.size() * p.cases.size(), o.jobs, [&](std::size_t i, int cpu) {
    const Program& s = *subs[i / p.cases.size()];
    const Case& c = p.cases[i % p.cases.size()];
    const std::vector<std::string> argv{s.compiled.binary.string()};
    RunRequest request;
    request.cpu = cpu;
    Run r = judge_run(judge, argv, c.in, c.ans, request);
    // The slowest accepted runs bound the time limit: a run near it is timed again, and the
    // median of five stands, so that one run slowed by the machine's load does not decide.
    if (r.verdict == Verdict::accepted && r.cpu_seconds * p.ac_to_time_limit > 0.5 * p.run_limit) {
      Timing t = time_runs(judge, argv, c.in, c.ans, 4, cpu);
      t.runs.push_back(r.cpu_seconds);
      r.cpu_seconds = median(t.runs);
    }
    p.results[i / p.cases.size()][i % p.cases.size()] = std::move(r);
    bar.step();
  });
  bar.finish();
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
    package::read_rules(p, faults);
    package::compile_all(p, options, work.path(), faults, out);
    package::validate_all(p, options, faults, out);
    package::judge_all(p, options, work.path());
    package::check_rules(p, faults, out);
    package::check_time_limit(p, faults, out);
    if (options.matrix) package::compare_matrix(p, *options.matrix, options.matrix_problem, faults, out);
  }
  if (faults.count() == 0) {
    out << "package " << p.name << ": check passed\n";
    return 0;
  }
  out << "package " << (p.name.empty() ? shown : p.name) << ": check FAILED, " << faults.count()
      << (faults.count() == 1 ? " fault" : " faults") << "\n";
  return 1;
}

}  // namespace jury
