#include "mutation/mutate.h"

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "problem/data.h"
#include "package/export_bundle.h"
#include "judging/compile.h"
#include "base/files.h"
#include "judging/judging.h"
#include "mutation/coverage.h"
#include "mutation/mutant_runs.h"
#include "mutation/mutants.h"
#include "base/parallel.h"
#include "base/progress.h"
#include "process.h"
#include "judging/programs.h"
#include "base/sha256.h"
#include "stress/stress.h"

namespace fs = std::filesystem;

namespace jury {
namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

const std::vector<std::string> kCompile{"g++", "-O2", "-std=gnu++20"};
// Runs are not pinned to CPUs: the verdicts need CPU times, not steady wall-clock ones, and
// jury commands that each pin to the first CPUs of a shared machine crowd onto the same ones.
constexpr int kAnyCpu = -1;

std::string joined(const std::vector<std::string>& words, std::string_view sep = " ") {
  std::string s;
  for (const auto& w : words) s += (s.empty() ? "" : std::string(sep)) + w;
  return s;
}

// A folder removed with everything in it when the run ends.
struct Scratch {
  fs::path dir;
  explicit Scratch(fs::path d) : dir(std::move(d)) { fs::create_directories(dir); }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// Moves a file the compiler wrote into place. Never copied: a file this process opened for
// writing could be inherited by a program started meanwhile by another thread, and an
// executable held open for writing cannot be started.
void put_file(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  fs::rename(from, to, ec);
  if (ec) throw std::runtime_error("cannot move " + from.string() + " to " + to.string() + ": " + ec.message());
}

std::string shown_path(const fs::path& p, const fs::path& root) {
  const fs::path rel = fs::weakly_canonical(p).lexically_relative(fs::weakly_canonical(root));
  return rel.empty() || rel.native().starts_with("..") ? p.string() : rel.string();
}

// ---- compiling ----

// A program prepared for its mutants: the folders its includes are found in, the object files
// of its companion sources, and the precompiled header of the standard headers it includes first.
struct Prepared {
  std::string name;
  fs::path source;
  std::vector<fs::path> dirs;
  std::string text;                 // the program's own source
  fs::path pch;                     // the header to -include (its .gch beside it), or empty
  std::size_t pch_headers = 0;
  std::vector<fs::path> objects;    // the companions, compiled
  std::vector<std::string> companions;  // their names, as shown
  std::string key;                  // what every mutant's binary depends on besides its text
};

struct Built {
  std::optional<fs::path> binary;
  std::string error;
  std::string sha256;  // of the binary
  bool cached = false;
  double seconds = 0;
};

class Builder {
 public:
  Builder(const Places& places, fs::path cache) : places_(places), cache_(std::move(cache)), work_(cache_ / "work" / std::to_string(::getpid())) {
    ck::RunOptions o;
    o.timeout = std::chrono::seconds(60);
    const ck::RunResult r = ck::run({"g++", "--version"}, "", o);
    if (!r.status.success()) throw MutateUsage("g++ cannot be started: " + r.status.describe());
    version_ = r.out.substr(0, r.out.find('\n'));
    // The scratch folders of runs that ended without cleaning up (a killed run).
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cache_ / "work", ec)) {
      const std::string name = e.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      const long pid = std::stol(name);
      if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
    }
  }

