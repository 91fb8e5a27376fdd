// What the generators share: a random source whose every draw is written out here, so that a
// seed gives the same test on every platform (the standard library's distributions differ
// between implementations; the MT19937-64 engine itself is fixed by its published
// parameters), the reading of a generator's key=value arguments with their bounds, and the
// main routine that dispatches a call to one of a program's generators.
// Standard library only. Tested by the generators' tests (pinned hashes of their output).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gen {

inline constexpr int kUsageExit = 2;

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  std::uint64_t bits() { return engine_(); }

  // Uniform in 0..bound-1 (bound >= 1), by rejection of the top partial range: unbiased.
  std::uint64_t below(std::uint64_t bound) {
    const std::uint64_t limit = bound == 0 ? 0 : UINT64_MAX - (UINT64_MAX % bound + 1) % bound;
    for (;;) {
      const std::uint64_t x = engine_();
      if (x <= limit) return x % bound;
    }
  }
  // Uniform in lo..hi (lo <= hi), any signed range.
  long long uniform(long long lo, long long hi) {
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    const std::uint64_t off = span == UINT64_MAX ? engine_() : below(span + 1);
    return static_cast<long long>(static_cast<std::uint64_t>(lo) + off);
  }
  // True with probability num/den.
  bool chance(std::uint64_t num, std::uint64_t den) { return below(den) < num; }
  // Fisher-Yates, from the back.
  template <class T>
  void shuffle(std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[below(i)]);
  }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[below(v.size())];
  }

 private:
  std::mt19937_64 engine_;
};

// The arguments of one generator call: GENERATOR key=value ... Every key must be taken by the
// generator (done() refuses the rest); a value outside its range is refused with one line and
// exit status 2, naming the limit it breaks.
class Args {
 public:
  Args(std::string program, int argc, char** argv, int first) : program_(std::move(program)) {
    for (int i = first; i < argc; ++i) {
      const std::string_view a = argv[i];
      const auto eq = a.find('=');
      if (eq == std::string_view::npos || eq == 0) refuse("argument '" + std::string(a) + "' is not key=value");
      for (const auto& kv : kv_)
        if (kv.key == a.substr(0, eq)) refuse("'" + kv.key + "' is given twice");
      kv_.push_back({std::string(a.substr(0, eq)), std::string(a.substr(eq + 1)), false});
    }
  }

  bool has(std::string_view key) const {
    for (const auto& kv : kv_)
      if (kv.key == key) return true;
    return false;
  }
  // The integer value of key, or fallback when absent; refused outside lo..hi. `why` says what
  // the range is ("the problem's n_max").
  long long integer(std::string_view key, long long fallback, long long lo, long long hi,
                    std::string_view why = "the problem's limits") {
    for (auto& kv : kv_) {
      if (kv.key != key) continue;
      kv.used = true;
      char* end = nullptr;
      errno = 0;
      const long long v = std::strtoll(kv.value.c_str(), &end, 10);
      if (kv.value.empty() || *end != '\0' || errno == ERANGE)
        refuse(std::string(key) + "=" + kv.value + " is not an integer");
      if (v < lo || v > hi)
        refuse(std::string(key) + "=" + kv.value + " is outside " + std::to_string(lo) + ".." + std::to_string(hi) +
               " (" + std::string(why) + ")");
      return v;
    }
    if (fallback < lo || fallback > hi)
      refuse(std::string(key) + " is needed (" + std::to_string(lo) + ".." + std::to_string(hi) + ")");
    return fallback;
  }
  // A required key.
  long long required(std::string_view key, long long lo, long long hi, std::string_view why = "the problem's limits") {
    if (!has(key)) refuse(std::string(key) + "=... is needed (" + std::to_string(lo) + ".." + std::to_string(hi) + ")");
    return integer(key, lo, lo, hi, why);
  }
  // A word value of key, one of `choices`, or fallback when absent (refused when fallback is
  // empty, i.e. the key is required).
  std::string word(std::string_view key, std::string_view fallback, const std::vector<std::string_view>& choices) {
    std::string listed;
    for (const auto c : choices) {
      if (!listed.empty()) listed += '|';
      listed += c;
    }
    for (auto& kv : kv_) {
      if (kv.key != key) continue;
      kv.used = true;
      for (const auto c : choices)
        if (kv.value == c) return kv.value;
      refuse(std::string(key) + "=" + kv.value + " is not one of " + listed);
    }
    if (fallback.empty()) refuse(std::string(key) + "=... is needed (" + listed + ")");
    return std::string(fallback);
  }
  // The seed, required for every call.
  std::uint64_t seed() {
    for (auto& kv : kv_) {
      if (kv.key != "seed") continue;
      kv.used = true;
      char* end = nullptr;
      errno = 0;
      const unsigned long long v = std::strtoull(kv.value.c_str(), &end, 10);
      if (kv.value.empty() || *end != '\0' || errno == ERANGE || kv.value[0] == '-')
        refuse("seed=" + kv.value + " is not a 64-bit unsigned integer");
      return v;
    }
    refuse("seed=S is needed");
  }
  // Refuses keys that no one took.
  void done() const {
    for (const auto& kv : kv_)
      if (!kv.used) refuse("unknown parameter '" + kv.key + "'");
  }
  [[noreturn]] void refuse(const std::string& why) const {
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), why.c_str());
    std::exit(kUsageExit);
  }

 private:
  struct KeyValue {
    std::string key, value;
    bool used;
  };
  std::string program_;
  std::vector<KeyValue> kv_;
};

