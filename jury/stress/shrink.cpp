#include "stress/shrink.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace jury {
namespace {

class Shrinker {
 public:
  using Clock = std::chrono::steady_clock;
  Shrinker(const Format& format, const std::function<bool(const std::string&)>& keep, const ShrinkWatch& watch,
           std::optional<Clock::time_point> deadline)
      : format_(format), keep_(keep), watch_(watch), deadline_(deadline) {}

  // Whether the file, written out, is still valid and failing; when it is, it becomes the best.
  bool accept(const TestFile& candidate) {
    if (deadline_ && Clock::now() >= *deadline_) throw Stopped{};
    const auto text = format_.print(candidate);
    if (!text || *text == best_text_) return false;
    ++result_.tries;
    const bool kept = keep_(*text);
    if (kept) {
      ++result_.steps;
      best_text_ = *text;
    }
    if (watch_) watch_({result_.tries, result_.steps, best_text_.size()});
    return kept;
  }

  // ddmin over a list: removes chunks (halves, quarters, ... single items) while the rest still
  // fails. `make` builds the candidate file from a shortened list.
  template <class T, class Make>
  bool ddmin(std::vector<T>& list, Make make) {
    bool any = false;
    std::size_t parts = 2;
    while (!list.empty()) {
      const std::size_t chunk = (list.size() + parts - 1) / parts;
      bool removed = false;
      for (std::size_t start = 0; start < list.size(); start += chunk) {
        std::vector<T> rest(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(start));
        rest.insert(rest.end(), list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), start + chunk)),
                    list.end());
        if (accept(make(rest))) {
          list = std::move(rest);
          removed = any = true;
          parts = std::max<std::size_t>(parts - 1, 2);
          break;
        }
      }
      if (removed) continue;
      if (chunk == 1) break;
      parts = std::min(parts * 2, list.size());
    }
    return any;
  }

  Shrunk run(const std::string& input) {
    auto parsed = format_.parse(input);
    if (!parsed) throw std::invalid_argument("the failing input is not in the problem's layout");
    TestFile file = std::move(*parsed);
    // The input itself until a candidate is kept: its canonical text (other blanks, leading
    // zeros) is another file, which `keep` has not been asked about.
    best_text_ = input;
    try {
      steps(file);
    } catch (const Stopped&) {
      result_.stopped = true;
    }
    result_.input = best_text_;
    return result_;
  }

 private:
  struct Stopped {};

  void steps(TestFile& file) {
    for (bool progress = true; progress;) {
      progress = false;
      progress |= alone(file);
      progress |= ddmin(file.cases, [&](const std::vector<TestCase>& cases) { return TestFile{cases}; });
      for (std::size_t c = 0; c < file.cases.size(); ++c) {
        progress |= ddmin(file.cases[c].items, [&](const std::vector<std::vector<long long>>& items) {
          TestFile f = file;
          f.cases[c].items = items;
          format_.tidy(f.cases[c]);
          return f;
        });
        format_.tidy(file.cases[c]);
        if (format_.item_step() == 2) progress |= remove_pairs(file, c);
      }
      progress |= lower_values(file);
    }
  }

  // Each value toward zero: the case's other values first, then the items' values in the
  // columns that may be lowered.
  bool lower_values(TestFile& file) {
    bool any = false;
    for (auto& c : file.cases) {
      for (long long& v : c.fixed) any = lower(file, v) || any;
      for (auto& item : c.items)
        for (std::size_t j = 0; j < item.size(); ++j)
          if (format_.lowers(j)) any = lower(file, item[j]) || any;
    }
    return any;
  }
  // One value of `file`, lowered in place as far as it keeps failing: 0, then 1 (or -1), then
  // half; when half is too far, a bisection between half and the value finds the smallest
  // magnitude that still fails, so a value of two billion costs some thirty tries, not two
  // billion.
  bool lower(TestFile& file, long long& v) {
    const long long was = v;
    for (long long to : {0LL, v > 0 ? 1LL : -1LL}) {
      if (to == v || magnitude(to) >= magnitude(v)) continue;
      v = to;
      if (accept(file)) return true;
      v = was;
    }
    // v keeps failing; search the magnitudes below it, |v| / 2 first.
    long long lo = magnitude(v) / 2, hi = magnitude(v);  // lo: not yet known to fail
    const long long sign = v > 0 ? 1 : -1;
    while (lo < hi) {
      const long long mid = lo + (hi - lo) / 2;
      v = sign * mid;
      if (mid != hi && accept(file)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
      v = sign * hi;
    }
    if (hi == magnitude(was)) v = was;  // nothing smaller fails (and -2^63 stays itself)
    return v != was;
  }
  // Each case on its own, the smallest first: a small case that fails by itself is a better
  // start than whichever case ddmin happens to keep.
  bool alone(TestFile& file) {
    if (file.cases.size() < 2) return false;
    std::vector<std::size_t> order(file.cases.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return file.cases[a].items.size() < file.cases[b].items.size();
    });
    for (std::size_t i : order) {
      TestFile f{{file.cases[i]}};
      if (accept(f)) {
        file = std::move(f);
        return true;
      }
    }
    return false;
  }
  // Items that only go in pairs: every pair (i, j) is tried, since ddmin's single steps cannot
  // remove one.
  bool remove_pairs(TestFile& file, std::size_t c) {
    bool any = false;
    for (std::size_t i = 0; i < file.cases[c].items.size(); ++i) {
      for (std::size_t j = i + 1; j < file.cases[c].items.size(); ++j) {
        TestFile f = file;
        auto& items = f.cases[c].items;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(j));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        format_.tidy(f.cases[c]);
        if (accept(f)) {
          file = std::move(f);
          any = true;
          j = i;  // the list changed: go on from the same i
        }
      }
    }
    return any;
  }
  // |v|, as far as it fits: -2^63 counts as 2^63 - 1, so it is still lowered toward zero.
  static long long magnitude(long long v) { return v >= 0 ? v : v == LLONG_MIN ? LLONG_MAX : -v; }

  const Format& format_;
  const std::function<bool(const std::string&)>& keep_;
  const ShrinkWatch& watch_;
  std::optional<Clock::time_point> deadline_;
  std::string best_text_;
  Shrunk result_;
};

}  // namespace

