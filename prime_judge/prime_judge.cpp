// prime_judge: the judge of the hidden-prime dialogue. A single run (--x, --seed, --adaptive)
// prints one verdict line or one JSON object and exits with the verdict's status; a sweep
// (--all, --primes) judges the program once per prime and prints a summary. See --help.
// Tested by judge_process_test and sweep_test.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "cpu_pin.h"
#include "options.h"
#include "plot.h"
#include "primes.h"
#include "session.h"
#include "sweep.h"

namespace {

using namespace prime_judge;

// After SIGINT or SIGTERM: what was started has been ended; 128 + the signal, as documented.
int stopped(int sig) {
  std::cerr << "prime_judge: stopped by " << (sig == SIGINT ? "SIGINT" : "SIGTERM") << "; the program was ended\n";
  return 128 + sig;
}

int single(const Options& o) {
  std::unique_ptr<Hidden> hidden;
  std::string kind = "fixed";
  if (o.mode == Options::Mode::adaptive) {
    hidden = std::make_unique<Adversary>(o.tie, o.tie_seed);
    kind = "adaptive";
  } else {
    hidden = std::make_unique<FixedPrime>(o.mode == Options::Mode::seed ? prime_from_seed(o.seed) : o.x);
    if (o.mode == Options::Mode::seed) kind = "seed";
  }
  std::ofstream file;
  std::unique_ptr<Transcript> transcript;
  if (!o.transcript.empty()) {
    file.open(o.transcript, std::ios::binary | std::ios::trunc);
    if (!file) {
      std::cerr << "prime_judge: cannot write the transcript " << o.transcript << "\n";
      return kUsageExit;
    }
    transcript = std::make_unique<Transcript>(file);
    std::string head = "prime_judge transcript: hidden x ";
    head += o.mode == Options::Mode::adaptive ? "chosen by the adversary (tie-break " + std::string(tie_break_name(o.tie)) +
                                                    (o.tie == TieBreak::random ? " " + std::to_string(o.tie_seed) : "") + ")"
                                              : "= " + std::to_string(*hidden->name(std::nullopt));
    head += ", query limit ";
    head += o.settings.query_limit ? std::to_string(o.settings.query_limit) : "none";
    if (o.settings.pad_replies) head += ", replies padded as \" \\n\\t TOKEN \\n\"";
    transcript->note(head);
  }
  Limits limits = o.limits;
  limits.forward_stderr = true;
  // One run can afford the launcher's extra exec, and a jury reads its memory figure; the
  // sweep starts programs directly, its summary shows no memory.
  limits.exact_usage = true;
  start_watchdog();
  if (o.pin) limits.cpu = ck::pin_to_current_cpu();
  const Report r = judge_run(o.program, *hidden, o.settings, limits, kind, transcript.get());
  if (const int sig = stop_signal()) return stopped(sig);
  if (transcript) {
    transcript->note(to_text(r));
    file.flush();
  }
  std::cout << (o.json ? to_json(r) : to_text(r)) << std::endl;
  return exit_code(r.verdict);
}

int sweep(const Options& o) {
  const SweepSummary s = run_sweep(o);
  if (const int sig = stop_signal()) return stopped(sig);
  std::cout << (o.json ? sweep_json(s) + "\n" : sweep_text(s)) << std::flush;
  if (!o.counts.empty()) {
    std::ofstream out(o.counts, std::ios::binary | std::ios::trunc);
    for (const SweepRun& r : s.all) out << r.x << ' ' << r.asked << ' ' << verdict_name(r.verdict) << '\n';
    if (!out) {
      std::cerr << "prime_judge: cannot write " << o.counts << "\n";
      return kJudgeFailureExit;
    }
  }
  if (!o.plot.empty()) {
    // One series per verdict, each in its verdict's colour and letters.
    std::vector<ck::plot::Values> series;
    for (const SweepRun& r : s.all) {
      const std::string verdict(verdict_name(r.verdict));
      const ck::plot::Tag tag = ck::plot::verdict_tag(verdict);
      const std::string name = tag.letters + " " + verdict;
      auto it = std::find_if(series.begin(), series.end(), [&](const ck::plot::Values& v) { return v.name == name; });
      if (it == series.end()) it = series.insert(series.end(), ck::plot::Values{name, {}, tag.colour});
      it->values.push_back(static_cast<double>(r.asked));
    }
    const std::string name = std::filesystem::path(s.program).filename().string();
    try {
      ck::plot::histogram(o.plot, name + ": queries over " + std::to_string(s.runs) + " primes", "queries", series,
                          s.query_limit ? std::optional<double>(static_cast<double>(s.query_limit)) : std::nullopt,
                          "query limit " + std::to_string(s.query_limit));
    } catch (const std::exception& e) {
      std::cerr << "prime_judge: " << e.what() << "\n";
      return kJudgeFailureExit;
    }
    // The summary on stdout may be JSON for a machine: the figure's path goes beside it then.
    (o.json ? std::cerr : std::cout) << "figure: " << o.plot << "\n" << std::flush;
  }
  return s.failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  Options o;
  try {
    o = parse_options(args);
  } catch (const UsageError& e) {
    std::cerr << "prime_judge: " << e.what() << "\n";
    return kUsageExit;
  }
  if (o.help) {
    std::cout << help_text();
    return 0;
  }
  forward_signals();
  try {
    return o.mode == Options::Mode::sweep ? sweep(o) : single(o);
  } catch (const std::exception& e) {
    if (const int sig = stop_signal()) return stopped(sig);
    std::cerr << "prime_judge: " << e.what() << "\n";
    return kJudgeFailureExit;
  }
}