// `count` sizes, each in lo..hi, whose sum stays within `budget`: each drawn uniformly in what
// the budget leaves once the later sizes have their lo, then shuffled so that no position is
// favoured. Empty when even count x lo exceeds the budget.
inline std::vector<long long> sizes(Random& rng, long long count, long long lo, long long hi, long long budget) {
  std::vector<long long> out;
  if (count < 1 || lo > hi || lo > budget / count) return out;
  long long left = budget;
  for (long long i = 0; i < count; ++i) {
    const long long top = std::min(hi, left - (count - 1 - i) * lo);
    out.push_back(rng.uniform(lo, top));
    left -= out.back();
  }
  rng.shuffle(out);
  return out;
}

// A problem's size bounds, from its limits header.
struct SizeLimits {
  long long t_max, n_min, n_max, sum_n_max;
};

// One large test among t - 1 small ones (n drawn in 1..small_max), half of them before it and
// half after: what a large test leaves behind must not reach a later one. Reads t, small_max
// and n; `make(rng, n)` makes one test; `tests` names them in the refusal ("tests", "trees").
template <class Make>
auto big_among_small(Args& args, Random& rng, const SizeLimits& lim, std::string_view tests, Make make) {
  const long long t = args.integer("t", 21, 2, lim.t_max, "2..t_max");
  const long long small = args.integer("small_max", 10, lim.n_min, lim.n_max, "n_min..n_max");
  const long long room = lim.sum_n_max - (t - 1) * small;
  const long long n = args.integer("n", std::min(lim.n_max, room), lim.n_min, lim.n_max, "n_min..n_max");
  args.done();
  if (n > room)
    args.refuse("n=" + std::to_string(n) + " with " + std::to_string(t - 1) + " " + std::string(tests) +
                " of up to small_max=" + std::to_string(small) + " exceeds sum_n_max = " + std::to_string(lim.sum_n_max));
  std::vector<decltype(make(rng, n))> out;
  for (long long k = 0; k < t; ++k) {
    const long long size = k == t / 2 ? n : rng.uniform(1, small);
    out.push_back(make(rng, size));
  }
  return out;
}

// One generator of a program's table: its name, its parameters and what it makes, and the
// routine that makes the file (of whatever type the program writes).
template <class File>
struct Generator {
  std::string_view name, params, about;
  File (*make)(Args&, Random&);
};

// The whole main of a generator program: --help, --list, or the named generator run on its
// key=value arguments, every key taken, the file written by `write`. Exit 2 on a bad request.
template <class File, std::size_t N>
int run(int argc, char** argv, const char* program, const Generator<File> (&table)[N], void (*usage)(std::FILE*),
        void (*write)(const File&)) {
  if (argc < 2) {
    usage(stderr);
    return kUsageExit;
  }
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    usage(stdout);
    return 0;
  }
  if (first == "--list") {
    int width = 0;
    for (const auto& g : table) width = std::max(width, static_cast<int>(g.name.size()) + 1);
    for (const auto& g : table)
      std::printf("%-*.*s %.*s\n%*s   seed=S%s%.*s\n", width, static_cast<int>(g.name.size()), g.name.data(),
                  static_cast<int>(g.about.size()), g.about.data(), width, "", g.params.empty() ? "" : " ",
                  static_cast<int>(g.params.size()), g.params.data());
    return 0;
  }
  for (const auto& g : table) {
    if (g.name != first) continue;
    Args args(std::string(program) + " " + std::string(first), argc, argv, 2);
    Random rng(args.seed());
    const File file = g.make(args, rng);
    args.done();
    write(file);
    return 0;
  }
  std::fprintf(stderr, "%s: unknown generator '%s' (%s --list shows them)\n", program, argv[1], program);
  return kUsageExit;
}

}  // namespace gen
