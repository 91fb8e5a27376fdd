// The loop over the mutants that a problem's and a package's mutation runs share; see
// mutant_runs.h.
#include "mutation/mutant_runs.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <map>
#include <mutex>

#include "base/parallel.h"

namespace fs = std::filesystem;

namespace jury {
namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The line of `text` around byte `at`, without its leading blanks.
std::string line_at(std::string_view text, std::size_t at) {
  // The search starts one byte before `at`, so a newline at `at` itself ends the line instead of
  // starting it. In "a\n  b=1;\nc" with `at` 4, the newline found is at 1 and the next at 8, which
  // gives "b=1;".
  const std::size_t b = text.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = b == std::string_view::npos || at == 0 ? 0 : b + 1;
  std::size_t to = text.find('\n', at);
  if (to == std::string_view::npos) to = text.size();
  std::string_view line = text.substr(from, to - from);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return std::string(line);
}

// Keeps a mutant that spans lines on one line of output. The limit includes the dots: at width 80,
// a longer text keeps 77 characters. `width` must be at least 3, or the subtraction wraps around.
std::string one_line(std::string s, std::size_t width = 80) {
  for (char& c : s)
    if (c == '\n' || c == '\t') c = ' ';
  if (s.size() > width) s = s.substr(0, width - 3) + "...";
  return s;
}

// The mutants' progress, as progress.h draws a phase's (a bar on a terminal; otherwise a line
// at the start, one whenever both a tenth of the work and ten seconds have passed, and the
// last with the phase's time), with how the mutants ended so far.
class Ticker {
 public:
  Ticker(std::string label, std::size_t total) : label_(std::move(label)), total_(total), tty_(::isatty(2) == 1) {
    if (!tty_ && total_ > 0) std::cerr << fmt::format("{}: 0/{}\n", label_, total_) << std::flush;
  }
  // Finishing here too clears the bar or writes the last line when an exception ends the loop
  // early.
  ~Ticker() { finish(); }
  void step(const Tally& t) {
    std::lock_guard lock(m_);
    ++done_;
    counts_ = fmt::format("{} killed, {} survived, {} likely equivalent, {} same binary, {} not covered, {}{} not compiled",
                          t.killed, t.survived, t.equivalent, t.same_binary, t.not_covered,
                          t.weakened > 0 ? fmt::format("{} weakened, ", t.weakened) : std::string(), t.not_compiled);
    if (tty_) {
      constexpr std::size_t width = 30;
      // With 50 of 200 done the bar has 50 * 30 / 200 = 7 marks and an arrow head, then blanks up
      // to 30. A full bar has no head.
      const std::size_t fill = total_ == 0 ? width : done_ * width / total_;
      std::string bar(fill, '=');
      if (fill < width) bar += '>';
      bar.resize(width, ' ');
      // The carriage return redraws in place, and the escape sequence erases what a longer
      // previous line left behind.
      std::cerr << "\r[" << bar << "] " << done_ << "/" << total_ << " " << label_ << ": " << counts_ << "\x1b[K"
                << std::flush;
      return;
    }
    if (done_ >= total_) return;  // the final line says it
    const double now = since(start_);
    // Multiplying instead of dividing the total keeps the tenth exact for small totals: of 200
    // mutants, 20 must have ended since the last line; of 5, one is enough.
    if ((done_ - last_done_) * 10 < total_ || now - last_ < 10) return;
    last_done_ = done_;
    last_ = now;
    std::cerr << fmt::format("{}: {}/{} ({} %), {:.0f} s: {}\n", label_, done_, total_, done_ * 100 / total_, now,
                             counts_)
              << std::flush;
  }
  void finish() {
    std::lock_guard lock(m_);
    // Called both explicitly and by the destructor, so the flag keeps the last line from appearing
    // twice. With no mutants nothing is printed.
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
  // Seconds after start_ at which the last progress line was written.
  double last_ = 0;
  Clock::time_point start_ = Clock::now();
  std::mutex m_;
};

}  // namespace

// Meant to run before the mutants are chosen: chosen_mutants silently yields nothing for an
// unknown name, so a typing error would look like a program without mutants.
void check_operators(const std::vector<std::string>& operators) {
  for (const auto& name : operators) {
    const auto ops = mutation_operators();
    if (std::none_of(ops.begin(), ops.end(), [&](const MutationOperator& m) { return m.name == name; }))
      throw MutateUsage("no operator '" + name + "' (jury mutate --list names them)");
  }
}

// An empty list of operators selects all mutants. The order of make_mutants is kept either way.
std::vector<Mutant> chosen_mutants(std::string_view text, const std::vector<std::string>& operators) {
  std::vector<Mutant> all = make_mutants(text);
  if (operators.empty()) return all;
  std::vector<Mutant> out;
  for (Mutant& m : all)
    if (std::find(operators.begin(), operators.end(), m.op) != operators.end()) out.push_back(std::move(m));
  return out;
}

std::string mutant_list(const std::string& program, const std::string& shown, const std::string& file,
                        std::string_view text, const std::vector<std::string>& operators) {
  const auto mutants = chosen_mutants(text, operators);
  std::string out = fmt::format("{}: {} mutants of {}\n", program, mutants.size(), shown);
  for (const Mutant& m : mutants)
    out += fmt::format("  {}  `{}` -> `{}`\n", mutant_name(file, m),
                       one_line(std::string(text.substr(m.begin, m.end - m.begin)), 400), one_line(m.replacement, 400));
  return out;
}

// Returns test indices by CPU time, then by input size, then in the given order, which the stable
// sort preserves. Times 0.2, 0.1, 0.1 with sizes 5, 9, 3 give 2, 1, 0. `cpu` needs an entry for
// each input, and a missing input file throws.
std::vector<std::size_t> cheapest_first(const std::vector<double>& cpu, const std::vector<fs::path>& inputs) {
  std::vector<std::size_t> order;
  std::vector<std::uintmax_t> size(inputs.size());
  for (std::size_t t = 0; t < inputs.size(); ++t) {
    order.push_back(t);
    size[t] = fs::file_size(inputs[t]);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (cpu[a] != cpu[b]) return cpu[a] < cpu[b];
    return size[a] < size[b];
  });
  return order;
}