  Prepared prepare(const std::string& name, const fs::path& source, int cpu) {
    Prepared p;
    p.name = name;
    p.source = source;
    p.dirs = {source.parent_path(), places_.source / "common"};
    p.text = read_file(source);
    std::vector<fs::path> companions;
    const std::string whole = amalgamate_alone(source, p.text, p.dirs, places_.source, &companions);
    p.key = version_ + "\n" + joined(kCompile) + "\n";
    for (const fs::path& c : companions) {
      const std::string text = amalgamate_alone(c, read_file(c), p.dirs, places_.source);
      const std::string key = sha256_hex(p.key + "-c\n" + c.filename().string() + "\n" + text);
      const fs::path obj = cache_ / "obj" / (key + ".o");
      if (!fs::exists(obj)) {
        const auto r = compile(c.stem().string(), text, {"-c"}, obj, cpu);
        if (!r.empty()) throw MutateUsage(shown_path(c, places_.source) + " does not compile with " + joined(kCompile) + " -c: " + r);
      }
      p.objects.push_back(obj);
      p.companions.push_back(shown_path(c, places_.source));
      p.key += "object " + key + "\n";
    }
    // The standard headers included before any other directive (whole #if groups of nothing
    // but includes among them): a precompiled header of them, -included, makes each mutant's
    // own #include of them a no-op. No macro of the program is defined yet where they stand.
    std::string header, group;
    std::set<std::string> seen;
    std::size_t headers = 0, in_group = 0;
    int depth = 0;
    std::size_t at = 0;
    while (at < whole.size()) {
      const std::size_t nl = whole.find('\n', at);
      std::string_view line(whole.data() + at, (nl == std::string::npos ? whole.size() : nl) - at);
      at = nl == std::string::npos ? whole.size() : nl + 1;
      const std::size_t b = line.find_first_not_of(" \t");
      if (b == std::string_view::npos || line[b] != '#') continue;
      std::string_view d = line.substr(b + 1);
      d.remove_prefix(std::min(d.size(), d.find_first_not_of(" \t")));
      const std::string text = "#" + std::string(d) + "\n";
      if (d.starts_with("if")) {
        ++depth;
        group += text;
      } else if (d.starts_with("el") && depth > 0) {
        group += text;
      } else if (d.starts_with("endif") && depth > 0) {
        group += text;
        if (--depth == 0) {
          header += group;
          headers += in_group;
          group.clear();
          in_group = 0;
        }
      } else if (d.starts_with("include") && d.find('<') != std::string_view::npos) {
        if (depth > 0) {
          group += text;
          ++in_group;
        } else if (seen.insert(text).second) {
          header += text;
          ++headers;
        }
      } else if (!d.starts_with("pragma once")) {
        break;  // any other directive may change what the headers mean
      }
    }
    if (!header.empty()) {
      const std::string key = sha256_hex(p.key + "pch\n" + header);
      const fs::path dir = cache_ / "pch" / key;
      if (!fs::exists(dir / "pch.h.gch")) {
        const fs::path tmp = cache_ / "pch" / (key + ".tmp" + std::to_string(::getpid()));
        std::error_code ec;
        fs::create_directories(tmp);
        write_file(tmp / "pch.h", header);
        ck::RunOptions o;
        o.timeout = std::chrono::seconds(300);
        o.cpu = cpu;
        std::vector<std::string> argv = kCompile;
        argv.insert(argv.end(), {"-x", "c++-header", (tmp / "pch.h").string(), "-o", (tmp / "pch.h.gch").string()});
        const ck::RunResult r = ck::run(argv, "", o);
        if (r.status.success()) fs::rename(tmp, dir, ec);
        fs::remove_all(tmp, ec);
      }
      if (fs::exists(dir / "pch.h.gch")) {
        p.pch = dir / "pch.h";
        p.pch_headers = headers;
        p.key += "pch " + key + "\n";
      }
    }
    return p;
  }

  // One binary: from the cache, or compiled from the program's text with a mutant's change.
  Built build(const Prepared& p, const std::string& text, int cpu) {
    const auto start = Clock::now();
    Built b;
    const std::string whole = amalgamate_alone(p.source, text, p.dirs, places_.source);
    const std::string key = sha256_hex(p.key + "main " + p.name + "\n" + whole);
    const fs::path bin = cache_ / "bin" / key;
    const fs::path failed = cache_ / "bin" / (key + ".error");
    if (fs::exists(bin)) {
      b.binary = bin;
      b.cached = true;
    } else if (fs::exists(failed)) {
      b.error = read_file(failed);
      b.cached = true;
    } else {
      std::vector<std::string> extra;
      if (!p.pch.empty()) extra = {"-include", p.pch.string()};
      b.error = compile(p.name, whole, extra, bin, cpu, p.objects);
      if (b.error.empty()) {
        b.binary = bin;
      } else {
        write_file(failed, b.error);
      }
    }
    if (b.binary) b.sha256 = sha256_hex(read_file(*b.binary));
    b.seconds = since(start);
    return b;
  }

  const fs::path& work() const { return work_.dir; }