Shrunk shrink(const Format& format, const std::string& input, const std::function<bool(const std::string&)>& keep,
              const ShrinkWatch& watch, std::optional<std::chrono::steady_clock::time_point> deadline) {
  return Shrinker(format, keep, watch, deadline).run(input);
}

ShrinkMeter::ShrinkMeter(std::ostream& out, bool redraw, std::size_t original_bytes, Clock::time_point start)
    : out_(out), redraw_(redraw), original_(original_bytes), start_(start), last_(start), last_bytes_(original_bytes) {}

ShrinkMeter::~ShrinkMeter() {
  if (drawn_) out_ << "\r\033[K" << std::flush;
}

void ShrinkMeter::see(const ShrinkProgress& p, Clock::time_point now) {
  const double since = std::chrono::duration<double>(now - last_).count();
  const std::string text =
      fmt::format("shrinking: {} candidates tried, {} kept, {} of {} bytes left, {:.1f} s", p.tries, p.steps, p.bytes,
                  original_, std::chrono::duration<double>(now - start_).count());
  if (redraw_) {
    if (since < 0.1 && drawn_) return;
    out_ << "\r" << text << "\033[K" << std::flush;
    drawn_ = true;
  } else {
    // A tenth of the original bytes gone since the last line, in whole bytes (at least one).
    const std::size_t tenth = std::max<std::size_t>(original_ / 10, 1);
    if (since < 10 || last_bytes_ < p.bytes + tenth) return;
    out_ << text << "\n" << std::flush;
    last_bytes_ = p.bytes;
  }
  last_ = now;
}

}  // namespace jury
