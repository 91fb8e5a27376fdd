#include "stress/stress.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "base/files.h"
#include "judge_run.h"
#include "judging/programs.h"
#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace jury {
namespace {

using Clock = std::chrono::steady_clock;

// The groups' calls run at seeds from here on: fresh, none of the tests' own.
constexpr std::uint64_t kFreshSeeds = 1000000000;
// A piece of the judge's sweep holds about this many primes.
constexpr double kPiecePrimes = 24;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string joined(const std::vector<std::string>& words, std::string_view sep = " ") {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : std::string(sep)) + w;
  return out;
}

// "wrong_answer: line 2: got ..." for a run that is not accepted.
std::string verdict_text(const Run& r) {
  return std::string(verdict_name(r.verdict)) + (r.detail.empty() ? std::string() : ": " + r.detail);
}

// The call's text without its seed: calls of one shape differ only there.
std::string shape(const Call& c) {
  std::string s = c.generator;
  for (const auto& [k, v] : c.args)
    if (k != "seed") s += " " + k + "=" + v;
  return s;
}

}  // namespace

const InputCounts* Apart::first_count_difference() const {
  for (const InputCounts& c : counts) {
    const long long other = c.baseline >= 0 ? c.baseline : c.reference;
    if (c.program >= 0 && other >= 0 && c.program != other) return &c;
  }
  return nullptr;
}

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

std::optional<Run> StressMemo::find_run(const std::string& who, long k) const {
  std::lock_guard lock(mutex_);
  const auto it = runs_.find({who, k});
  if (it == runs_.end()) return std::nullopt;
  return it->second;
}

void StressMemo::keep_run(const std::string& who, long k, const Run& r) {
  std::lock_guard lock(mutex_);
  runs_.emplace(std::pair{who, k}, r);
}

std::optional<StressMemo::Piece> StressMemo::find_piece(const std::string& who, const std::string& what) const {
  std::lock_guard lock(mutex_);
  const auto it = pieces_.find({who, what});
  if (it == pieces_.end()) return std::nullopt;
  return it->second;
}

void StressMemo::keep_piece(const std::string& who, const std::string& what, const Piece& p) {
  std::lock_guard lock(mutex_);
  pieces_.emplace(std::pair{who, what}, p);
}

StressEngine::StressEngine(const Definition& def, const Places& places, StressSettings settings,
                           std::shared_ptr<StressMemo> memo)
    : def_(def),
      places_(places),
      settings_(std::move(settings)),
      format_(format_for(def)),
      judge_(judge_of(def, places)),
      memo_(std::move(memo)) {
  if (settings_.time_limit > 0) judge_.policy.time_limit = settings_.time_limit;
  token_judge_ = judge_;
  token_judge_.interactive = false;
  token_judge_.output_validator.clear();
  std::set<std::string> shapes;
  for (const Group& g : def_.groups)
    for (const TestEntry& t : g.tests)
      if (t.call && shapes.insert(shape(*t.call)).second) group_calls_.emplace_back(&*t.call, g.name);
  validator_args_ = def_.output_validator_args;
  if (judge_.output_validator.empty()) token_options_ = parse_default_validator_args(validator_args_);
  if (const Bound* b = def_.protocol_bound()) count_name_ = b->name;
  else if (def_.declares_strategy("prime_judge_sweep") || def_.declares_strategy("prime_judge_adversary"))
    count_name_ = "queries";
}

const std::vector<std::string>& StressEngine::reference() const {
  std::lock_guard lock(reference_mutex_);
  if (reference_.empty()) reference_ = program_command(def_, places_, def_.reference);
  return reference_;
}

Subject StressEngine::subject(const std::string& program) const {
  return {program, program_command(def_, places_, program)};
}

bool StressEngine::valid(const std::string& input) const {
  ck::RunOptions options;
  options.timeout = std::chrono::seconds(30);
  options.cpu = settings_.cpu;
  const std::string argv[] = {path(def_.validator)};
  const ck::RunResult r = ck::run(argv, input, options);
  if (!r.status.exited || (r.status.code != 42 && r.status.code != 43))
    throw std::runtime_error("the validator " + def_.validator + " failed: " + r.status.describe() + " " +
                             last_line(r.err));
  return r.status.code == 42;
}