 private:
  // Compiles `text` as `<stem>.cpp` (always the same name, so that equal texts give equal
  // binaries) into `out`; the compiler's first error, or empty.
  std::string compile(const std::string& stem, const std::string& text, const std::vector<std::string>& extra,
                      const fs::path& out, int cpu, const std::vector<fs::path>& objects = {}) {
    const fs::path dir = work_.dir / std::to_string(next_++);
    fs::create_directories(dir);
    const fs::path src = dir / (stem + ".cpp");
    write_file(src, text);
    std::vector<std::string> argv = kCompile;
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(src.string());
    for (const fs::path& o : objects) argv.push_back(o.string());
    argv.insert(argv.end(), {"-o", (dir / "out").string()});
    ck::RunOptions o;
    o.timeout = std::chrono::seconds(300);
    o.cpu = cpu;
    const ck::RunResult r = ck::run(argv, "", o);
    std::string error;
    if (r.timed_out) {
      error = "the compiler ran for more than 300 s";
    } else if (!r.status.success()) {
      error = first_error(r.err);
      // The scratch folder means nothing to a reader: the file as the package ships it.
      for (std::size_t at; (at = error.find(src.string())) != std::string::npos;)
        error.replace(at, src.string().size(), stem + ".cpp (as shipped)");
      if (error.empty()) error = "g++ ended with " + r.status.describe();
    } else {
      put_file(dir / "out", out);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return error;
  }

  const Places& places_;
  fs::path cache_;
  Scratch work_;
  std::string version_;
  std::atomic<std::size_t> next_{0};
};

// ---- running ----

// One program on one test under the problem's limits: the one place where the mutants and the
// programs as given are run, through the judging core.
Run judge_case(const Judge& judge, const std::vector<std::string>& argv, const DataFile& t, int cpu) {
  RunRequest request;
  request.cpu = cpu;
  return judge_run(judge, argv, t.in, t.ans, request);
}

std::string verdict_of(Verdict v) { return std::string(verdict_name(v)); }

// The question count in an interactor's message ("x = 2 found after 13 queries"), or 0.
long query_count(std::string_view message) {
  const std::size_t at = message.find(" quer");
  if (at == std::string_view::npos) return 0;
  std::size_t b = at;
  while (b > 0 && message[b - 1] >= '0' && message[b - 1] <= '9') --b;
  long q = 0;
  for (std::size_t i = b; i < at; ++i) q = q * 10 + (message[i] - '0');
  return q;
}

// Emulated runs of the program as given get this many times the time limit (the coverage
// build's get coverage.h's kCoverageSlack): they are judged for their answers and their counts,
// not their speed.
constexpr double kEmulatedSlack = 10;

// A judge for runs under the emulator: the time limit times `slack`, and four times the address
// space (the emulator's own thread takes a stack of the stack limit, and it keeps a buffer of
// translated code), the stack as the definition states it.
Judge emulated_judge(const Judge& judge, double slack) {
  Judge j = judge;
  j.policy.time_limit = judge.policy.time_limit * slack;
  j.policy.stack_mib = judge.policy.stack_mib > 0 ? judge.policy.stack_mib : judge.policy.memory_mib;
  j.policy.memory_mib = judge.policy.memory_mib * 4;
  return j;
}

// One processor a program's mutants run on: this one, or an emulated one (the emulator's
// command before the program's), each test with its judge (the emulated one's time limits
// follow the program's times there) and the tests in that processor's cheapest-first order.
struct Side {
  std::string label;                // "this processor", "without avx2 (qemu-x86_64 -cpu SandyBridge)"
  std::vector<std::string> prefix;  // the emulator's command; empty on this processor
  std::vector<Judge> judges;        // per test
  std::vector<std::size_t> order;
  LineCoverage coverage;
  std::string unseen;  // this processor, of a program that dispatches: the path it never takes, and why it is not emulated
};

// Why no test reaches a line: on one processor, or on the two a program that dispatches runs on.
std::string unreached_reason(const std::vector<Side>& sides, int line) {
  if (sides.size() == 1 && sides[0].unseen.empty()) return fmt::format("no test runs line {}", line);
  if (sides.size() == 1) return fmt::format("{}; no test runs line {} here", sides[0].unseen, line);
  std::vector<std::string> on;
  for (const Side& s : sides) on.push_back(s.label);
  return fmt::format("no test runs line {}, on either processor ({})", line, joined(on, ", "));
}

// A program's source: the one its definition names, else beside its definition, else in the
// repository's folder of the problem,
// else in the folder of the problem the build's manifest (bin/programs.tsv) files it under
// (a definition of test data that borrows the programs of a problem).
fs::path source_of(const Definition& def, const Places& places, const std::string& name) {
  if (const Expectation* e = def.expectation(name); e && !e->source.empty()) return e->source;
  const fs::path beside = def.dir / (name + ".cpp");
  if (fs::exists(beside)) return beside;
  const fs::path repo = places.source / def.id / (name + ".cpp");
  if (fs::exists(repo)) return repo;
  std::istringstream manifest(fs::exists(places.bin / "programs.tsv") ? read_file(places.bin / "programs.tsv") : "");
  for (std::string line; std::getline(manifest, line);) {
    const auto tab = line.find('\t');
    const auto tab2 = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    if (tab2 == std::string::npos || line.substr(tab + 1, tab2 - tab - 1) != name) continue;
    const fs::path filed = places.source / line.substr(0, tab) / (name + ".cpp");
    if (fs::exists(filed)) return filed;
  }
  throw MutateUsage(def.file.string() + ": no source " + beside.string() + " for " + name);
}

bool accepted_everywhere(const Definition& def, const Expectation& e) { return e.accepted_on(def.group_names()); }

// The operators change C and C++ tokens: a program given in another language is not mutated.
bool mutable_source(const Expectation& e) { return e.source.empty() || is_cpp_source(e.source); }

std::vector<std::string> chosen_programs(const Definition& def, const MutateOptions& o) {
  std::vector<std::string> out;
  if (o.programs.empty()) {
    for (const auto& [name, e] : def.programs)
      if (accepted_everywhere(def, e) && mutable_source(e)) out.push_back(name);
    if (out.empty()) throw MutateUsage(def.id + " has no program declared accepted on every group");
    return out;
  }
  for (const auto& p : o.programs) {
    const Expectation* e = def.expectation(p);
    if (!e) throw MutateUsage("'" + p + "' is not a program of " + def.id);
    if (!accepted_everywhere(def, *e))
      throw MutateUsage("'" + p + "' is not declared accepted on every group of " + def.id +
                        ": its mistakes are not what the tests must catch");
    if (!mutable_source(*e)) throw MutateUsage("'" + p + "' is not a C++ source: mutation testing changes C++ programs");
    out.push_back(p);
  }
  return out;
}

// A file name for a mutant: "57-12-lt_to_le".
std::string mutant_file(const MutantResult& m) {
  return std::to_string(m.line) + "-" + std::to_string(m.column) + "-" + m.op;
}

// The run with what an earlier run found for the same sources (programs not run now, and
// mutants of the programs run now that this run left out, by --operator): what the problem's
// mutate.json holds.
MutationRun merged_with_earlier(const MutationRun& now, const Definition& def, const Places& places);

}  // namespace

