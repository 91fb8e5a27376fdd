// Benchmark of the judge (a command, not a test):
//   per-query  the judge's cost per query over one long dialogue with a program that does
//              nothing but ask, beside the floor: the same program answered by a bare
//              read/write loop in this process, both ends on one CPU, measured in the same run.
//   sweep      a sweep of prime_guess_crt over every prime with the default jobs, beside the
//              bound (queries x floor / CPUs): what the round trips alone would cost if every
//              CPU did nothing else.
// --part per-query|sweep runs one part; --quick shortens both (a shorter dialogue, primes up to
// 100,000).
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bench.h"
#include "judge_testing.h"
#include "process.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace bench = ck::bench;

// A field of the judge's JSON line; a missing one means the judge did not get through.
std::string field(const std::string& json, const std::string& key) {
  std::string v = prime_judge::testing::json_field(json, key);
  if (v == "<missing>") throw std::runtime_error("no \"" + key + "\" in the judge's output: " + json);
  return v;
}

int current_cpu() {
  const int cpu = ::sched_getcpu();
  return cpu < 0 ? 0 : cpu;
}

void pin(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  ::sched_setaffinity(0, sizeof set, &set);
}

void unpin() {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c = 0; c < CPU_SETSIZE; ++c) CPU_SET(c, &set);
  ::sched_setaffinity(0, sizeof set, &set);
}

unsigned cpu_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(CPU_COUNT(&set));
}

// Seconds per round trip of the fixture's "spend" dialogue answered by a bare loop here.
double floor_seconds(long queries, int cpu) {
  const std::vector<std::string> argv{bench::sibling("prime_judge_fixture"), "spend", std::to_string(queries), "2"};
  ck::SpawnOptions options;
  options.err = ck::Stream::inherited();
  options.cpu = cpu;
  pin(cpu);
  const auto start = Clock::now();
  ck::Child child(argv, options);
  static const char reply[] = "0\n";
  char buf[4096];
  long seen = 0;
  for (;;) {
    const ssize_t n = ::read(child.stdout_fd(), buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') continue;
      if (++seen > queries) break;  // the answer line
      if (::write(child.stdin_fd(), reply, 2) != 2) throw std::runtime_error("the fixture stopped reading");
    }
  }
  child.close_stdin();
  const ck::ExitStatus status = child.wait();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  unpin();
  if (!status.success()) throw std::runtime_error("the fixture ended with " + status.describe());
  return wall / static_cast<double>(queries);
}

// Runs the judge on argv and returns its JSON line.
std::string judge(std::vector<std::string> options, std::vector<std::string> program, int cpu = -1) {
  std::vector<std::string> argv{bench::sibling("prime_judge"), "--json"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("--");
  argv.insert(argv.end(), program.begin(), program.end());
  ck::SpawnOptions spawn;
  spawn.in = ck::Stream::discarded();
  spawn.err = ck::Stream::inherited();
  spawn.cpu = cpu;  // the judge puts itself and the program on the CPU it starts on
  ck::Child child(argv, spawn);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(child.stdout_fd(), buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  child.wait();
  return out.substr(0, out.find('\n'));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double per_query(const bench::Args& args) {
  const long queries = args.quick ? 100'000 : 1'000'000;
  const int cpu = current_cpu();
  std::vector<double> floors, judged;
  for (int run = 0; run < args.runs; ++run) {
    floors.push_back(floor_seconds(queries, cpu));
    const std::string json = judge({"--x", "2", "--queries", "0", "--time", "600"},
                                   {bench::sibling("prime_judge_fixture"), "spend", std::to_string(queries), "2"}, cpu);
    if (field(json, "verdict") != "\"accepted\"") throw std::runtime_error("the long dialogue was not accepted: " + json);
    judged.push_back(std::stod(field(json, "wall_seconds")) / static_cast<double>(queries));
  }
  const double f = median(floors), j = median(judged);
  std::cout << "Cost per query: " << queries << " queries, CPU " << cpu << ", median of " << args.runs << " runs\n";
  bench::Table t({"dialogue", "per query", "total", "ratio"});
  t.add({"bare read/write loop (floor)", bench::fixed(f * 1e6, 2) + " us", bench::millis(f * static_cast<double>(queries)), "1.00"});
  t.add({"prime_judge", bench::fixed(j * 1e6, 2) + " us", bench::millis(j * static_cast<double>(queries)), bench::fixed(j / f, 2)});
  t.print();
  std::cout << "target: at most 1.30x the floor\n\n";
  return f;
}

void sweep(const bench::Args& args, double floor) {
  const std::string program = bench::sibling("prime_guess_crt");
  if (::access(program.c_str(), X_OK) != 0) {
    std::cout << "Sweep: " << program << " is not built; skipped\n";
    return;
  }
  const std::string range = args.quick ? "2..100000" : "2..1000000";
  std::vector<double> walls;
  std::string json;
  for (int run = 0; run < (args.quick ? 1 : std::min(args.runs, 3)); ++run) {
    json = judge({"--primes", range, "--queries", "0"}, {program});
    if (field(json, "not_accepted") != "0") throw std::runtime_error("the sweep had failures: " + json);
    walls.push_back(std::stod(field(json, "wall_seconds")));
  }
  const double wall = median(walls);
  const double queries = std::stod(field(json, "queries_total"));
  const double runs = std::stod(field(json, "runs"));
  const double jobs = std::stod(field(json, "jobs"));
  const double bound = queries * floor / jobs;
  std::cout << "Sweep of prime_guess_crt over the primes in " << range << ": " << field(json, "runs") << " runs, "
            << field(json, "queries_total") << " queries, " << field(json, "jobs") << " jobs on " << cpu_count()
            << " CPUs, median of " << walls.size() << "\n";
  bench::Table t({"figure", "seconds", "ratio"});
  t.add({"bound: queries x floor / jobs", bench::fixed(bound, 2), "1.00"});
  t.add({"sweep wall time", bench::fixed(wall, 2), bench::fixed(wall / bound, 2)});
  t.print();
  std::cout << "per run beyond the round trips: "
            << bench::fixed((wall * jobs - queries * floor) / runs * 1e3, 3) << " ms of one CPU (start, exit, setup)\n";
  std::cout << "target: at most 1.50x the bound\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string part = "both";
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--part") == 0 && i + 1 < argc) {
      part = argv[++i];
      if (part != "per-query" && part != "sweep") {
        std::cerr << argv[0] << ": --part takes per-query or sweep\n";
        return 2;
      }
    } else {
      rest.push_back(argv[i]);
    }
  }
  const bench::Args args = bench::parse_args(
      static_cast<int>(rest.size()), rest.data(),
      "The judge's cost per query beside a bare pipe round trip on one CPU, and a full sweep of prime_guess_crt\n"
      "beside queries x floor / CPUs.\n  --part P   per-query or sweep: run only that part (default: both)",
      3);
  try {
    double floor = 0;
    if (part != "sweep") floor = per_query(args);
    if (part != "per-query") {
      if (floor == 0) {
        std::vector<double> f;
        for (int i = 0; i < 3; ++i) f.push_back(floor_seconds(200'000, current_cpu()));
        floor = median(f);
        std::cout << "floor: " << bench::fixed(floor * 1e6, 2) << " us per round trip on one CPU\n";
      }
      sweep(args, floor);
    }
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