// One judged run on a file: the input and the answer written where the judging core reads them.
Run StressEngine::judged_run(std::span<const std::string> argv, const std::string& input, const std::string& answer,
                             bool transcript, const RunPolicy* policy, const std::vector<std::string>* args) const {
  const ck::TempDir dir("ck-stress");
  write_file(dir / "test.in", input);
  write_file(dir / "test.ans", answer);
  RunRequest request;
  request.cpu = settings_.cpu;
  request.keep_output = true;
  request.transcript = transcript;
  request.validator_args = args ? *args : validator_args_;
  if (!policy) return judge_run(judge_, argv, dir / "test.in", dir / "test.ans", request);
  Judge own = judge_;
  own.policy = *policy;
  return judge_run(own, argv, dir / "test.in", dir / "test.ans", request);
}

// A batch round's answer file: the reference's output (an interactive test's is empty).
std::string StressEngine::answer_of(const Run& reference) const { return judge_.interactive ? "" : reference.output; }

// The reference judged on a file (`what` names the file in messages). A batch reference runs
// once under the policy to give its answer, then, where the problem has an output checker, is
// judged by it with that answer: the checker must accept the reference's own output.
Run StressEngine::reference_run(const std::string& input, const std::string& what, std::string* answer,
                                bool transcript, const std::vector<std::string>* args) const {
  const auto fail = [&](const Run& r, std::string_view by) {
    if (r.verdict == Verdict::judge_error)
      throw StressJudgeError(def_.output_validator->program + " (the " + std::string(by) + ") on " + what +
                       " judging the reference " + def_.reference + ": " + r.detail);
    throw ReferenceNotAccepted("the reference " + def_.reference + " is not accepted on " + what + ": " +
                               verdict_text(r));
  };
  const char* by = judge_.interactive ? "interactor" : "output checker";
  if (judge_.interactive) {
    const Run r = judged_run(reference(), input, "", transcript, nullptr, args);
    if (r.verdict != Verdict::accepted) fail(r, by);
    if (answer) answer->clear();
    return r;
  }
  const ck::TempDir dir("ck-stress");
  write_file(dir / "test.in", input);
  write_file(dir / "test.ans", "");
  RunRequest request;
  request.cpu = settings_.cpu;
  request.keep_output = true;
  Run r = judge_run(token_judge_, reference(), dir / "test.in", dir / "test.ans", request);
  // Against an empty answer the tokens differ: only how the run ended counts here.
  if (r.verdict != Verdict::accepted && r.verdict != Verdict::wrong_answer) fail(r, by);
  r.verdict = Verdict::accepted;
  r.detail.clear();
  if (!judge_.output_validator.empty()) {
    Run c = judged_run(reference(), input, r.output, false, nullptr, args);
    if (c.verdict != Verdict::accepted) {
      if (c.verdict == Verdict::wrong_answer)
        throw ReferenceNotAccepted("the output checker " + def_.output_validator->program +
                                   " rejects the reference's own answer on " + what + ": " + c.detail);
      fail(c, by);
    }
    c.output = r.output;  // the answer file's bytes, as the program's runs are judged against them
    r = std::move(c);
  }
  if (answer) *answer = r.output;
  return r;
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

// Why `program` differs from the reference on `input` (the reference accepted there), or
// nothing. A judge error is a tool failure.
std::optional<std::string> StressEngine::judged(const std::string& program, const std::string& input, const Run& ref,
                                                const Run& got, bool hunting) const {
  if (got.verdict == Verdict::accepted) return std::nullopt;
  if (got.verdict == Verdict::judge_error) {
    const std::string by = judge_.interactive ? "the interactor" : "the output checker";
    throw StressJudgeError(def_.output_validator
                         ? def_.output_validator->program + " (" + by + ") on a stress file judging " + program + ": " +
                               got.detail
                         : program + ": a judge error: " + got.detail);
  }
  const std::string why = verdict_text(got);
  const bool token_answer = !judge_.interactive && judge_.output_validator.empty() && got.verdict == Verdict::wrong_answer;
  const auto file = format_ ? format_->parse(input) : std::nullopt;
  // Without a layout (or a file outside it) there are no cases: the whole file counts.
  if (!file) return why;
  const bool declared = !hunting && def_.divergences.contains(program);
  const auto ref_lines = lines(ref.output);
  bool all_inside = true;
  for (std::size_t k = 0; k < file->cases.size(); ++k)
    all_inside = all_inside && inside(program, file->cases[k], ref_lines, k);
  if (!token_answer) return !declared || all_inside ? std::optional(why) : std::nullopt;
  // The answers case by case (one line each): the first that differs inside the domain.
  const auto got_lines = lines(got.output);
  for (std::size_t k = 0; k < file->cases.size(); ++k) {
    const std::string mine = k < got_lines.size() ? got_lines[k] : std::string("(no line)");
    const std::string theirs = k < ref_lines.size() ? ref_lines[k] : std::string("(no line)");
    if (default_validator_difference(mine, theirs, token_options_) &&
        (!declared || inside(program, file->cases[k], ref_lines, k)))
      return fmt::format("test case {}: {} answers {}, the reference {}", k + 1, program, mine, theirs);
  }
  if (got_lines.size() > file->cases.size()) return std::string("more answer lines than test cases");
  // Every line agrees by itself, yet the whole output is judged wrong (its blanks, with the
  // validator's options): the judge's reason, where the file lies in the domain.
  return !declared || all_inside ? std::optional(why) : std::nullopt;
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

// Round k >= 0: the stress calls in turn at seed + k; round -(j + 1): the groups' calls in
// turn at fresh seeds.
const Call& StressEngine::call_of(long k, std::uint64_t* seed) const {
  if (k >= 0) {
    *seed = settings_.seed + static_cast<std::uint64_t>(k);
    return def_.stress[static_cast<std::size_t>(k) % def_.stress.size()];
  }
  const auto j = static_cast<std::size_t>(-(k + 1));
  *seed = kFreshSeeds + settings_.seed + j;
  return *group_calls_[j % group_calls_.size()].first;
}

StressEngine::Round StressEngine::round(long k) const {
  if (memo_)
    if (auto r = memo_->find(k)) return *r;
  std::uint64_t seed = 0;
  const Call& call = call_of(k, &seed);
  const std::string what = "'" + call.text + "' with seed=" + std::to_string(seed);
  Round r;
  r.args = k >= 0 ? validator_args_
                  : output_validator_args(def_, group_calls_[static_cast<std::size_t>(-(k + 1)) % group_calls_.size()].second);
  r.input = generate(call, seed);
  if (!valid(r.input)) throw std::runtime_error("generator call " + what + " made a file the validator rejects");
  const auto t0 = Clock::now();
  r.reference = reference_run(r.input, "the file of " + what, nullptr, false, &r.args);
  r.seconds = since(t0);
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
      const auto why = judged(s.name, r.input, r.reference, judged_run(s, r.input, answer_of(r.reference), false, &r.args), hunting);
      if (!why) continue;
      std::uint64_t seed = 0;
      const Call& call = call_of(k, &seed);
      result.rounds = k - first + 1;
      result.found = Found{s.name, k, &call, seed, *why, r.input};
      result.seconds = since(start);
      return result;
    }
  }
  result.seconds = since(start);
  return result;
}