fs::path mutation_json_path(const Places& places, const Definition& def) { return places.out / def.id / "mutate.json"; }

std::string list_mutants(const Definition& def, const Places& places, const MutateOptions& o) {
  check_operators(o.operators);
  std::string out;
  for (const auto& program : chosen_programs(def, o)) {
    const fs::path src = source_of(def, places, program);
    out += mutant_list(program, shown_path(src, places.source), src.filename().string(), read_file(src), o.operators);
  }
  return out;
}

MutationRun run_mutation(const Definition& def, const Places& places, const MutateOptions& o) {
  const auto start = Clock::now();
  check_operators(o.operators);
  const auto programs = chosen_programs(def, o);
  const int jobs = std::max(1, o.jobs);

  MutationRun run;
  run.problem = def.id;
  run.compile_command = joined(kCompile);
  run.stress_seconds = o.stress_seconds;
  run.keep_group = def.groups.empty() ? "GROUP" : def.groups.front().name;
  run.min_score = def.mutation.min_score;
  std::error_code same;
  run.keep_problem = fs::equivalent(def.dir, places.source / def.id, same) ? "--problem " + def.id
                                                                             : "--definition " + def.file.string();

  // The tests, as `jury data` makes them.
  const ProblemData data = build_data(def, places, jobs, false);
  for (const auto& f : data.pin_faults) std::cerr << "jury mutate: warning: " << def.id << " " << f << "\n";
  run.tests = data.tests.size();
  if (data.tests.empty()) throw MutateUsage(def.id + " has no tests");

  Builder builder(places, places.out / "mutants");
  std::vector<Prepared> prepared;
  std::vector<Built> given;
  for (const auto& p : programs) prepared.push_back(builder.prepare(p, source_of(def, places, p), -1));
  given.resize(prepared.size());
  parallel(prepared.size(), jobs, [&](std::size_t i, int) {
    given[i] = builder.build(prepared[i], prepared[i].text, kAnyCpu);
  });
  for (std::size_t i = 0; i < prepared.size(); ++i)
    if (!given[i].binary)
      throw MutateUsage(prepared[i].name + " does not compile with " + run.compile_command + " as given: " +
                        given[i].error);
  if (!prepared.empty()) {
    if (!prepared[0].pch.empty())
      run.speedups.push_back(fmt::format("a precompiled header of the {} standard headers included first",
                                         prepared[0].pch_headers));
    for (const auto& c : prepared[0].companions) run.speedups.push_back(c + " compiled once, linked as an object");
  }

  // The problem's judge: its limits (the time limit a fixed one of the definition, unless
  // --time-limit gives another) and its answer check.
  Judge judge = judge_of(def, places);
  if (o.time_limit > 0) {
    judge.policy.time_limit = o.time_limit;
    run.time_limit_from = "--time-limit";
  } else {
    run.time_limit_from = "the definition";
  }
  judge.scratch = builder.work();
  run.time_limit = judge.policy.time_limit;

  // The programs as given on every test: they must pass, and their times order the tests.
  std::vector<std::vector<double>> cpu_of(prepared.size(), std::vector<double>(data.tests.size(), 0));
  std::vector<std::vector<long>> queries_of(prepared.size(), std::vector<long>(data.tests.size(), 0));
  {
    FirstFault fault;
    Progress ticker(def.id + " programs as given", prepared.size() * data.tests.size());
    parallel(prepared.size() * data.tests.size(), jobs, [&](std::size_t k, int) {
      const std::size_t p = k / data.tests.size(), t = k % data.tests.size();
      const Run c = judge_case(judge, {given[p].binary->string()}, data.tests[t], kAnyCpu);
      cpu_of[p][t] = c.cpu_seconds;
      queries_of[p][t] = query_count(c.message);
      ticker.step();
      if (c.verdict != Verdict::accepted)
        fault.report(prepared[p].name + " as compiled by " + run.compile_command + " is not accepted on " +
                     data.tests[t].name + " (" + verdict_of(c.verdict) + ": " + c.detail + ")");
    });
    ticker.finish();
    if (fault.get()) throw MutateUsage(*fault.get());
  }

  // Cheap tests first.
  std::vector<fs::path> inputs;
  for (const DataFile& t : data.tests) inputs.push_back(t.in);
  const auto cheap_first = [&](const std::vector<double>& cpu) { return cheapest_first(cpu, inputs); };

  // The processors each program's mutants run on: this one, and for a program that dispatches
  // on the processor (mutation.dispatch) an emulated one without the feature, where each test's
  // time limit is the definition's or twice (ac_to_time_limit) the program's time there,
  // whichever is more.
  // A mutant's run on this processor is stopped at the time limit itself, not at the judge's
  // cut beyond it: past the limit it is too slow either way (the verdict is the same), and a
  // mutant that loops costs the limit, not the cut.
  Judge at_limit = judge;
  at_limit.policy.time_limit_to_tle = 1.0;
  run.cut = at_limit.policy.wall_cut();
  std::vector<std::vector<Side>> sides(prepared.size());
  for (std::size_t p = 0; p < prepared.size(); ++p) {
    Side native;
    native.judges.assign(data.tests.size(), at_limit);
    native.order = cheap_first(cpu_of[p]);
    const auto d = def.mutation.dispatch.find(prepared[p].name);
    if (d == def.mutation.dispatch.end()) {
      native.label = "this processor";
      sides[p].push_back(std::move(native));
      continue;
    }
    const Dispatch& x = d->second;
    const std::string emulated_label = fmt::format("without {} ({})", x.feature, joined(x.emulate));
    if (!processor_has(x.feature)) {
      native.label = fmt::format("without {} (this processor)", x.feature);
      native.unseen = fmt::format("{}: not run on a processor without {}, as this one is", x.with, x.feature);
      run.warnings.push_back(fmt::format("{}: this processor has no {}, so {} is not run (its lines count as not "
                                         "covered) and {} is not emulated: it is the path this processor takes",
                                         prepared[p].name, x.feature, x.with, x.without));
      sides[p].push_back(std::move(native));
      continue;
    }
    native.label = fmt::format("with {} (this processor)", x.feature);
    if (const auto why = x.emulate.empty() ? std::optional<std::string>("no emulator declared")
                                           : cannot_start(x.emulate.front())) {
      native.unseen = fmt::format("{}: not run on a processor with {} ({}, to emulate one without it)", x.without,
                                  x.feature, *why);
      run.warnings.push_back(fmt::format("{}: {} is not run: {} (Debian: qemu-user); its lines count as not covered",
                                         prepared[p].name, x.without, *why));
      sides[p].push_back(std::move(native));
      continue;
    }
    Side emulated;
    emulated.label = emulated_label;
    emulated.prefix = x.emulate;
    const Judge slow = emulated_judge(judge, kEmulatedSlack);
    std::vector<double> cpu(data.tests.size(), 0);
    FirstFault fault;
    Progress ticker(fmt::format("{} as given, {}", prepared[p].name, emulated.label), data.tests.size());
    parallel(data.tests.size(), jobs, [&](std::size_t t, int) {
      std::vector<std::string> argv = x.emulate;
      argv.push_back(given[p].binary->string());
      const Run c = judge_case(slow, argv, data.tests[t], kAnyCpu);
      cpu[t] = c.cpu_seconds;
      ticker.step();
      if (c.verdict != Verdict::accepted)
        fault.report(fmt::format("{} as compiled by {} is not accepted on {} {} ({}: {})", prepared[p].name,
                                 run.compile_command, data.tests[t].name, emulated.label, verdict_of(c.verdict), c.detail));
    });
    ticker.finish();
    if (fault.get()) throw MutateUsage(*fault.get());
    for (std::size_t t = 0; t < data.tests.size(); ++t) {
      emulated.judges.push_back(
          emulated_judge(judge, std::max(1.0, def.time.ac_to_time_limit * cpu[t] / judge.policy.time_limit)));
    }
    emulated.order = cheap_first(cpu);
    sides[p].push_back(std::move(native));
    sides[p].push_back(std::move(emulated));
  }

  // Coverage: each program built once with gcov's counters and run on every test on each of
  // its processors. A run that does not pass (or ends without its counts) leaves that
  // processor's coverage unknown, and then no line of it counts as unreached.
  for (std::size_t p = 0; p < prepared.size(); ++p) {
    CoverageBuild cov;
    const fs::path dir = builder.work() / ("coverage-" + prepared[p].name);
    if (const auto e = build_coverage(prepared[p].source, prepared[p].dirs, prepared[p].objects, dir, cov)) {
      run.warnings.push_back(fmt::format("{}: no coverage (its coverage build does not compile: {}); every mutant is run",
                                         prepared[p].name, *e));
      continue;
    }
    for (Side& side : sides[p]) {
      reset_coverage(cov);
      const Judge slow = side.prefix.empty() ? [&] {
        Judge j = judge;
        j.policy.time_limit *= kCoverageSlack;
        return j;
      }() : emulated_judge(judge, kCoverageSlack);
      FirstFault fault;
      Progress ticker(fmt::format("{} coverage, {}", prepared[p].name, side.label), data.tests.size());
      parallel(data.tests.size(), jobs, [&](std::size_t t, int) {
        std::vector<std::string> argv = side.prefix;
        argv.push_back(cov.binary.string());
        const Run c = judge_case(slow, argv, data.tests[t], kAnyCpu);
        ticker.step();
        if (c.verdict != Verdict::accepted)
          fault.report(fmt::format("not accepted on {} ({}: {})", data.tests[t].name, verdict_of(c.verdict), c.detail));
      });
      ticker.finish();
      if (fault.get()) {
        run.warnings.push_back(fmt::format("{}: no coverage on {}: its coverage build is {}; every mutant is run there",
                                           prepared[p].name, side.label, *fault.get()));
        continue;
      }
      side.coverage = read_coverage(cov);
      if (!side.coverage.gathered)
        run.warnings.push_back(fmt::format("{}: no coverage on {}: {}; every mutant is run there", prepared[p].name,
                                           side.label, side.coverage.why));
    }
  }

  // The mutants.
  StressSettings settings;
  settings.seed = o.seed;
  settings.time_limit = judge.policy.time_limit;  // stress judges as the tests do
  settings.primes = o.primes;
  const auto memo = std::make_shared<StressMemo>();
  const fs::path kept_dir = places.out / def.id / "mutate";
  const bool interactive = def.type == "interactive";

  // The question counts of the programs as given, per test (interactive).
  std::vector<std::vector<long>> given_queries(prepared.size());
  if (interactive)
    for (std::size_t p = 0; p < prepared.size(); ++p) given_queries[p] = queries_of[p];

  // On each processor whose coverage does not leave the mutant's line unreached: the tests in
  // that processor's order until one fails; then, for a mutant that passed them all, its
  // question counts against the program's (interactive), then stress on each such processor.
  const auto judge_binary = [&](const MutantJob& job, const fs::path& binary, MutantResult& r) {
    const int cpu = kAnyCpu;
    const Prepared& prog = prepared[job.program];
    const auto& mine_sides = sides[job.program];
    const bool labelled = mine_sides.size() > 1 || def.mutation.dispatch.contains(prog.name);
    r.status = MutantStatus::survived;
    long most = 0, given_most = 0;
    std::string differs;  // the first test whose question count differs
    for (const Side& side : mine_sides) {
      if (side.coverage.unreached(job.mutant.line)) continue;
      std::vector<std::string> argv = side.prefix;
      argv.push_back(binary.string());
      for (std::size_t t : side.order) {
        const Run c = judge_case(side.judges[t], argv, data.tests[t], cpu);
        if (c.verdict == Verdict::accepted) {
          if (interactive) {
            const long q = query_count(c.message), g = given_queries[job.program][t];
            most = std::max(most, q);
            given_most = std::max(given_most, g);
            if (q != g && differs.empty())
              differs = fmt::format("{} questions on {} where the program asks {}", q, data.tests[t].name, g);
          }
          continue;
        }
        if (c.verdict == Verdict::judge_error)
          throw std::runtime_error(r.name + " on " + data.tests[t].name + ": a judge error: " + c.detail);
        r.status = MutantStatus::killed;
        r.test = data.tests[t].name;
        r.verdict = verdict_of(c.verdict);
        r.detail = c.detail;
        if (labelled) r.processor = side.label;
        return;
      }
    }
    // Weakened, unless stress tells it apart: its question counts differ from the program's.
    const auto weakened = [&](long q, long g, const std::string& where) {
      r.status = MutantStatus::weakened;
      r.queries = q;
      r.program_queries = g;
      r.detail = fmt::format("every verdict is the program's, but it asks up to {} questions where the program asks "
                             "up to {} ({})",
                             q, g, where);
    };
    const auto tests_weakened = [&] {
      if (!differs.empty()) weakened(most, given_most, differs);
    };
    StressSettings mine = settings;
    mine.cpu = cpu;
    const StressEngine engine(def, places, mine, memo);
    if (!engine.can_stress()) {
      r.detail = def.id + "/problem.yaml has no stress: calls to tell it apart with";
      return tests_weakened();
    }
    if (o.stress_seconds <= 0) {
      r.detail = "not stressed (--stress-seconds 0)";
      return tests_weakened();
    }
    std::vector<std::string> tried_all;
    // The budget is the mutant's: the processors that run its line share it.
    const auto running_sides = std::count_if(mine_sides.begin(), mine_sides.end(), [&](const Side& side) {
      return !side.coverage.unreached(job.mutant.line);
    });
    for (const Side& side : mine_sides) {
      if (side.coverage.unreached(job.mutant.line)) continue;
      const auto subject_of = [&](const fs::path& bin) {
        Subject s{prog.name, side.prefix};
        s.argv.push_back(bin.string());
        if (!side.prefix.empty()) s.policy = emulated_judge(judge, kEmulatedSlack).policy;  // as its tests
        return s;
      };
      TellApartRequest request;
      request.seconds = o.stress_seconds / static_cast<double>(std::max<std::ptrdiff_t>(1, running_sides));
      request.counts = interactive;
      // The program as given on the same inputs: the counts a mutant's are held against.
      if (interactive) request.baseline = subject_of(*given[job.program].binary);
      const Apart apart = engine.tell_apart(subject_of(binary), request);
      if (const auto& d = apart.difference) {
        r.detail = d->why;
        r.found_by = d->how;
        if (labelled) {
          r.processor = side.label;
          r.found_by += " " + side.label;
        }
        const fs::path kept = kept_dir / prog.name / (mutant_file(r) + ".in");
        write_file(kept, d->input);
        r.counterexample = kept.string();
        return;
      }
      tried_all.push_back(labelled ? apart.tried + " " + side.label : apart.tried);
      if (const InputCounts* c = apart.first_count_difference(); c && differs.empty()) {
        long long q = 0, g = 0;
        for (const InputCounts& x : apart.counts) {
          q = std::max(q, x.program);
          g = std::max(g, x.baseline >= 0 ? x.baseline : x.reference);
        }
        std::string input = c->input;
        while (!input.empty() && (input.back() == '\n' || input.back() == ' ')) input.pop_back();
        differs = fmt::format("{} questions on the stress input '{}' where the program asks {}, in {}", c->program,
                              input, c->baseline >= 0 ? c->baseline : c->reference, apart.tried);
        most = std::max<long>(most, static_cast<long>(q));
        given_most = std::max<long>(given_most, static_cast<long>(g));
      }
    }
    if (!differs.empty()) return tests_weakened();
    r.status = MutantStatus::likely_equivalent;
    r.detail = "passes every test, and " + joined(tried_all, "; ") + " find no difference from the reference";
  };
  std::vector<MutationSubject> subjects;
  for (std::size_t p = 0; p < prepared.size(); ++p)
    subjects.push_back({prepared[p].name, prepared[p].source.filename().string(), prepared[p].text, given[p].sha256});
  MutantHooks hooks;
  // A line no test executes, on any processor the program runs on.
  hooks.not_covered = [&](const MutantJob& job) -> std::optional<std::string> {
    const auto& mine_sides = sides[job.program];
    const int line = job.mutant.line;
    if (!std::all_of(mine_sides.begin(), mine_sides.end(), [&](const Side& s) { return s.coverage.unreached(line); }))
      return std::nullopt;
    return unreached_reason(mine_sides, line);
  };
  hooks.build = [&](const MutantJob& job, const std::string& text) {
    const Built b = builder.build(prepared[job.program], text, kAnyCpu);
    return MutantBinary{b.binary, {}, b.error, b.sha256, b.cached, b.seconds};
  };
  hooks.judge = [&](const MutantJob& job, const MutantBinary& b, MutantResult& r) { judge_binary(job, *b.binary, r); };
  MutantRunCounts counts;
  auto results = run_mutants(subjects, o.operators, jobs, def.id + " mutants", hooks, counts);
  run.compiled = counts.compiled;
  run.cached = counts.cached;
  run.compile_seconds = counts.compile_seconds;

  for (std::size_t p = 0; p < prepared.size(); ++p) {
    ProgramMutation pm;
    pm.program = prepared[p].name;
    pm.source = shown_path(prepared[p].source, places.source);
    pm.sha256 = sha256_hex(prepared[p].text);
    pm.compile_seconds = given[p].cached ? 0 : given[p].seconds;
    for (const Side& side : sides[p]) {
      pm.processors.push_back(side.label);
      pm.coverage.push_back(coverage_summary(side.coverage, sides[p].size() > 1 ? side.label : ""));
    }
    pm.mutants = std::move(results[p]);
    run.programs.push_back(std::move(pm));
  }

  run.seconds = since(start);
  write_file(mutation_json_path(places, def), mutation_json(merged_with_earlier(run, def, places)).dump(1) + "\n");
  return run;
}

