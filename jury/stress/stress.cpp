/*
 * Feeds generated inputs to a reference program and to the programs under test, and reports the
 * first input on which one is judged otherwise. A round number picks a generator call and a seed;
 * the file must pass the validator and the reference must be accepted on it before a subject's run
 * means anything. One-off searches stop at the first difference, while the budgeted comparison
 * tries the problem's own strategies first, then alternates small and large rounds and has a
 * failure replayed before it is shrunk. The round number is also the memo's key, and the memo and
 * the lazily filled reference command are each guarded by a mutex.
 */
#include "stress/stress.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "base/files.h"
#include "judging/programs.h"
#include "process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace jury {
namespace {

using Clock = std::chrono::steady_clock;

// The groups' calls run at seeds from here on: fresh, none of the tests' own.
constexpr std::uint64_t kFreshSeeds = 1000000000;

// The steady clock keeps a change of the system time from stretching or cutting a budget.
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A final newline adds no empty line: "1\n2\n" gives two lines, "1\n\n" gives "1" and an empty
// one, and empty text gives none.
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
  // "random seed=0 t=5" and "random seed=9 t=5" both become "random t=5", so the constructor keeps
  // only the first of them.
  std::string s = c.generator;
  for (const auto& [k, v] : c.args)
    if (k != "seed") s += " " + k + "=" + v;
  return s;
}

}  // namespace

// Returns a pointer into counts, which holds only as long as that vector is neither changed nor
// destroyed.
const InputCounts* Apart::first_count_difference() const {
  for (const InputCounts& c : counts) {
    // A negative count means nothing was counted, so the baseline is used when it has a count and
    // the reference otherwise. With program 12, reference 10 and baseline -1 the input is
    // returned; with program -1 it is passed over.
    const long long other = c.baseline >= 0 ? c.baseline : c.reference;
    if (c.program >= 0 && other >= 0 && c.program != other) return &c;
  }
  return nullptr;
}

// Hands out a copy, so the caller works on the round after the lock is released, whatever other
// threads add meanwhile.
std::optional<StressMemo::Round> StressMemo::find(long k) const {
  std::lock_guard lock(mutex_);
  const auto it = rounds_.find(k);
  if (it == rounds_.end()) return std::nullopt;
  return it->second;
}

// emplace leaves an existing entry alone: when two threads make the same round at once, the first
// one stored stays and the second is dropped.
void StressMemo::keep(long k, const Round& r) {
  std::lock_guard lock(mutex_);
  rounds_.emplace(k, r);
}

// Runs are keyed by program and round together, so two baselines on the same round do not mix.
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

// The definition is held by reference, and group_calls_ points into it, so it must outlive the
// engine and its groups must not change meanwhile.
StressEngine::StressEngine(const Definition& def, const Places& places, StressSettings settings,
                           std::shared_ptr<StressMemo> memo)
    : def_(def),
      places_(places),
      settings_(std::move(settings)),
      format_(format_for(def)),
      judge_(judge_of(def, places)),
      memo_(std::move(memo)) {
  // This must come before the copy below, so that the reference's token run gets the same time
  // limit as the judged programs. Zero leaves the definition's limit in place.
  if (settings_.time_limit > 0) judge_.policy.time_limit = settings_.time_limit;
  token_judge_ = judge_;
  token_judge_.interactive = false;
  token_judge_.output_validator.clear();
  // Groups are walked in order and the first call of each shape wins. The group's name is kept
  // beside it because round() needs that group's output validator arguments.
  std::set<std::string> shapes;
  for (const Group& g : def_.groups)
    for (const TestEntry& t : g.tests)
      if (t.call && shapes.insert(shape(*t.call)).second) group_calls_.emplace_back(&*t.call, g.name);
  validator_args_ = def_.output_validator_args;
  // With an output checker these arguments are the checker's own, so they are parsed as token
  // comparison options only when there is none.
  if (judge_.output_validator.empty()) token_options_ = parse_default_validator_args(validator_args_);
  // The protocol bound's name goes first, then "queries" for the prime_judge strategies. Otherwise
  // the name stays empty, which turns off the counting in tell_apart.
  if (const Bound* b = def_.protocol_bound()) count_name_ = b->name;
  else if (def_.declares_strategy("prime_judge_sweep") || def_.declares_strategy("prime_judge_adversary"))
    count_name_ = "queries";
}

