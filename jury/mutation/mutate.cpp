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
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>

#include "problem/data.h"
#include "package/export_bundle.h"
#include "base/files.h"
#include "judging/judging.h"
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

// The first line of the compiler's complaint that says what is wrong.
std::string first_error(const std::string& err) {
  std::string first;
  std::size_t at = 0;
  while (at < err.size()) {
    const std::size_t nl = err.find('\n', at);
    const std::string line = err.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? err.size() : nl + 1;
    if (first.empty() && !line.empty()) first = line;
    if (line.find("error") != std::string::npos) return line.substr(0, 300);
  }
  return first.substr(0, 300);
}

// The line of `text` around byte `at`, without its leading blanks.
std::string line_at(std::string_view text, std::size_t at) {
  const std::size_t b = text.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = b == std::string_view::npos || at == 0 ? 0 : b + 1;
  std::size_t to = text.find('\n', at);
  if (to == std::string_view::npos) to = text.size();
  std::string_view line = text.substr(from, to - from);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return std::string(line);
}

std::string one_line(std::string s, std::size_t width = 80) {
  for (char& c : s)
    if (c == '\n' || c == '\t') c = ' ';
  if (s.size() > width) s = s.substr(0, width - 3) + "...";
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

// The mutants' progress, as progress.h draws a phase's (a bar on a terminal; otherwise a line
// at the start, one whenever both a tenth of the work and ten seconds have passed, and the
// last with the phase's time), with how the mutants ended so far.
class Ticker {
 public:
  Ticker(std::string label, std::size_t total) : label_(std::move(label)), total_(total), tty_(::isatty(2) == 1) {
    if (!tty_ && total_ > 0) std::cerr << fmt::format("{}: 0/{}\n", label_, total_) << std::flush;
  }
  ~Ticker() { finish(); }
  void step(const Tally& t) {
    std::lock_guard lock(m_);
    ++done_;
    counts_ = fmt::format("{} killed, {} survived, {} likely equivalent, {} not compiled", t.killed, t.survived,
                          t.equivalent, t.not_compiled);
    if (tty_) {
      constexpr std::size_t width = 30;
      const std::size_t fill = total_ == 0 ? width : done_ * width / total_;
      std::string bar(fill, '=');
      if (fill < width) bar += '>';
      bar.resize(width, ' ');
      std::cerr << "\r[" << bar << "] " << done_ << "/" << total_ << " " << label_ << ": " << counts_ << "\x1b[K"
                << std::flush;
      return;
    }
    if (done_ >= total_) return;  // the final line says it
    const double now = since(start_);
    if ((done_ - last_done_) * 10 < total_ || now - last_ < 10) return;
    last_done_ = done_;
    last_ = now;
    std::cerr << fmt::format("{}: {}/{} ({} %), {:.0f} s: {}\n", label_, done_, total_, done_ * 100 / total_, now,
                             counts_)
              << std::flush;
  }
  void finish() {
    std::lock_guard lock(m_);
    if (finished_ || total_ == 0) return;
    finished_ = true;
    if (tty_) {
      std::cerr << "\r\x1b[K" << std::flush;
      return;
    }
    std::cerr << fmt::format("{}: {}/{} done in {:.1f} s: {}\n", label_, done_, total_, since(start_), counts_)
              << std::flush;
  }

 private:
  std::string label_, counts_;
  std::size_t total_, done_ = 0, last_done_ = 0;
  bool tty_, finished_ = false;
  double last_ = 0;
  Clock::time_point start_ = Clock::now();
  std::mutex m_;
};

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

std::vector<std::string> chosen_programs(const Definition& def, const MutateOptions& o) {
  std::vector<std::string> out;
  if (o.programs.empty()) {
    for (const auto& [name, e] : def.programs)
      if (accepted_everywhere(def, e)) out.push_back(name);
    if (out.empty()) throw MutateUsage(def.id + " has no program declared accepted on every group");
    return out;
  }
  for (const auto& p : o.programs) {
    const Expectation* e = def.expectation(p);
    if (!e) throw MutateUsage("'" + p + "' is not a program of " + def.id);
    if (!accepted_everywhere(def, *e))
      throw MutateUsage("'" + p + "' is not declared accepted on every group of " + def.id +
                        ": its mistakes are not what the tests must catch");
    out.push_back(p);
  }
  return out;
}

std::vector<Mutant> chosen_mutants(std::string_view text, const MutateOptions& o) {
  std::vector<Mutant> all = make_mutants(text);
  if (o.operators.empty()) return all;
  std::vector<Mutant> out;
  for (Mutant& m : all)
    if (std::find(o.operators.begin(), o.operators.end(), m.op) != o.operators.end()) out.push_back(std::move(m));
  return out;
}

void check_operators(const MutateOptions& o) {
  for (const auto& name : o.operators) {
    const auto ops = mutation_operators();
    if (std::none_of(ops.begin(), ops.end(), [&](const MutationOperator& m) { return m.name == name; }))
      throw MutateUsage("no operator '" + name + "' (jury mutate --list names them)");
  }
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

std::string status_name(MutantStatus s) {
  switch (s) {
    case MutantStatus::killed: return "killed";
    case MutantStatus::survived: return "survived";
    case MutantStatus::likely_equivalent: return "likely_equivalent";
    case MutantStatus::not_compiled: return "not_compiled";
  }
  return "?";
}

void Tally::add(MutantStatus s) {
  ++mutants;
  switch (s) {
    case MutantStatus::killed: ++killed; break;
    case MutantStatus::survived: ++survived; break;
    case MutantStatus::likely_equivalent: ++equivalent; break;
    case MutantStatus::not_compiled: ++not_compiled; break;
  }
}

std::optional<double> Tally::score() const {
  if (scored() == 0) return std::nullopt;
  return static_cast<double>(killed) / static_cast<double>(scored());
}

fs::path mutation_json_path(const Places& places, const Definition& def) { return places.out / def.id / "mutate.json"; }

std::string list_mutants(const Definition& def, const Places& places, const MutateOptions& o) {
  check_operators(o);
  std::string out;
  for (const auto& program : chosen_programs(def, o)) {
    const fs::path src = source_of(def, places, program);
    const std::string text = read_file(src);
    const auto mutants = chosen_mutants(text, o);
    out += fmt::format("{}: {} mutants of {}\n", program, mutants.size(), shown_path(src, places.source));
    for (const Mutant& m : mutants)
      out += fmt::format("  {}  `{}` -> `{}`\n", mutant_name(src.filename().string(), m),
                         one_line(std::string(text.substr(m.begin, m.end - m.begin)), 60), one_line(m.replacement, 60));
  }
  return out;
}

MutationRun run_mutation(const Definition& def, const Places& places, const MutateOptions& o) {
  const auto start = Clock::now();
  check_operators(o);
  const auto programs = chosen_programs(def, o);
  const int jobs = std::max(1, o.jobs);

  MutationRun run;
  run.problem = def.id;
  run.compile_command = joined(kCompile);
  run.stress_seconds = o.stress_seconds;
  run.keep_group = def.groups.empty() ? "GROUP" : def.groups.front().name;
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
  run.cut = judge.policy.wall_cut();

  // The programs as given on every test: they must pass, and their times order the tests.
  std::vector<std::vector<double>> cpu_of(prepared.size(), std::vector<double>(data.tests.size(), 0));
  {
    std::mutex m;
    std::optional<std::string> fault;
    Progress ticker(def.id + " programs as given", prepared.size() * data.tests.size());
    parallel(prepared.size() * data.tests.size(), jobs, [&](std::size_t k, int) {
      const std::size_t p = k / data.tests.size(), t = k % data.tests.size();
      const Run c = judge_case(judge, {given[p].binary->string()}, data.tests[t], kAnyCpu);
      cpu_of[p][t] = c.cpu_seconds;
      ticker.step();
      if (c.verdict != Verdict::accepted) {
        std::lock_guard lock(m);
        if (!fault)
          fault = prepared[p].name + " as compiled by " + run.compile_command + " is not accepted on " +
                  data.tests[t].name + " (" + verdict_of(c.verdict) + ": " + c.detail + ")";
      }
    });
    ticker.finish();
    if (fault) throw MutateUsage(*fault);
  }

  // Cheap tests first.
  std::vector<std::vector<std::size_t>> order(prepared.size());
  for (std::size_t p = 0; p < prepared.size(); ++p) {
    auto& ord = order[p];
    for (std::size_t t = 0; t < data.tests.size(); ++t) ord.push_back(t);
    std::vector<std::uintmax_t> size(data.tests.size());
    for (std::size_t t = 0; t < data.tests.size(); ++t) size[t] = fs::file_size(data.tests[t].in);
    std::stable_sort(ord.begin(), ord.end(), [&](std::size_t a, std::size_t b) {
      if (cpu_of[p][a] != cpu_of[p][b]) return cpu_of[p][a] < cpu_of[p][b];
      return size[a] < size[b];
    });
  }

  // The mutants.
  struct Job {
    std::size_t program;
    Mutant mutant;
  };
  std::vector<Job> jobs_list;
  for (std::size_t p = 0; p < prepared.size(); ++p)
    for (Mutant& m : chosen_mutants(prepared[p].text, o)) jobs_list.push_back({p, std::move(m)});
  std::vector<MutantResult> results(jobs_list.size());

  StressSettings settings;
  settings.seed = o.seed;
  settings.time_limit = judge.policy.time_limit;  // stress judges as the tests do
  settings.primes = o.primes;
  const auto memo = std::make_shared<StressMemo>();
  Tally running;
  std::mutex tally_mutex;
  Ticker ticker(def.id + " mutants", jobs_list.size());
  std::atomic<std::size_t> compiled{0}, cached{0};
  std::atomic<long> compile_ms{0};
  const fs::path kept_dir = places.out / def.id / "mutate";

  // The tests in order until one fails, then stress for a mutant that passed them all.
  const auto judge_binary = [&](const Job& job, const fs::path& binary, MutantResult& r) {
    const int cpu = kAnyCpu;
    const Prepared& prog = prepared[job.program];
    const std::vector<std::string> argv{binary.string()};
    r.status = MutantStatus::survived;
    for (std::size_t t : order[job.program]) {
      const Run c = judge_case(judge, argv, data.tests[t], cpu);
      if (c.verdict == Verdict::accepted) continue;
      if (c.verdict == Verdict::judge_error)
        throw std::runtime_error(r.name + " on " + data.tests[t].name + ": a judge error: " + c.detail);
      r.status = MutantStatus::killed;
      r.test = data.tests[t].name;
      r.verdict = verdict_of(c.verdict);
      r.detail = c.detail;
      break;
    }
    if (r.status != MutantStatus::survived) return;
    StressSettings mine = settings;
    mine.cpu = cpu;
    const StressEngine engine(def, places, mine, memo);
    if (!engine.can_stress()) {
      r.detail = def.id + "/problem.yaml has no stress: calls to tell it apart with";
    } else if (o.stress_seconds <= 0) {
      r.detail = "not stressed (--stress-seconds 0)";
    } else if (std::string tried; const auto d = engine.tell_apart({prog.name, argv}, o.stress_seconds, &tried)) {
      r.detail = d->why;
      r.found_by = d->how;
      const fs::path kept = kept_dir / prog.name / (mutant_file(r) + ".in");
      write_file(kept, d->input);
      r.counterexample = kept.string();
    } else {
      r.status = MutantStatus::likely_equivalent;
      r.detail = "passes every test, and " + tried + " find no difference from the reference";
    }
  };
  std::mutex binaries_mutex;
  std::map<std::string, std::shared_future<MutantResult>> by_binary;  // a binary's SHA-256 -> its verdict

  parallel(jobs_list.size(), jobs, [&](std::size_t i, int) {
    const int cpu = kAnyCpu;
    const auto t0 = Clock::now();
    const Job& job = jobs_list[i];
    const Prepared& prog = prepared[job.program];
    const Mutant& m = job.mutant;
    MutantResult& r = results[i];
    const std::string file = prog.source.filename().string();
    r.name = mutant_name(file, m);
    r.program = prog.name;
    r.file = file;
    r.op = std::string(m.op);
    r.line = m.line;
    r.column = m.column;
    r.original = prog.text.substr(m.begin, m.end - m.begin);
    r.replacement = m.replacement;
    const std::string text = apply_mutant(prog.text, m);
    r.before = line_at(prog.text, m.begin);
    r.after = line_at(text, m.begin);

    const Built b = builder.build(prog, text, cpu);
    r.cached = b.cached;
    if (b.cached) {
      ++cached;
    } else {
      ++compiled;
      compile_ms += static_cast<long>(b.seconds * 1000);
    }
    if (!b.binary) {
      r.status = MutantStatus::not_compiled;
      r.detail = b.error;
    } else if (b.sha256 == given[job.program].sha256) {
      r.status = MutantStatus::likely_equivalent;
      r.detail = "it compiles to the binary of the program as given";
      r.same_binary = true;
    } else {
      // A binary made before by another mutant (i <= n and i < n + 1 compile alike) has its
      // verdict already, or soon.
      std::promise<MutantResult> mine;
      std::shared_future<MutantResult> first;
      {
        std::lock_guard lock(binaries_mutex);
        const auto [it, fresh] = by_binary.emplace(b.sha256, mine.get_future().share());
        if (!fresh) first = it->second;
      }
      if (first.valid()) {
        const MutantResult& same = first.get();
        r.status = same.status;
        r.test = same.test;
        r.verdict = same.verdict;
        r.detail = same.detail + " (the same binary as " + same.name + ")";
        r.counterexample = same.counterexample;
        r.found_by = same.found_by;
      } else {
        try {
          judge_binary(job, *b.binary, r);
          mine.set_value(r);
        } catch (...) {
          mine.set_exception(std::current_exception());
          throw;
        }
      }
    }
    r.seconds = since(t0);
    Tally now;
    {
      std::lock_guard lock(tally_mutex);
      running.add(r.status);
      now = running;
    }
    ticker.step(now);
  });
  ticker.finish();
  run.compiled = compiled;
  run.cached = cached;
  run.compile_seconds = static_cast<double>(compile_ms) / 1000;

  for (std::size_t p = 0; p < prepared.size(); ++p) {
    ProgramMutation pm;
    pm.program = prepared[p].name;
    pm.source = shown_path(prepared[p].source, places.source);
    pm.sha256 = sha256_hex(prepared[p].text);
    pm.compile_seconds = given[p].cached ? 0 : given[p].seconds;
    for (std::size_t i = 0; i < jobs_list.size(); ++i)
      if (jobs_list[i].program == p) pm.mutants.push_back(std::move(results[i]));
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

Tally tally(const MutationRun& run) {
  Tally t;
  for (const auto& p : run.programs)
    for (const auto& m : p.mutants) t.add(m.status);
  return t;
}

namespace {

std::string percent(const Tally& t) {
  const auto s = t.score();
  return s ? fmt::format("{:.1f}%", *s * 100) : std::string("-");
}

nlohmann::ordered_json tally_json(const Tally& t) {
  nlohmann::ordered_json j;
  j["mutants"] = t.mutants;
  j["killed"] = t.killed;
  j["survived"] = t.survived;
  j["likely_equivalent"] = t.equivalent;
  j["not_compiled"] = t.not_compiled;
  j["scored"] = t.scored();
  const auto s = t.score();
  j["score"] = s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
  return j;
}

// Tallies by a key, in the order the keys first appear.
template <class Key>
std::vector<std::pair<Key, Tally>> tallies(const MutationRun& run, const std::function<Key(const MutantResult&)>& key) {
  std::vector<std::pair<Key, Tally>> out;
  for (const auto& p : run.programs)
    for (const auto& m : p.mutants) {
      const Key k = key(m);
      auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == k; });
      if (it == out.end()) {
        out.push_back({k, Tally{}});
        it = out.end() - 1;
      }
      it->second.add(m.status);
    }
  return out;
}

}  // namespace

std::string mutation_text(const MutationRun& run) {
  std::string out;
  const Tally all = tally(run);
  std::vector<std::string> sizes;
  for (const auto& p : run.programs)
    sizes.push_back(fmt::format("{} {}{}", p.program, p.mutants.size(), p.earlier ? " (an earlier run)" : ""));
  out += fmt::format("{}: {} mutants of {} ({}); {} tests, the cheapest first; time limit {:g} s ({}), "
                     "runs stopped at {:.1f} s\n",
                     run.problem, all.mutants, run.programs.size() == 1 ? "one program" : fmt::format("{} programs", run.programs.size()),
                     joined(sizes, ", "), run.tests, run.time_limit, run.time_limit_from, run.cut);
  if (run.compiled > 0)
    out += fmt::format("compiled {} mutants with {} in {:.1f} s of compile time, {:.2f} s each ({}); {} from the cache\n",
                       run.compiled, run.compile_command, run.compile_seconds, run.compile_seconds / run.compiled,
                       run.speedups.empty() ? std::string("as one file") : joined(run.speedups, "; "), run.cached);
  else
    out += fmt::format("every binary from the cache ({} mutants)\n", run.cached);
  out += fmt::format("\nscore {}: {} killed of {} scored ({} survived; not scored: {} likely equivalent, {} not compiled)\n",
                     percent(all), all.killed, all.scored(), all.survived, all.equivalent, all.not_compiled);

  out += fmt::format("\n{:<16} {:>7} {:>7} {:>9} {:>6} {:>13} {:>7}\n", "operator", "mutants", "killed", "survived",
                     "equiv", "not compiled", "score");
  const auto ops = tallies<std::string>(run, [](const MutantResult& m) { return m.op; });
  for (const auto& op : mutation_operators()) {
    const auto it = std::find_if(ops.begin(), ops.end(), [&](const auto& e) { return e.first == op.name; });
    if (it == ops.end()) continue;
    const Tally& t = it->second;
    out += fmt::format("{:<16} {:>7} {:>7} {:>9} {:>6} {:>13} {:>7}\n", op.name, t.mutants, t.killed, t.survived,
                       t.equivalent, t.not_compiled, percent(t));
  }
  if (run.programs.size() > 1) {
    out += "\n";
    for (const auto& p : run.programs) {
      Tally t;
      for (const auto& m : p.mutants) t.add(m.status);
      out += fmt::format("{:<28} score {:>6}: {} killed of {} scored ({} survived)\n", p.program, percent(t), t.killed,
                         t.scored(), t.survived);
    }
  }

  // The lines that keep a survivor.
  const auto lines = tallies<std::string>(run, [](const MutantResult& m) { return m.file + ":" + std::to_string(m.line); });
  bool any = false;
  for (const auto& [where, t] : lines) {
    if (t.survived == 0) continue;
    if (!any) out += "\nlines with survivors:\n";
    any = true;
    std::string text;
    for (const auto& p : run.programs)
      for (const auto& m : p.mutants)
        if (text.empty() && m.file + ":" + std::to_string(m.line) == where) text = m.before;
    out += fmt::format("  {:<32} {} of {} scored killed   {}\n", where, t.killed, t.scored(), one_line(text, 60));
  }

  for (const auto& p : run.programs)
    for (const auto& m : p.mutants) {
      if (m.status != MutantStatus::survived) continue;
      out += fmt::format("\nsurvivor {}\n  {}\n  {}\n", m.name, one_line(m.before, 100), one_line(m.after, 100));
      if (m.counterexample.empty()) {
        out += "  " + m.detail + "\n";
        continue;
      }
      out += fmt::format("  stress tells it apart: {} ({})\n", m.detail, m.found_by);
      std::string input;
      try {
        input = read_file(m.counterexample);
      } catch (const std::exception&) {
      }
      if (input.size() <= 400) {
        out += "  --- input\n";
        std::size_t at = 0;
        while (at < input.size()) {
          const std::size_t nl = input.find('\n', at);
          out += "  " + input.substr(at, nl == std::string::npos ? std::string::npos : nl - at) + "\n";
          at = nl == std::string::npos ? input.size() : nl + 1;
        }
      } else {
        out += fmt::format("  --- input: {} bytes in {}\n", input.size(), m.counterexample);
      }
      out += fmt::format("  keep it: jury keep {} --group {} --input {} --why \"catches the mutant {}\"\n",
                         run.keep_problem.empty() ? "--problem " + run.problem : run.keep_problem, run.keep_group,
                         m.counterexample, m.name);
    }

  std::vector<const MutantResult*> same, unseen;
  for (const auto& p : run.programs)
    for (const auto& m : p.mutants)
      if (m.status == MutantStatus::likely_equivalent) (m.same_binary ? same : unseen).push_back(&m);
  if (!same.empty() || !unseen.empty())
    out += fmt::format("\nlikely equivalent ({}): {} compile to the program's own binary, {} pass every test and "
                       "stress finds no difference\n",
                       same.size() + unseen.size(), same.size(), unseen.size());
  for (const MutantResult* m : unseen) out += fmt::format("  {:<44} {}\n", m->name, one_line(m->after, 70));
  out += fmt::format("\n({:.1f} s in all)\n", run.seconds);
  return out;
}

nlohmann::ordered_json mutation_json(const MutationRun& run) {
  nlohmann::ordered_json j;
  j["problem"] = run.problem;
  j["time_limit"] = run.time_limit;
  j["time_limit_from"] = run.time_limit_from;
  j["cut_seconds"] = run.cut;
  j["stress_seconds"] = run.stress_seconds;
  j["tests"] = run.tests;
  j["compile"] = {{"command", run.compile_command}, {"speedups", run.speedups}, {"compiled", run.compiled},
                  {"cached", run.cached}, {"seconds", run.compile_seconds}};
  j["seconds"] = run.seconds;
  j["keep_group"] = run.keep_group;
  j["keep_problem"] = run.keep_problem;
  j["score"] = tally_json(tally(run));
  auto& programs = j["programs"] = nlohmann::ordered_json::array();
  for (const auto& p : run.programs) {
    Tally t;
    for (const auto& m : p.mutants) t.add(m.status);
    programs.push_back({{"program", p.program}, {"source", p.source}, {"sha256", p.sha256},
                        {"compile_seconds", p.compile_seconds}, {"earlier", p.earlier}, {"score", tally_json(t)}});
  }
  auto& ops = j["operators"] = nlohmann::ordered_json::array();
  const auto by_op = tallies<std::string>(run, [](const MutantResult& m) { return m.op; });
  for (const auto& op : mutation_operators()) {
    const auto it = std::find_if(by_op.begin(), by_op.end(), [&](const auto& e) { return e.first == op.name; });
    if (it != by_op.end()) ops.push_back({{"operator", op.name}, {"doc", op.doc}, {"score", tally_json(it->second)}});
  }
  auto& lines = j["lines"] = nlohmann::ordered_json::array();
  using LineKey = std::tuple<std::string, std::string, int>;
  const auto by_line = tallies<LineKey>(run, [](const MutantResult& m) { return LineKey{m.program, m.file, m.line}; });
  for (const auto& [k, t] : by_line) {
    std::string text;
    for (const auto& p : run.programs)
      for (const auto& m : p.mutants)
        if (text.empty() && m.program == std::get<0>(k) && m.line == std::get<2>(k)) text = m.before;
    lines.push_back({{"program", std::get<0>(k)}, {"file", std::get<1>(k)}, {"line", std::get<2>(k)}, {"text", text},
                     {"score", tally_json(t)}});
  }
  auto& mutants = j["mutants"] = nlohmann::ordered_json::array();
  for (const auto& p : run.programs)
    for (const auto& m : p.mutants)
      mutants.push_back({{"name", m.name}, {"program", m.program}, {"file", m.file}, {"line", m.line},
                         {"column", m.column}, {"operator", m.op}, {"original", m.original},
                         {"replacement", m.replacement}, {"before", m.before}, {"after", m.after},
                         {"status", status_name(m.status)}, {"test", m.test}, {"verdict", m.verdict},
                         {"detail", m.detail}, {"counterexample", m.counterexample}, {"found_by", m.found_by},
                         {"same_binary", m.same_binary}, {"seconds", m.seconds}, {"cached", m.cached}});
  return j;
}

MutationRun mutation_from_json(const nlohmann::json& j) {
  MutationRun run;
  run.problem = j.at("problem").get<std::string>();
  run.time_limit = j.value("time_limit", 0.0);
  run.time_limit_from = j.value("time_limit_from", std::string());
  run.cut = j.value("cut_seconds", 0.0);
  run.stress_seconds = j.value("stress_seconds", 0.0);
  run.tests = j.value("tests", std::size_t{0});
  run.seconds = j.value("seconds", 0.0);
  run.keep_group = j.value("keep_group", std::string());
  run.keep_problem = j.value("keep_problem", std::string());
  const auto status = [](const std::string& s) {
    for (MutantStatus x : {MutantStatus::killed, MutantStatus::survived, MutantStatus::likely_equivalent,
                           MutantStatus::not_compiled})
      if (status_name(x) == s) return x;
    throw std::runtime_error("unknown mutant status '" + s + "'");
  };
  for (const auto& p : j.at("programs")) {
    ProgramMutation pm;
    pm.program = p.at("program").get<std::string>();
    pm.source = p.value("source", std::string());
    pm.sha256 = p.value("sha256", std::string());
    pm.compile_seconds = p.value("compile_seconds", 0.0);
    pm.earlier = p.value("earlier", false);
    run.programs.push_back(std::move(pm));
  }
  for (const auto& m : j.at("mutants")) {
    MutantResult r;
    r.name = m.at("name").get<std::string>();
    r.program = m.at("program").get<std::string>();
    r.file = m.value("file", std::string());
    r.op = m.value("operator", std::string());
    r.line = m.value("line", 0);
    r.column = m.value("column", 0);
    r.original = m.value("original", std::string());
    r.replacement = m.value("replacement", std::string());
    r.before = m.value("before", std::string());
    r.after = m.value("after", std::string());
    r.status = status(m.at("status").get<std::string>());
    r.test = m.value("test", std::string());
    r.verdict = m.value("verdict", std::string());
    r.detail = m.value("detail", std::string());
    r.counterexample = m.value("counterexample", std::string());
    r.found_by = m.value("found_by", std::string());
    r.same_binary = m.value("same_binary", false);
    r.seconds = m.value("seconds", 0.0);
    r.cached = m.value("cached", false);
    for (auto& pm : run.programs)
      if (pm.program == r.program) {
        pm.mutants.push_back(r);
        break;
      }
  }
  return run;
}

}  // namespace jury