namespace {

MutationRun merged_with_earlier(const MutationRun& now, const Definition& def, const Places& places) {
  MutationRun run = now;
  const fs::path json_path = mutation_json_path(places, def);
  if (!fs::exists(json_path)) return run;
  MutationRun earlier;
  try {
    earlier = mutation_from_json(nlohmann::json::parse(read_file(json_path)));
  } catch (const std::exception&) {
    return run;  // an unreadable earlier file is replaced
  }
  const auto rank_of_op = [](const std::string& op) {
    const auto ops = mutation_operators();
    for (std::size_t i = 0; i < ops.size(); ++i)
      if (ops[i].name == op) return i;
    return ops.size();
  };
  for (const ProgramMutation& pm : earlier.programs) {
    const Expectation* e = def.expectation(pm.program);
    if (!e || !accepted_everywhere(def, *e)) continue;
    try {
      if (sha256_hex(read_file(source_of(def, places, pm.program))) != pm.sha256) continue;
    } catch (const std::exception&) {
      continue;
    }
    auto it = std::find_if(run.programs.begin(), run.programs.end(),
                           [&](const ProgramMutation& x) { return x.program == pm.program; });
    if (it == run.programs.end()) {
      ProgramMutation kept = pm;
      kept.earlier = true;
      run.programs.push_back(std::move(kept));
      continue;
    }
    std::set<std::string> ran;
    for (const auto& m : it->mutants) ran.insert(m.name);
    for (const auto& m : pm.mutants)
      if (!ran.contains(m.name)) it->mutants.push_back(m);
    std::stable_sort(it->mutants.begin(), it->mutants.end(), [&](const MutantResult& a, const MutantResult& b) {
      return std::tuple(a.line, a.column, rank_of_op(a.op)) < std::tuple(b.line, b.column, rank_of_op(b.op));
    });
  }
  std::stable_sort(run.programs.begin(), run.programs.end(), [&](const auto& a, const auto& b) {
    const auto rank = [&](const std::string& n) {
      for (std::size_t i = 0; i < def.programs.size(); ++i)
        if (def.programs[i].first == n) return i;
      return def.programs.size();
    };
    return rank(a.program) < rank(b.program);
  });
  return run;
}

}  // namespace

}  // namespace jury