ShrinkReport StressEngine::shrink(const Subject& s, const std::string& input, bool hunting, const ShrinkWatch& watch,
                                  std::optional<Clock::time_point> deadline,
                                  const std::vector<std::string>* args) const {
  if (!format_) throw StressUsage(def_.id + "/problem.yaml declares no input layout (input:), which shrinking needs");
  const auto keep = [&](const std::string& text) {
    if (!valid(text)) return false;
    std::string answer;
    Run ref;
    try {
      ref = reference_run(text, "a shrunk file", &answer, false, args);
    } catch (const ReferenceNotAccepted&) {
      return false;  // a smaller file the reference cannot answer says nothing of the program
    }
    return judged(s.name, text, ref, judged_run(s, text, answer, false, args), hunting).has_value();
  };
  const auto t0 = Clock::now();
  const Shrunk shrunk = jury::shrink(*format_, input, keep, watch, deadline);
  return {shrunk.input, shrunk.steps, shrunk.tries, since(t0), shrunk.stopped};
}

Replay StressEngine::replay(const Subject& s, const std::string& input, bool hunting,
                            const std::vector<std::string>* args) const {
  Replay r;
  std::string answer;
  r.reference = reference_run(input, "the shrunk file", &answer, judge_.interactive, args);
  for (int attempt = 0; attempt < 50 && !r.why; ++attempt) {
    r.program = judged_run(s, input, answer, judge_.interactive, args);
    r.why = judged(s.name, input, r.reference, r.program, hunting);
  }
  return r;
}