std::string coverage_summary(const LineCoverage& c, const std::string& where) {
  const std::string suffix = where.empty() ? "" : " " + where;
  return c.gathered ? fmt::format("{} of {} executable lines run by the tests{}", c.reached(), c.executable(), suffix)
                    : "no coverage" + suffix;
}

// Flattens the mutants of all subjects into one job list, so that workers stay busy across
// subjects, and sorts the results back at the end. Each mutant takes the cheapest way to a
// verdict: no coverage, a failed compile, the program's own binary, a binary already judged, and
// only then hooks.judge.
std::vector<std::vector<MutantResult>> run_mutants(const std::vector<MutationSubject>& subjects,
                                                   const std::vector<std::string>& operators, int jobs,
                                                   const std::string& label, const MutantHooks& hooks,
                                                   MutantRunCounts& counts) {
  std::vector<MutantJob> all;
  for (std::size_t p = 0; p < subjects.size(); ++p)
    for (Mutant& m : chosen_mutants(subjects[p].text, operators)) all.push_back({p, std::move(m)});
  // Sized in advance, so each worker writes its own slot without a lock and no reference into it
  // moves.
  std::vector<MutantResult> results(all.size());

  Tally running;
  std::mutex tally_mutex;
  Ticker ticker(label, all.size());
  std::atomic<std::size_t> compiled{0}, cached{0};
  std::atomic<long> compile_ms{0};
  std::mutex binaries_mutex;
  // Guarded by binaries_mutex. Futures are stored, not results, so a mutant can find a binary
  // whose judging is still under way.
  std::map<std::string, std::shared_future<MutantResult>> by_binary;  // a binary's SHA-256 -> its verdict

  // A mutant's end: its time, and the progress line's counts.
  const auto counted = [&](MutantResult& r, Clock::time_point t0) {
    r.seconds = since(t0);
    Tally now;
    {
      std::lock_guard lock(tally_mutex);
      running.add(r);
      now = running;
    }
    ticker.step(now);
  };

  parallel(all.size(), std::max(1, jobs), [&](std::size_t i, int) {
    const auto t0 = Clock::now();
    const MutantJob& job = all[i];
    const MutationSubject& prog = subjects[job.program];
    const Mutant& m = job.mutant;
    MutantResult& r = results[i];
    r.name = mutant_name(prog.file, m);
    r.program = prog.name;
    r.file = prog.file;
    r.op = std::string(m.op);
    r.line = m.line;
    r.column = m.column;
    r.original = prog.text.substr(m.begin, m.end - m.begin);
    r.replacement = m.replacement;
    // The whole changed source is made even for a mutant that is not compiled, because the
    // report's `after` line is cut from it.
    const std::string text = apply_mutant(prog.text, m);
    r.before = line_at(prog.text, m.begin);
    // The offset from the original text still holds, since the text before the mutation is
    // unchanged.
    r.after = line_at(text, m.begin);

    // A line no test executes: not covered, and neither compiled nor run.
    if (const auto why = hooks.not_covered ? hooks.not_covered(job) : std::nullopt) {
      r.status = MutantStatus::not_covered;
      r.detail = *why;
      return counted(r, t0);
    }

    const MutantBinary b = hooks.build(job, text);
    r.cached = b.cached;
    if (b.cached) {
      ++cached;
    } else {
      ++compiled;
      // Whole milliseconds are summed, so that a plain atomic integer will do; the total is turned
      // back into seconds at the end.
      compile_ms += static_cast<long>(b.seconds * 1000);
    }
    if (!b.binary) {
      r.status = MutantStatus::not_compiled;
      r.detail = b.error;
    } else if (b.sha256 == prog.binary_sha) {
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
        // Looking up and claiming are one step under the lock: of several workers with the same
        // binary, exactly one inserts its future and becomes the judge. The others get the future
        // already there.
        const auto [it, fresh] = by_binary.emplace(b.sha256, mine.get_future().share());
        if (!fresh) first = it->second;
      }
      if (first.valid()) {
        // Waits, outside the lock, until the first mutant is judged, and rethrows if its judging
        // threw. Only the verdict and its evidence are copied; name, place, texts and time remain
        // this mutant's own.
        const MutantResult& same = first.get();
        r.status = same.status;
        r.processor = same.processor;
        r.queries = same.queries;
        r.program_queries = same.program_queries;
        r.test = same.test;
        r.verdict = same.verdict;
        r.detail = same.detail + " (the same binary as " + same.name + ")";
        r.counterexample = same.counterexample;
        r.found_by = same.found_by;
      } else {
        try {
          hooks.judge(job, b, r);
          // Waiting mutants receive a copy taken here, before counted() sets the time.
          mine.set_value(r);
        } catch (...) {
          // Passes the real error to the mutants waiting on this binary; they would otherwise get
          // a broken promise when `mine` is destroyed.
          mine.set_exception(std::current_exception());
          throw;
        }
      }
    }
    counted(r, t0);
  });
  ticker.finish();
  counts.compiled = compiled;
  counts.cached = cached;
  counts.compile_seconds = static_cast<double>(compile_ms) / 1000;

  std::vector<std::vector<MutantResult>> out(subjects.size());
  // Jobs were listed subject by subject in source order, so appending in index order restores that
  // order whatever order the workers finished in. A subject without mutants keeps an empty list.
  for (std::size_t i = 0; i < all.size(); ++i) out[all[i].program].push_back(std::move(results[i]));
  return out;
}

}  // namespace jury
