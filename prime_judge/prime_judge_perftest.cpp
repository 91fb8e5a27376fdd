// Benchmark of the judge (a command, not a test):
//   per-query  the judge's cost per query over one long dialogue with bare_dialogue (a program
//              that does nothing but ask), beside the floor: the same program answered by a
//              bare read/write loop in this process, both ends on one CPU, in turns with it.
//              Target: at most 1.30x that floor.
//   sweep      a sweep of prime_guess_crt over every prime with the default jobs, beside the
//              bound (queries x floor / jobs): what the round trips alone would cost if every
//              CPU did nothing else. Target: at most 1.30x that bound. Beside the wall-time
//              figure, the CPU time (user + system) of the judge, its workers and every program
//              it started, per run beyond the round trips: less sensitive to other work on the
//              machine than the wall time, whose load average is shown too.
// --part per-query|sweep runs one part; --quick shortens both (a shorter dialogue, primes up to
// 100,000).
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bench.h"
#include "cpu_pin.h"
#include "judge_run.h"
#include "process.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace bench = ck::bench;

// A field of the judge's JSON line; a missing one means the judge did not get through.
std::string field(const std::string& json, const std::string& key) {
  std::string v = ck::json_field(json, key);
  if (v == "<missing>") throw std::runtime_error("no \"" + key + "\" in the judge's output: " + json);
  return v;
}

// CPU time (user + system) of the children we have waited for, with theirs.
double children_cpu_seconds() {
  rusage ru{};
  ::getrusage(RUSAGE_CHILDREN, &ru);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return s(ru.ru_utime) + s(ru.ru_stime);
}

// "load average 3.1 (1 min)"
std::string load_text() {
  double load[1] = {0};
  return ::getloadavg(load, 1) == 1 ? "load average " + bench::fixed(load[0], 1) + " (1 min)" : "load average unknown";
}

int current_cpu() {
  const int cpu = ::sched_getcpu();
  return cpu < 0 ? 0 : cpu;
}

// bare_dialogue asking `queries` times, then answering 2.
std::vector<std::string> bare_dialogue(long queries) {
  return {bench::sibling("bare_dialogue"), std::to_string(queries), "2"};
}

// Seconds per round trip of bare_dialogue answered by a bare loop here, both on `cpu`.
double floor_seconds(long queries, int cpu) {
  ck::SpawnOptions options;
  options.err = ck::Stream::inherited();
  options.cpu = cpu;
  const ck::ScopedPin pin(cpu);
  const auto start = Clock::now();
  ck::Child child(bare_dialogue(queries), options);
  static const char reply[] = "0\n";
  char buf[4096];
  long seen = 0;
  for (;;) {
    const ssize_t n = ::read(child.stdout_fd(), buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') continue;
      if (++seen > queries) break;  // the answer line
      if (::write(child.stdin_fd(), reply, 2) != 2) throw std::runtime_error("bare_dialogue stopped reading");
    }
  }
  child.close_stdin();
  const ck::ExitStatus status = child.wait();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  if (!status.success()) throw std::runtime_error("bare_dialogue ended with " + status.describe());
  return wall / static_cast<double>(queries);
}

// Runs the judge with --json on a program and returns its JSON line.
std::string judge(std::vector<std::string> options, const std::vector<std::string>& program, int cpu = -1) {
  options.push_back("--json");
  const ck::RunResult r = ck::run_judge(bench::sibling("prime_judge"), options, program, std::chrono::hours(2), cpu);
  if (r.timed_out) throw std::runtime_error("the judge ran for two hours without ending");
  if (!r.err.empty()) std::cerr << r.err;
  return r.out.substr(0, r.out.find('\n'));
}

double per_query(const bench::Args& args) {
  const long queries = args.quick ? 100'000 : 1'000'000;
  const int cpu = current_cpu();
  std::vector<double> floors, judged;
  for (int run = 0; run < args.runs; ++run) {
    floors.push_back(floor_seconds(queries, cpu));
    const std::string json = judge({"--x", "2", "--queries", "0", "--time", "600"}, bare_dialogue(queries), cpu);
    if (field(json, "verdict") != "\"accepted\"") throw std::runtime_error("the long dialogue was not accepted: " + json);
    judged.push_back(std::stod(field(json, "wall_seconds")) / static_cast<double>(queries));
  }
  const double f = bench::median(floors), j = bench::median(judged);
  std::cout << "Cost per query: " << queries << " queries, CPU " << cpu << ", median of " << args.runs << " runs\n";
  bench::Table t({"dialogue", "per query", "total", "ratio"});
  t.add({"bare_dialogue, answered by a bare read/write loop (floor)", bench::micros(f),
         bench::millis(f * static_cast<double>(queries)), "1.00"});
  t.add({"bare_dialogue through prime_judge", bench::micros(j), bench::millis(j * static_cast<double>(queries)),
         bench::fixed(j / f, 2)});
  t.print();
  std::cout << "target: prime_judge at most 1.30x the floor, the bare round trip of the same dialogue\n\n";
  return f;
}