JudgeSweep StressEngine::judge(const Subject& s, const std::string& primes, int jobs) const {
  if (!def_.declares_strategy("prime_judge_sweep") && !def_.declares_strategy("prime_judge_adversary"))
    throw StressUsage(def_.id + "/problem.yaml declares no stress_strategies of the hidden prime's judge");
  const Bound* q = def_.bound("queries");
  const std::string queries = q && q->max && q->max->value ? std::to_string(*q->max->value) : "0";
  JudgeSweep out;
  if (def_.declares_strategy("prime_judge_sweep")) {
    std::vector<std::string> sweep{primes.empty() ? "--all" : "--primes"};
    if (!primes.empty()) sweep.push_back(primes);
    if (jobs > 0) sweep.insert(sweep.end(), {"--jobs", std::to_string(jobs)});
    sweep.insert(sweep.end(), {"--queries", queries, "--json"});
    const ck::RunResult r = ck::run_judge(path("prime_judge"), sweep, s.argv, std::chrono::hours(2), settings_.cpu);
    try {
      out.sweep = nlohmann::json::parse(r.out);
    } catch (const nlohmann::json::exception&) {
      throw std::runtime_error("the judge's sweep of " + s.name + " gave no summary: " + last_line(r.err));
    }
  }
  if (def_.declares_strategy("prime_judge_adversary")) {
    const ck::RunResult ar = ck::run_judge(path("prime_judge"), {"--adaptive", "--queries", queries, "--json"}, s.argv,
                                           std::chrono::hours(2), settings_.cpu);
    try {
      out.adaptive = nlohmann::json::parse(ar.out);
    } catch (const nlohmann::json::exception&) {
      throw std::runtime_error("the judge's adversary gave no verdict for " + s.name + ": " + last_line(ar.err));
    }
  }
  return out;
}

// A failure seen once, judged again (a run starved past its limit on a busy machine is none),
// then shrunk as far as the deadline lets it.
std::optional<Distinction> StressEngine::confirmed(const Subject& s, const std::string& input, std::string how,
                                                   Clock::time_point deadline,
                                                   const std::vector<std::string>* args) const {
  const Replay again = replay(s, input, false, args);
  if (!again.why) return std::nullopt;
  Distinction d{input, *again.why, std::move(how)};
  if (format_ && settings_.shrink) {
    const ShrinkReport shrunk = shrink(s, d.input, false, {}, deadline, args);
    if (shrunk.input != d.input) {
      const Replay small = replay(s, shrunk.input, false, args);
      if (small.why) {
        d.how += fmt::format(", shrunk from {} to {} bytes{}", d.input.size(), shrunk.input.size(),
                             shrunk.stopped ? " (as far as the time allowed)" : "");
        d.input = shrunk.input;
        d.why = *small.why;
      }
    }
  }
  return d;
}

std::optional<Distinction> StressEngine::tell_apart(const Subject& s, double seconds, std::string* tried) const {
  TellApartRequest request;
  request.seconds = seconds;
  request.counts = false;
  Apart a = tell_apart(s, request);
  if (tried) *tried = a.tried;
  return std::move(a.difference);
}