const std::vector<std::string>& StressEngine::reference() const {
  std::lock_guard lock(reference_mutex_);
  // Filled on first use. Once it is non-empty the vector is not written again, so the returned
  // reference can be read after the lock is gone; if program_command throws, the next call tries
  // again.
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
  // Exit code 42 accepts the file and 43 rejects it. Any other end, a timeout or crash included,
  // says nothing about the file and so throws instead of counting as a rejection.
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
  // The policy is changed on a copy, since judge_ is shared by all runs of this engine.
  Judge own = judge_;
  own.policy = *policy;
  return judge_run(own, argv, dir / "test.in", dir / "test.ans", request);
}

// A batch round's answer file: the reference's output (an interactive test's is empty).
std::string StressEngine::answer_of(const Run& reference) const { return judge_.interactive ? "" : reference.output; }

// The reference judged on a file (`what` names the file in messages). A batch reference runs
// once under the policy to give its answer; where the problem has an output checker, the
// checker then judges that output with itself as the answer file: it must accept it.
Run StressEngine::reference_run(const std::string& input, const std::string& what, std::string* answer,
                                bool transcript, const std::vector<std::string>* args) const {
  // Two exception types, because callers treat them differently: shrink() catches
  // ReferenceNotAccepted and drops the candidate file, while StressJudgeError passes through it
  // and ends the search.
  const auto fail = [&](const Run& r, std::string_view by) {
    if (r.verdict == Verdict::judge_error)
      throw StressJudgeError(def_.output_validator->program + " (the " + std::string(by) + ") on " + what +
                       " judging the reference " + def_.reference + ": " + r.detail);
    throw ReferenceNotAccepted("the reference " + def_.reference + " is not accepted on " + what + ": " +
                               verdict_text(r));
  };
  const char* by = judge_.interactive ? "interactor" : "output checker";
  // The interactor's verdict is all there is to check here: one run settles it, and the answer
  // handed back is empty.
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
  // The mismatch with the empty answer file was expected, so the wrong_answer and its detail are
  // wiped before the run is passed on as the accepted reference.
  r.verdict = Verdict::accepted;
  r.detail.clear();
  if (!judge_.output_validator.empty()) {
    // The checker on the reference's output, with that output as the answer file.
    write_file(dir / "test.ans", r.output);
    request.validator_args = args ? *args : validator_args_;
    const Run c = judge_output(judge_, dir / "test.in", dir / "test.ans", r.output, request);
    if (c.verdict != Verdict::accepted) {
      // A rejection is reported as the checker disagreeing with the reference's own answer; other
      // verdicts get the general messages of fail().
      if (c.verdict == Verdict::wrong_answer)
        throw ReferenceNotAccepted("the output checker " + def_.output_validator->program +
                                   " rejects the reference's own answer on " + what + ": " + c.detail);
      fail(c, by);
    }
    // The first run was made without the checker, so the checker's message and counts are carried
    // over to the run that is returned.
    r.message = c.message;
    r.counts = c.counts;
  }
  if (answer) *answer = r.output;
  return r;
}