// With --plot: the judge's cost per query and the floor's against the length of the dialogue,
// six lengths over two decades up to the per-query part's own (start-up weighs on the short
// ones).
void per_query_scaling(const bench::Args& args) {
  const long top = args.quick ? 100'000 : 1'000'000;
  const int cpu = current_cpu();
  std::vector<ck::plot::Series> series{{"bare_dialogue through prime_judge", {}}, {"bare read/write loop (floor)", {}}};
  for (long queries : bench::geometric_sizes(top / 100, top, 6)) {
    std::cerr << "... " << queries << " queries" << std::endl;
    std::vector<double> floors, judged;
    for (int run = 0; run < args.runs; ++run) {
      floors.push_back(floor_seconds(queries, cpu));
      const std::string json = judge({"--x", "2", "--queries", "0", "--time", "600"}, bare_dialogue(queries), cpu);
      if (field(json, "verdict") != "\"accepted\"") throw std::runtime_error("the dialogue was not accepted: " + json);
      judged.push_back(std::stod(field(json, "wall_seconds")) / static_cast<double>(queries));
    }
    series[0].points.emplace_back(static_cast<double>(queries), bench::median(judged));
    series[1].points.emplace_back(static_cast<double>(queries), bench::median(floors));
  }
  bench::scaling_figure(args, "prime_judge", "per_query",
                        "cost per query on CPU " + std::to_string(cpu) + ", median of " + std::to_string(args.runs) +
                            " run(s)",
                        "queries in the dialogue", "seconds per query", series);
}

void sweep(const bench::Args& args, double floor) {
  const std::string program = bench::sibling("prime_guess_crt");
  if (::access(program.c_str(), X_OK) != 0) {
    std::cout << "Sweep: " << program << " is not built; skipped\n";
    return;
  }
  const std::string range = args.quick ? "2..100000" : "2..1000000";
  std::vector<double> walls, cpus;
  std::string json;
  const std::string load_before = load_text();
  for (int run = 0; run < (args.quick ? 1 : std::min(args.runs, 3)); ++run) {
    const double cpu_before = children_cpu_seconds();
    json = judge({"--primes", range, "--queries", "0"}, {program});
    cpus.push_back(children_cpu_seconds() - cpu_before);
    if (field(json, "not_accepted") != "0") throw std::runtime_error("the sweep had failures: " + json);
    walls.push_back(std::stod(field(json, "wall_seconds")));
  }
  const double wall = bench::median(walls);
  const double cpu = bench::median(cpus);
  const double queries = std::stod(field(json, "queries_total"));
  const double runs = std::stod(field(json, "runs"));
  const double jobs = std::stod(field(json, "jobs"));
  const double bound = queries * floor / jobs;
  std::cout << "Sweep of prime_guess_crt over the primes in " << range << ": " << field(json, "runs") << " runs, "
            << field(json, "queries_total") << " queries, " << field(json, "jobs") << " jobs on " << ck::allowed_cpus().size()
            << " CPUs, median of " << walls.size() << "; " << load_before << " before, " << load_text() << " after\n";
  bench::Table t({"figure", "seconds", "ratio"});
  t.add({"bound: queries x floor / jobs", bench::fixed(bound, 2), "1.00"});
  t.add({"sweep wall time", bench::fixed(wall, 2), bench::fixed(wall / bound, 2)});
  t.print();
  std::cout << "per run beyond the round trips: "
            << bench::fixed((wall * jobs - queries * floor) / runs * 1e3, 3) << " ms of one CPU (start, exit, setup)\n";
  std::cout << "CPU time (user + system) per run: " << bench::fixed(cpu / runs * 1e3, 3) << " ms, of which "
            << bench::fixed((cpu - queries * floor) / runs * 1e3, 3) << " ms beyond the round trips\n";
  std::cout << "target: the sweep's wall time at most 1.30x the bound, queries x floor / jobs\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string part = "both";
  const bench::Args args = bench::parse_args(
      argc, argv,
      "The judge's cost per query beside a bare pipe round trip on one CPU, and a full sweep of prime_guess_crt\n"
      "beside queries x floor / jobs.",
      3, [&](CLI::App& app) {
        app.add_option("--part", part, "per-query or sweep: run only that part (default: both)")
            ->type_name("PART")
            ->check(CLI::IsMember({"per-query", "sweep"}).description(""));
      });
  try {
    double floor = 0;
    if (part != "sweep") floor = per_query(args);
    if (part != "per-query") {
      if (floor == 0) {
        std::vector<double> f;
        for (int i = 0; i < 3; ++i) f.push_back(floor_seconds(200'000, current_cpu()));
        floor = bench::median(f);
        std::cout << "floor: " << bench::micros(floor) << " per round trip on one CPU\n";
      }
      sweep(args, floor);
    }
    if (args.plotting()) {
      std::cout << "\nscaling (--plot)\n";
      per_query_scaling(args);
    }
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