Apart StressEngine::tell_apart(const Subject& s, const TellApartRequest& request) const {
  const auto start = Clock::now();
  Apart apart;
  apart.counted = count_name_;
  std::vector<std::string> tried;
  const bool generic = !def_.stress.empty();
  // The strategies first; they share the budget with the rounds when there are both.
  if (!def_.stress_strategies.empty()) {
    const double share = generic ? request.seconds / 2 : request.seconds;
    apart.difference = strategies(s, request, share, apart, tried);
    if (apart.difference || !generic) {
      apart.tried = joined(tried, ", ") + fmt::format(" in {:.1f} s", since(start));
      return apart;
    }
  }
  if (!generic) {
    apart.tried = "nothing (no stress: calls)";
    return apart;
  }
  // Rounds: the small calls, and the groups' calls while they have had no more time than the
  // small ones and the next one's price (the reference's time on it, once known) fits.
  const std::string baseline = request.baseline ? joined(request.baseline->argv) : std::string();
  const bool counting = request.counts && judge_.interactive && !count_name_.empty();
  const auto count_of = [&](const Run& r) {
    const auto it = r.counts.find(count_name_);
    return it == r.counts.end() ? -1LL : it->second;
  };
  double small_time = 0, large_time = 0;
  long small = 0, large = 0;
  const auto say = [&] {
    std::string t = fmt::format("{} rounds of stress", small);
    if (!group_calls_.empty()) t += fmt::format(" and {} of the groups' calls at fresh seeds", large);
    return t;
  };
  while (since(start) < request.seconds) {
    bool take_large = !group_calls_.empty() && large_time <= small_time;
    const long key = take_large ? -(large + 1) : small;
    if (take_large && memo_) {
      const auto known = memo_->find(key);
      if (known && since(start) + known->seconds > request.seconds) take_large = false;
    }
    const long k = take_large ? -(large + 1) : small;
    const auto t0 = Clock::now();
    const Round r = round(k);
    const Run got = judged_run(s, r.input, answer_of(r.reference), false, &r.args);
    if (counting) {
      InputCounts c{r.input, count_of(got), request.baseline ? -1 : count_of(r.reference), -1};
      if (request.baseline) {
        std::optional<Run> b = memo_ ? memo_->find_run(baseline, k) : std::nullopt;
        if (!b) {
          b = judged_run(*request.baseline, r.input, answer_of(r.reference), false, &r.args);
          if (memo_) memo_->keep_run(baseline, k, *b);
        }
        c.baseline = count_of(*b);
      }
      apart.counts.push_back(std::move(c));
    }
    (take_large ? large_time : small_time) += since(t0);
    (take_large ? large : small) += 1;
    const auto why = judged(s.name, r.input, r.reference, got, false);
    if (!why) continue;
    std::uint64_t seed = 0;
    const Call& call = call_of(k, &seed);
    const std::string how =
        k >= 0 ? fmt::format("stress round {} ('{}', seed={})", k + 1, call.text, seed)
               : fmt::format("the groups' call '{}' at the fresh seed={}", call.text, seed);
    // Shrinking gets what is left of the budget, and at least 10 s.
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(
                                             1000 * std::max(10.0, request.seconds - since(start))));
    if (auto d = confirmed(s, r.input, how, deadline, &r.args)) {
      apart.difference = std::move(d);
      break;
    }
  }
  tried.push_back(say());
  apart.tried = joined(tried, ", ") + fmt::format(" in {:.1f} s", since(start));
  return apart;
}