// Whether case k of a file lies in the program's declared domain.
bool StressEngine::inside(const std::string& program, const TestCase& c, const std::vector<std::string>& ref_lines,
                          std::size_t k) const {
  const auto d = def_.divergences.find(program);
  // A program without declared divergences has no domain to leave, so each of its cases counts.
  if (d == def_.divergences.end()) return true;
  for (const auto& [name, range] : d->second.ranges) {
    // The name "answer" stands for the reference's line k read as a number; other names are looked
    // up in the case itself. The case is inside only if all ranges hold.
    if (name == "answer") {
      long long v = 0;
      if (k >= ref_lines.size()) return false;
      try {
        std::size_t used = 0;
        v = std::stoll(ref_lines[k], &used);
        // stoll stops at the first character that is not part of the number: for "12 7" it uses 2
        // of 4 characters, so the line is no single integer and the case lies outside.
        if (used != ref_lines[k].size()) return false;
      } catch (const std::exception&) {
        // A line that is not a number, or one too large for long long, also puts the case outside.
        return false;
      }
      if (!range.contains(v)) return false;
    } else {
      // A name may yield several values in one case; a single one out of range is enough to
      // exclude it.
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
  // Only a wrong answer under the token comparison can be traced to single cases. A crash, a
  // timeout or a checker's rejection concerns the whole file.
  const bool token_answer = !judge_.interactive && judge_.output_validator.empty() && got.verdict == Verdict::wrong_answer;
  const auto file = format_ ? format_->parse(input) : std::nullopt;
  // Without a layout (or a file outside it) there are no cases: the whole file counts.
  if (!file) return why;
  // Hunting ignores the declared domain, so a difference on any case is then reported.
  const bool declared = !hunting && def_.divergences.contains(program);
  const auto ref_lines = lines(ref.output);
  bool all_inside = true;
  for (std::size_t k = 0; k < file->cases.size(); ++k)
    all_inside = all_inside && inside(program, file->cases[k], ref_lines, k);
  // For a declared program one case outside its domain is enough to discard such a failure, since
  // nothing tells which case caused it.
  if (!token_answer) return !declared || all_inside ? std::optional(why) : std::nullopt;
  // The answers case by case (one line each): the first that differs inside the domain.
  const auto got_lines = lines(got.output);
  // With reference lines "3", "5" and program lines "3", "6", case 1 agrees and case 2 is reported
  // as k + 1 = 2. If case 2 lies outside the domain, the loop goes on to the next case.
  for (std::size_t k = 0; k < file->cases.size(); ++k) {
    const std::string mine = k < got_lines.size() ? got_lines[k] : std::string("(no line)");
    const std::string theirs = k < ref_lines.size() ? ref_lines[k] : std::string("(no line)");
    if (default_validator_difference(mine, theirs, token_options_) &&
        (!declared || inside(program, file->cases[k], ref_lines, k)))
      return fmt::format("test case {}: {} answers {}, the reference {}", k + 1, program, mine, theirs);
  }
  // Surplus lines belong to no case, so they are reported without asking for the domain.
  if (got_lines.size() > file->cases.size()) return std::string("more answer lines than test cases");
  // Every line agrees by itself, yet the whole output is judged wrong (its blanks, with the
  // validator's options): the judge's reason, where the file lies in the domain.
  return !declared || all_inside ? std::optional(why) : std::nullopt;
}

std::string StressEngine::generate(const Call& call, std::uint64_t seed) const {
  std::vector<std::string> argv{path(def_.generator), call.generator};
  // Only an argument named seed is replaced by the round's seed; a call that has none runs as
  // written, the same in each of its rounds.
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
  // The modulo needs a non-empty list; search() and tell_apart() check for that before they ask
  // for a round. With settings.seed 1 and three calls, round 4 gets seed 5 and call 4 % 3 = 1.
  if (k >= 0) {
    *seed = settings_.seed + static_cast<std::uint64_t>(k);
    return def_.stress[static_cast<std::size_t>(k) % def_.stress.size()];
  }
  // Round -1 gives j = 0 and round -3 gives j = 2, so with settings.seed 1 round -3 runs at seed
  // 1000000003.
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
  // A group's call is judged with its group's arguments, found by the same index that call_of
  // uses; the two must stay in step.
  r.args = k >= 0 ? validator_args_
                  : output_validator_args(def_, group_calls_[static_cast<std::size_t>(-(k + 1)) % group_calls_.size()].second);
  r.input = generate(call, seed);
  if (!valid(r.input)) throw std::runtime_error("generator call " + what + " made a file the validator rejects");
  // Only the reference's judging is timed, not the generator or the validator. tell_apart reads
  // this figure as the price of a large round.
  const auto t0 = Clock::now();
  r.reference = reference_run(r.input, "the file of " + what, nullptr, false, &r.args);
  r.seconds = since(t0);
  // Reached only when the file was valid and the reference accepted, so a failed round is not
  // remembered.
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
    // With a positive count the time plays no part; with count 0 the clock is read between rounds,
    // so a round under way is finished first.
    if ((count > 0 && k - first >= count) || (count == 0 && elapsed >= seconds)) {
      result.rounds = k - first;
      break;
    }
    if (tick) tick(k, elapsed);
    const Round r = round(k);
    // The subjects share one file and one reference run. The first in the list to differ ends the
    // search, and those after it are not run on this round.
    for (const Subject& s : subjects) {
      const auto why = judged(s.name, r.input, r.reference, judged_run(s, r.input, answer_of(r.reference), false, &r.args), hunting);
      if (!why) continue;
      std::uint64_t seed = 0;
      const Call& call = call_of(k, &seed);
      // The failing round is included: starting at first = 10 and failing at k = 12 gives 3
      // rounds.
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
  // Decides whether a smaller candidate still shows the fault. Validity comes first, then the
  // reference is run afresh because each candidate has its own answer, and only then the program.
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
  // The qualifier is needed: inside this class the plain name finds the member function, not the
  // free one that does the shrinking.
  const Shrunk shrunk = jury::shrink(*format_, input, keep, watch, deadline);
  return {shrunk.input, shrunk.steps, shrunk.tries, since(t0), shrunk.stopped};
}

Replay StressEngine::replay(const Subject& s, const std::string& input, bool hunting,
                            const std::vector<std::string>* args) const {
  Replay r;
  std::string answer;
  r.reference = reference_run(input, "the shrunk file", &answer, judge_.interactive, args);
  // Stops at the first run that differs, so r.program is the run that r.why describes. If no run
  // differs, it holds the last of the 50 and r.why stays empty.
  for (int attempt = 0; attempt < 50 && !r.why; ++attempt) {
    r.program = judged_run(s, input, answer, judge_.interactive, args);
    r.why = judged(s.name, input, r.reference, r.program, hunting);
  }
  return r;
}

// A failure seen once, judged again (a run starved past its limit on a busy machine is none),
// then shrunk as far as the deadline lets it.
std::optional<Distinction> StressEngine::confirmed(const Subject& s, const std::string& input, std::string how,
                                                   Clock::time_point deadline,
                                                   const std::vector<std::string>* args) const {
  // The replay and the shrinking use hunting = false, so a declared program's differences outside
  // its domain do not count here.
  const Replay again = replay(s, input, false, args);
  if (!again.why) return std::nullopt;
  Distinction d{input, *again.why, std::move(how)};
  if (format_ && settings_.shrink) {
    const ShrinkReport shrunk = shrink(s, d.input, false, {}, deadline, args);
    if (shrunk.input != d.input) {
      // A candidate may have failed only by chance while shrinking, so the result is replayed too;
      // if it does not fail again, the original input and reason stay.
      const Replay small = replay(s, shrunk.input, false, args);
      if (small.why) {
        // The text is extended before d.input is overwritten, because it quotes the size of the
        // old input.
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
  // The explicit move matters: a member of a local object is not moved from on return by itself.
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
    // A budget of 3 s gives the strategies 1.5 s when rounds follow. The rounds are measured
    // against the full budget from the common start, so time the strategies leave over goes to
    // them.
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
  // A run without the count gives -1, which first_count_difference() reads as nothing counted.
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
  // The budget is checked only between rounds, so the last round and the confirming of a failure
  // can run past it.
  while (since(start) < request.seconds) {
    // Both times start at 0, so a large round goes first. If it took 0.8 s, small rounds follow
    // until their sum reaches 0.8 s, and then the next large one is due.
    bool take_large = !group_calls_.empty() && large_time <= small_time;
    const long key = take_large ? -(large + 1) : small;
    if (take_large && memo_) {
      // The price is known only if the memo already holds the round. One that no longer fits gives
      // way to a small round; an unknown one is tried.
      const auto known = memo_->find(key);
      if (known && since(start) + known->seconds > request.seconds) take_large = false;
    }
    // Worked out again because take_large may just have been withdrawn.
    const long k = take_large ? -(large + 1) : small;
    const auto t0 = Clock::now();
    const Round r = round(k);
    const Run got = judged_run(s, r.input, answer_of(r.reference), false, &r.args);
    if (counting) {
      // With a baseline the reference's count is left at -1, as the comparison is then between the
      // subject and the baseline.
      InputCounts c{r.input, count_of(got), request.baseline ? -1 : count_of(r.reference), -1};
      if (request.baseline) {
        std::optional<Run> b = memo_ ? memo_->find_run(baseline, k) : std::nullopt;
        // The baseline's run depends only on the round, so with a memo the searches for other
        // subjects reuse it instead of running it again.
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
    // A failure that the replay cannot show again is dropped, and the loop goes on with the next
    // round while the budget lasts.
    if (auto d = confirmed(s, r.input, how, deadline, &r.args)) {
      apart.difference = std::move(d);
      break;
    }
  }
  tried.push_back(say());
  apart.tried = joined(tried, ", ") + fmt::format(" in {:.1f} s", since(start));
  return apart;
}

}  // namespace jury
