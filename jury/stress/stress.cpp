#include "stress/stress.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/files.h"
#include "judge_run.h"
#include "judging/judging.h"
#include "process.h"
#include "judging/programs.h"

namespace jury {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

std::optional<StressMemo::Round> StressMemo::find(long k) const {
  std::lock_guard lock(mutex_);
  const auto it = rounds_.find(k);
  if (it == rounds_.end()) return std::nullopt;
  return it->second;
}

void StressMemo::keep(long k, const Round& r) {
  std::lock_guard lock(mutex_);
  rounds_.emplace(k, r);
}

StressEngine::StressEngine(const Definition& def, const Places& places, StressSettings settings,
                           std::shared_ptr<StressMemo> memo)
    : def_(def),
      places_(places),
      settings_(settings),
      format_(format_for(def)),
      memo_(std::move(memo)) {}

const std::vector<std::string>& StressEngine::reference() const {
  std::lock_guard lock(reference_mutex_);
  if (reference_.empty()) reference_ = program_command(def_, places_, def_.reference);
  return reference_;
}

Subject StressEngine::subject(const std::string& program) const {
  return {program, program_command(def_, places_, program)};
}

StressOutcome StressEngine::run(const std::vector<std::string>& argv, const std::string& input) const {
  ck::RunOptions options;
  options.timeout = std::chrono::milliseconds(static_cast<long>(settings_.timeout * 1000));
  options.output_limit = std::size_t{64} << 20;
  options.cpu = settings_.cpu;
  const ck::RunResult r = ck::run(argv, input, options);
  StressOutcome out;
  out.out = r.out;
  if (r.timed_out) {
    out.ok = false;
    out.why = fmt::format("still running after {} s", settings_.timeout);
  } else if (r.output_limited) {
    out.ok = false;
    out.why = "wrote more than 64 MiB";
  } else if (!r.status.success()) {
    out.ok = false;
    out.why = r.status.describe();
    const std::string line = last_line(r.err);
    if (!line.empty()) out.why += " (stderr: " + line + ")";
  }
  return out;
}

bool StressEngine::valid(const std::string& input) const {
  ck::RunOptions options;
  options.timeout = std::chrono::seconds(30);
  options.cpu = settings_.cpu;
  const std::string argv[] = {path(def_.validator)};
  return ck::run(argv, input, options).status.code == 42;
}

// Whether case k of a file lies in the program's declared domain.
bool StressEngine::inside(const std::string& program, const TestCase& c, const std::vector<std::string>& ref_lines,
                          std::size_t k) const {
  const auto d = def_.divergences.find(program);
  if (d == def_.divergences.end()) return true;
  for (const auto& [name, range] : d->second.ranges) {
    if (name == "answer") {
      long long v = 0;
      if (k >= ref_lines.size()) return false;
      try {
        std::size_t used = 0;
        v = std::stoll(ref_lines[k], &used);
        if (used != ref_lines[k].size()) return false;
      } catch (const std::exception&) {
        return false;
      }
      if (!range.contains(v)) return false;
    } else {
      for (long long v : format_->values(c, name))
        if (!range.contains(v)) return false;
    }
  }
  return true;
}

// Why `program` fails on `input` against the reference's answer, or nothing.
std::optional<std::string> StressEngine::judged(const std::string& program, const std::string& input,
                                                const StressOutcome& ref, const StressOutcome& got,
                                                bool hunting) const {
  if (!format_) {
    // Without a layout there are no test cases to hold against domains: whole outputs compared.
    if (!got.ok) return got.why;
    if (const auto d = token_difference(got.out, ref.out)) return program + " differs from the reference: " + *d;
    return std::nullopt;
  }
  const auto file = format_->parse(input);
  if (!file) return std::nullopt;
  const auto ref_lines = lines(ref.out);
  bool all_inside = true;
  for (std::size_t k = 0; k < file->cases.size(); ++k)
    all_inside = all_inside && inside(program, file->cases[k], ref_lines, k);
  if (!got.ok) {
    if (hunting || all_inside) return got.why;
    return std::nullopt;
  }
  const auto got_lines = lines(got.out);
  for (std::size_t k = 0; k < file->cases.size(); ++k) {
    const std::string mine = k < got_lines.size() ? got_lines[k] : std::string("(no line)");
    const std::string theirs = k < ref_lines.size() ? ref_lines[k] : std::string("(no line)");
    if (token_difference(mine, theirs) && (hunting || inside(program, file->cases[k], ref_lines, k)))
      return fmt::format("test case {}: {} answers {}, the reference {}", k + 1, program, mine, theirs);
  }
  if (got_lines.size() > file->cases.size()) return std::string("more answer lines than test cases");
  return std::nullopt;
}

std::string StressEngine::generate(const Call& call, std::uint64_t seed) const {
  std::vector<std::string> argv{path(def_.generator), call.generator};
  for (const auto& [k, v] : call.args) argv.push_back(k == "seed" ? "seed=" + std::to_string(seed) : k + "=" + v);
  ck::RunOptions options;
  options.timeout = std::chrono::seconds(60);
  options.cpu = settings_.cpu;
  const ck::RunResult r = ck::run(argv, "", options);
  if (!r.status.success())
    throw std::runtime_error("generator call '" + call.text + "' with seed=" + std::to_string(seed) + " failed: " +
                             r.status.describe() + " " + last_line(r.err));
  return r.out;
}

StressEngine::Round StressEngine::round(long k) const {
  if (memo_)
    if (auto r = memo_->find(k)) return *r;
  const Call& call = def_.stress[static_cast<std::size_t>(k) % def_.stress.size()];
  const std::uint64_t seed = settings_.seed + static_cast<std::uint64_t>(k);
  Round r;
  r.input = generate(call, seed);
  if (!valid(r.input))
    throw std::runtime_error("generator call '" + call.text + "' with seed=" + std::to_string(seed) +
                             " made a file the validator rejects");
  r.reference = run(reference(), r.input);
  // Still running at the timeout: on a busy machine the run may have been starved. Once more.
  if (!r.reference.ok && r.reference.why.starts_with("still running")) r.reference = run(reference(), r.input);
  if (!r.reference.ok)
    throw std::runtime_error("the reference " + def_.reference + " failed on '" + call.text + "' with seed=" +
                             std::to_string(seed) + ": " + r.reference.why);
  if (memo_) memo_->keep(k, r);
  return r;
}

StressRun StressEngine::search(std::span<const Subject> subjects, bool hunting, long count, double seconds,
                               const std::function<void(long, double)>& tick, long first) const {
  if (def_.stress.empty()) throw StressUsage(def_.id + "/problem.yaml has no stress: generator calls");
  const auto start = Clock::now();
  StressRun result;
  for (long k = first;; ++k) {
    const double elapsed = since(start);
    if ((count > 0 && k - first >= count) || (count == 0 && elapsed >= seconds)) {
      result.rounds = k - first;
      break;
    }
    if (tick) tick(k, elapsed);
    const Round r = round(k);
    for (const Subject& s : subjects) {
      const auto why = judged(s.name, r.input, r.reference, run(s.argv, r.input), hunting);
      if (!why) continue;
      const Call& call = def_.stress[static_cast<std::size_t>(k) % def_.stress.size()];
      result.rounds = k - first + 1;
      result.found = Found{s.name, k, &call, settings_.seed + static_cast<std::uint64_t>(k), *why, r.input};
      result.seconds = since(start);
      return result;
    }
  }
  result.seconds = since(start);
  return result;
}

ShrinkReport StressEngine::shrink(const Subject& s, const std::string& input, bool hunting,
                                  const ShrinkWatch& watch) const {
  const auto keep = [&](const std::string& text) {
    if (!valid(text)) return false;
    const StressOutcome ref = run(reference(), text);
    return ref.ok && judged(s.name, text, ref, run(s.argv, text), hunting).has_value();
  };
  const auto t0 = Clock::now();
  const Shrunk shrunk = jury::shrink(*format_, input, keep, watch);
  return {shrunk.input, shrunk.steps, shrunk.tries, since(t0)};
}

Replay StressEngine::replay(const Subject& s, const std::string& input, bool hunting) const {
  Replay r;
  r.reference = run(reference(), input);
  for (int attempt = 0; attempt < 50 && !r.why; ++attempt) {
    r.program = run(s.argv, input);
    r.why = judged(s.name, input, r.reference, r.program, hunting);
  }
  return r;
}

JudgeSweep StressEngine::judge(const Subject& s, const std::string& primes, int jobs) const {
  const Bound* q = def_.bound("queries");
  const std::string queries = q && q->max && q->max->value ? std::to_string(*q->max->value) : "0";
  std::vector<std::string> sweep{primes.empty() ? "--all" : "--primes"};
  if (!primes.empty()) sweep.push_back(primes);
  if (jobs > 0) sweep.insert(sweep.end(), {"--jobs", std::to_string(jobs)});
  sweep.insert(sweep.end(), {"--queries", queries, "--json"});
  const ck::RunResult r = ck::run_judge(path("prime_judge"), sweep, s.argv, std::chrono::hours(2), settings_.cpu);
  JudgeSweep out;
  try {
    out.sweep = nlohmann::json::parse(r.out);
  } catch (const nlohmann::json::exception&) {
    throw std::runtime_error("the judge's sweep of " + s.name + " gave no summary: " + last_line(r.err));
  }
  const ck::RunResult ar = ck::run_judge(path("prime_judge"), {"--adaptive", "--queries", queries, "--json"}, s.argv,
                                         std::chrono::hours(2), settings_.cpu);
  try {
    out.adaptive = nlohmann::json::parse(ar.out);
  } catch (const nlohmann::json::exception&) {
    throw std::runtime_error("the judge's adversary gave no verdict for " + s.name + ": " + last_line(ar.err));
  }
  return out;
}

std::optional<Distinction> StressEngine::tell_apart(const Subject& s, double seconds, std::string* tried) const {
  if (def_.type == "interactive") return tell_apart_interactive(s, seconds, tried);
  const auto start = Clock::now();
  long rounds = 0;
  for (long from = 0;;) {
    const double left = seconds - since(start);
    const StressRun run = left <= 0 ? StressRun{} : search(std::span(&s, 1), false, 0, left, {}, from);
    rounds += run.rounds;
    if (tried) *tried = fmt::format("{} rounds of stress in {:.1f} s", rounds, since(start));
    if (!run.found) return std::nullopt;
    // A failure must show again: a run starved past the timeout on a busy machine is none.
    const Replay confirmed = replay(s, run.found->input, false);
    if (!confirmed.why) {
      from = run.found->round + 1;
      continue;
    }
    Distinction d;
    d.input = run.found->input;
    d.why = *confirmed.why;
    d.how = fmt::format("stress round {} ('{}', seed={})", run.found->round + 1, run.found->call->text, run.found->seed);
    if (format_ && settings_.shrink) {
      const ShrinkReport shrunk = shrink(s, d.input, false);
      const Replay again = replay(s, shrunk.input, false);
      if (again.why) {
        d.how += fmt::format(", shrunk from {} to {} bytes", d.input.size(), shrunk.input.size());
        d.input = shrunk.input;
        d.why = *again.why;
      }
    }
    return d;
  }
}

// The adversary first, then the judge's sweep over pieces of settings.primes from its start,
// each followed by a piece from the top of the whole range (where products and sums are
// largest), while the budget lasts; the first failing piece ends it.
std::optional<Distinction> StressEngine::tell_apart_interactive(const Subject& s, double seconds,
                                                                std::string* tried) const {
  const auto start = Clock::now();
  const Bound* q = def_.bound("queries");
  const std::string queries = q && q->max && q->max->value ? std::to_string(*q->max->value) : "0";
  const Bound* x = def_.bound("x");
  const long long hi = x && x->max && x->max->value ? *x->max->value : 1000000;
  const std::vector<std::string> limits{"--queries", queries, "--time", fmt::format("{:.3f}", settings_.timeout),
                                        "--memory", std::to_string(def_.memory_mib), "--json"};
  const auto judge = [&](std::vector<std::string> options) {
    options.insert(options.end(), limits.begin(), limits.end());
    const ck::RunResult r =
        ck::run_judge(path("prime_judge"), options, s.argv, std::chrono::seconds(3600), settings_.cpu);
    try {
      return ck::read_verdict(r.out);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(std::string(e.what()) + " for " + s.name + " (" + r.status.describe() +
                               (r.err.empty() ? std::string() : ": " + last_line(r.err)) + ")");
    }
  };
  std::vector<std::string> swept;
  const auto say = [&] {
    if (tried) *tried = "the judge's adversary" + (swept.empty() ? std::string() : " and its sweep over the primes " +
                                                                                      [&] {
                                                                                        std::string j;
                                                                                        for (const auto& r : swept)
                                                                                          j += (j.empty() ? "" : ", ") + r;
                                                                                        return j;
                                                                                      }());
  };
  say();
  const nlohmann::json a = judge({"--adaptive"});
  if (a.value("verdict", std::string()) != "accepted")
    return Distinction{"adaptive\n", a.value("verdict", std::string()) + ": " + a.value("detail", std::string()),
                       "the judge's adversary"};
  long long from = 2, to = 20000;
  const std::size_t dots = settings_.primes.find("..");
  try {
    if (dots == std::string::npos) throw std::invalid_argument(settings_.primes);
    from = std::stoll(settings_.primes.substr(0, dots));
    to = std::stoll(settings_.primes.substr(dots + 2));
  } catch (const std::exception&) {
    throw StressUsage("the primes '" + settings_.primes + "' are not a range A..B");
  }
  // Pieces sized to what the budget left pays for: the adversary's run prices one run until
  // a sweep has priced its runs, and about one number in ln(x) is a prime. At least 20 primes
  // a piece.
  double per_run = std::max(0.002, since(start));
  const auto width = [&](long long near) {
    const double left = std::max(0.0, seconds - since(start));
    const double primes = std::max(20.0, left / per_run);
    const double far = static_cast<double>(near) + primes * 10;  // where the piece ends, roughly
    return std::clamp(static_cast<long long>(primes * std::log(far)), 50LL, 100000LL);
  };
  long long bottom = from, top = hi;  // the next bottom piece starts at `bottom`, the next top one ends at `top`
  bool from_top = false;
  while (since(start) < seconds && (bottom <= to || top >= bottom)) {
    long long a0 = 0, b0 = 0;
    if ((!from_top || top < bottom || top <= to) && bottom <= to) {
      a0 = bottom;
      b0 = std::min(to, bottom + width(bottom) - 1);
      bottom = b0 + 1;
    } else {
      b0 = top;
      a0 = std::max(bottom, top - width(top) + 1);
      top = a0 - 1;
    }
    from_top = !from_top;
    if (a0 > b0) break;
    const std::string range = std::to_string(a0) + ".." + std::to_string(b0);
    const auto t0 = Clock::now();
    const nlohmann::json sweep = judge({"--primes", range, "--jobs", "1"});
    per_run = std::max(0.001, since(t0) / static_cast<double>(std::max(1L, sweep.value("runs", 1L))));
    swept.push_back(range);
    say();
    const auto failed = sweep.value("first_not_accepted", nlohmann::json::array());
    if (sweep.value("not_accepted", 0L) > 0 && !failed.empty())
      return Distinction{std::to_string(failed[0].value("x", 0LL)) + "\n", failed[0].value("report", std::string()),
                         "the judge's sweep over the primes " + range};
  }
  return std::nullopt;
}

}  // namespace jury