// The hidden prime's judge (prime_judge): its adversary, then its sweep over pieces of the
// primes, half of them growing from the bottom of the range (where the small moduli's
// interplay is), the other half spread over it (the top first, then the middle, the quarters,
// the eighths, ...), each about kPiecePrimes primes, while the budget lasts (the first bottom
// piece and the top one in any case). The pieces are
// the same from run to run, so the reference's and the baseline's sweeps of a piece are made
// once per memo.
std::optional<Distinction> StressEngine::strategies(const Subject& s, const TellApartRequest& request,
                                                    double seconds, Apart& apart,
                                                    std::vector<std::string>& tried) const {
  const auto start = Clock::now();
  const Bound* q = def_.bound("queries");
  const std::string queries = q && q->max && q->max->value ? std::to_string(*q->max->value) : "0";
  const auto limits = [&](const std::optional<RunPolicy>& own) {
    const RunPolicy& p = own ? *own : judge_.policy;
    return std::vector<std::string>{"--queries", queries, "--time", fmt::format("{:.3f}", p.wall_cut()),
                                    "--memory", std::to_string(p.memory_mib), "--json"};
  };
  const auto who = [](const std::vector<std::string>& argv) { return joined(argv); };
  // The judge on one program: the summary, and with a counts file the questions per prime.
  const auto judge = [&](const Subject& who_runs, std::vector<std::string> options, bool per_prime) {
    const std::vector<std::string>& argv = who_runs.argv;
    const std::string& name = who_runs.name;
    const ck::TempDir dir("ck-sweep");
    if (per_prime) options.insert(options.end(), {"--counts", (dir / "counts.txt").string()});
    const std::vector<std::string> limit = limits(who_runs.policy);
    options.insert(options.end(), limit.begin(), limit.end());
    const ck::RunResult r = ck::run_judge(path("prime_judge"), options, argv, std::chrono::seconds(3600), settings_.cpu);
    StressMemo::Piece p;
    try {
      p.summary = per_prime ? nlohmann::json::parse(r.out) : ck::read_verdict(r.out);
    } catch (const std::exception& e) {
      throw std::runtime_error("prime_judge " + joined(options) + " gave no verdict for " + name + " (" +
                               r.status.describe() + (r.err.empty() ? std::string() : ": " + last_line(r.err)) + ")");
    }
    if (per_prime) {
      std::ifstream in(dir / "counts.txt");
      std::string x, verdict;
      long long n = 0;
      while (in >> x >> n >> verdict) p.counts.emplace_back(x + "\n", n);
    } else {
      p.counts.emplace_back("adaptive\n", p.summary.value("queries", -1LL));
    }
    return p;
  };
  // A piece for the reference or the baseline: from the memo when it has it.
  const auto known = [&](const Subject& other, const std::string& what, const std::vector<std::string>& options,
                         bool per_prime) {
    if (memo_)
      if (auto p = memo_->find_piece(who(other.argv), what)) return *p;
    StressMemo::Piece p = judge(other, options, per_prime);
    if (memo_) memo_->keep_piece(who(other.argv), what, p);
    return p;
  };
  // The counts of one piece: the subject's, and the baseline's or (without one) the reference's,
  // by input.
  const auto gather = [&](const StressMemo::Piece& mine, const std::string& what, const std::vector<std::string>& options,
                          bool per_prime) {
    if (!request.counts) return;
    const StressMemo::Piece other = request.baseline ? known(*request.baseline, what, options, per_prime)
                                                     : known(Subject{def_.reference, reference()}, what, options, per_prime);
    const std::map<std::string, long long> by(other.counts.begin(), other.counts.end());
    for (const auto& [input, n] : mine.counts) {
      const auto o = by.find(input);
      const long long theirs = o == by.end() ? -1 : o->second;
      apart.counts.push_back({input, n, request.baseline ? -1 : theirs, request.baseline ? theirs : -1});
    }
  };

  if (def_.declares_strategy("prime_judge_adversary")) {
    tried.push_back("the judge's adversary");
    const StressMemo::Piece a = judge(s, {"--adaptive"}, false);
    gather(a, "adaptive", {"--adaptive"}, false);
    if (a.summary.value("verdict", std::string()) != "accepted")
      return Distinction{"adaptive\n",
                         a.summary.value("verdict", std::string()) + ": " + a.summary.value("detail", std::string()),
                         "the judge's adversary"};
  }
  if (!def_.declares_strategy("prime_judge_sweep")) return std::nullopt;
  const Bound* x = def_.bound("x");
  long long from = *x->min->value, to = *x->max->value;
  if (!settings_.primes.empty()) {
    const std::size_t dots = settings_.primes.find("..");
    try {
      if (dots == std::string::npos) throw std::invalid_argument(settings_.primes);
      from = std::max(from, std::stoll(settings_.primes.substr(0, dots)));
      to = std::min(to, std::stoll(settings_.primes.substr(dots + 2)));
    } catch (const std::exception&) {
      throw StressUsage("the primes '" + settings_.primes + "' are not a range A..B");
    }
    if (from > to) throw StressUsage("the primes '" + settings_.primes + "' leave nothing of x's range");
  }
  // About kPiecePrimes primes near y: one number in ln(y) is a prime.
  const auto width = [](long long y) {
    return std::max(50LL, static_cast<long long>(kPiecePrimes * std::log(std::max(3.0, static_cast<double>(y)))));
  };
  std::vector<std::pair<long long, long long>> swept;  // the pieces swept, for the message
  long long bottom = from;                              // where the next bottom piece starts
  std::vector<std::pair<long long, long long>> covered; // sorted, disjoint
  const auto uncovered = [&](long long a, long long b) {  // [a, b] less what is swept: its first gap
    for (const auto& [c0, c1] : covered) {
      if (c1 < a || c0 > b) continue;
      if (c0 <= a) a = c1 + 1;
      else b = std::min(b, c0 - 1);
      if (a > b) return std::pair{a, a - 1};
    }
    return std::pair{a, b};
  };
  const auto cover = [&](long long a, long long b) {
    covered.emplace_back(a, b);
    std::sort(covered.begin(), covered.end());
    std::vector<std::pair<long long, long long>> merged;
    for (const auto& c : covered) {
      if (!merged.empty() && c.first <= merged.back().second + 1) merged.back().second = std::max(merged.back().second, c.second);
      else merged.push_back(c);
    }
    covered = std::move(merged);
  };
  // The spread pieces' places: the top, then the fractions 1/2, 1/4, 3/4, 1/8, ...
  long long depth = 0, index = 1;  // fraction index / 2^depth
  bool top_done = false, from_bottom = true;
  const auto next_spread = [&]() -> std::optional<std::pair<long long, long long>> {
    for (int guard = 0; guard < 1 << 20; ++guard) {
      long long a = 0, b = 0;
      if (!top_done) {
        top_done = true;
        a = std::max(from, to - width(to) + 1);
        b = to;
      } else {
        if (index >= (1LL << depth)) {
          ++depth;
          index = 1;
          if ((to - from) >> depth < 4) return std::nullopt;  // the fractions are as dense as the numbers
        }
        const long long at = from + static_cast<long long>(static_cast<double>(to - from) * static_cast<double>(index) /
                                                             static_cast<double>(1LL << depth));
        index += 2;
        a = std::max(from, at - width(at) / 2);
        b = std::min(to, a + width(at) - 1);
      }
      const auto gap = uncovered(a, b);
      if (gap.first <= gap.second) return gap;
    }
    return std::nullopt;
  };
  long primes = 0, spread = 0;
  const auto spread_text = [&] {
    long long up_to = from - 1;  // the bottom swept without a gap
    for (const auto& [a, b] : covered)
      if (a <= up_to + 1) up_to = std::max(up_to, b);
    return fmt::format("{} primes: every one from {} to {}, and {} pieces spread up to {}", primes, from, up_to,
                       spread, to);
  };
  tried.push_back("its sweep");
  const std::size_t sweep_at = tried.size() - 1;
  // The bottom piece and the top one whatever the budget: the two ends are never left out.
  while (swept.size() < 2 || since(start) < seconds) {
    std::optional<std::pair<long long, long long>> piece;
    bool spread_piece = false;
    if (from_bottom) {
      const auto gap = uncovered(bottom, std::min(to, bottom + width(bottom) - 1));
      if (gap.first <= gap.second) piece = gap;
      bottom = std::min(to, bottom + width(bottom) - 1) + 1;
    }
    if (!piece) {
      piece = next_spread();
      spread_piece = piece.has_value();
    }
    if (!piece && !from_bottom) {
      const auto gap = uncovered(bottom, std::min(to, bottom + width(bottom) - 1));
      if (gap.first <= gap.second) piece = gap;
      bottom = std::min(to, bottom + width(bottom) - 1) + 1;
    }
    from_bottom = !from_bottom;
    if (!piece) {
      if (bottom > to) break;  // every number of the range swept
      continue;
    }
    const auto [a0, b0] = *piece;
    cover(a0, b0);
    const std::string range = fmt::format("{}..{}", a0, b0);
    // A piece that holds no prime is refused by the judge: nothing to sweep there.
    bool any = false;
    for (long long y = std::max(2LL, a0); y <= b0 && !any; ++y) {
      bool prime = y >= 2;
      for (long long d = 2; d * d <= y && prime; ++d) prime = y % d != 0;
      any = prime;
    }
    if (!any) continue;
    const std::vector<std::string> options{"--primes", range, "--jobs", "1"};
    const StressMemo::Piece mine = judge(s, options, true);
    swept.emplace_back(a0, b0);
    primes += mine.summary.value("runs", 0L);
    if (spread_piece) ++spread;
    gather(mine, range, options, true);
    tried[sweep_at] = "its sweep over " + spread_text();
    const auto failed = mine.summary.value("first_not_accepted", nlohmann::json::array());
    if (mine.summary.value("not_accepted", 0L) > 0 && !failed.empty())
      return Distinction{std::to_string(failed[0].value("x", 0LL)) + "\n", failed[0].value("report", std::string()),
                         "the judge's sweep over the primes " + range};
  }
  if (swept.empty()) tried.pop_back();
  return std::nullopt;
}

}  // namespace jury
