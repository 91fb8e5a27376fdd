// The stress strategies a problem declares (stress_strategies): the hidden prime's judge, its
// sweep over a range of primes and its adversary, for `jury stress` (judge()) and for
// tell_apart (strategies()). Only a problem that declares them runs prime_judge.
// Tested by stress_test (TellApart.SweepsTheHiddenPrimesWholeRangeWithTheCounts) and mutate_test.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "base/files.h"
#include "judge_run.h"
#include "process.h"
#include "stress/stress.h"
#include "temp_dir.h"

namespace jury {
namespace {

using Clock = std::chrono::steady_clock;

// A piece of the judge's sweep holds about this many primes.
constexpr double kPiecePrimes = 24;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

}  // namespace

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
