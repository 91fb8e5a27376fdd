#include "shrink.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace jury {
namespace {

class Shrinker {
 public:
  Shrinker(const Format& format, const std::function<bool(const std::string&)>& keep) : format_(format), keep_(keep) {}

  // Whether the file, written out, is still valid and failing; when it is, it becomes the best.
  bool accept(const TestFile& candidate) {
    const auto text = format_.print(candidate);
    if (!text || *text == best_text_) return false;
    ++result_.tries;
    if (!keep_(*text)) return false;
    ++result_.steps;
    best_text_ = *text;
    return true;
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
    best_text_ = format_.print(file).value_or(input);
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
      if (format_.values_shrink()) progress |= lower_values(file);
    }
    result_.input = best_text_;
    return result_;
  }

 private:
  // Each value toward zero: 0, then 1 (or -1), then half; when half is too far, a bisection
  // between half and the value finds the smallest magnitude that still fails, so a value of
  // two billion costs some thirty tries, not two billion.
  bool lower_values(TestFile& file) {
    bool any = false;
    for (auto& c : file.cases)
      for (auto& item : c.items)
        for (long long& v : item) {
          const long long was = v;
          for (long long to : {0LL, v > 0 ? 1LL : -1LL}) {
            if (to == v || magnitude(to) >= magnitude(v)) continue;
            v = to;
            if (accept(file)) break;
            v = was;
          }
          if (v != was) {
            any = true;
            continue;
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
          any = any || v != was;
        }
    return any;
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
  static long long magnitude(long long v) { return v < 0 ? -v : v; }

  const Format& format_;
  const std::function<bool(const std::string&)>& keep_;
  std::string best_text_;
  Shrunk result_;
};

}  // namespace

Shrunk shrink(const Format& format, const std::string& input, const std::function<bool(const std::string&)>& keep) {
  return Shrinker(format, keep).run(input);
}

}  // namespace jury
