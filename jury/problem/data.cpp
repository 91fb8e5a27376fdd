/*
 * Builds a problem's test data on disk, checks it, and reports how it stands against pinned
 * hashes. build_data lays out the tests, clears leftovers, then makes or reuses each input and
 * answer in parallel, with a key file beside them deciding which. Every input passes through the
 * validator, whose coverage lines stay on the test for unreached_bounds to combine later. The
 * hashes come last, since pin_text reads the inputs back from disk.
 */
#include "problem/data.h"

#include <sys/stat.h>

#include <atomic>
#include <set>
#include <sstream>
#include <stdexcept>

#include "base/files.h"
#include "base/parallel.h"
#include "process.h"
#include "judging/programs.h"
#include "base/progress.h"
#include "base/sha256.h"

namespace fs = std::filesystem;

namespace jury {
namespace {

// Bounds each single run of the generator, the validator or the reference, not the whole build;
// failure() prints it in seconds, here 120.
constexpr std::chrono::milliseconds kToolTimeout{120'000};
// The validator's exit code for a valid input. 43 means it judged the input invalid, and anything
// else counts as a failure of the validator itself.
constexpr int kValid = 42;

// What a built program is, for the cache: its size and modification time.
std::string stamp(const fs::path& program) {
  // The time goes down to nanoseconds, so a rebuild that leaves the size unchanged still gives
  // another stamp, and with it another cache key.
  struct stat st{};
  if (::stat(program.c_str(), &st) != 0) return "missing";
  return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

fs::path need_program(const Places& places, const std::string& name, const std::string& what) {
  const fs::path p = places.bin / name;
  if (!fs::exists(p)) throw std::runtime_error(what + " " + name + " is not built (no " + p.string() + ")");
  return p;
}

// Pads to at least two digits, so file names sort in test order up to 99: 3 gives "03", 12 gives
// "12", 100 stays "100".
std::string two_digits(std::size_t i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// Describes a failed run for an error message. A timeout takes the place of the exit status, and
// the last line of stderr is added when there is one.
std::string failure(const ck::RunResult& r) {
  std::string s = r.timed_out ? "still running after " + std::to_string(kToolTimeout.count() / 1000) + " s"
                              : r.status.describe();
  const std::string line = last_line(r.err);
  if (!line.empty()) s += ": " + line;
  return s;
}

// Reads one bound per line as a name, whether its minimum was reached, and whether its maximum
// was: "n 1 0" becomes n -> {true, false}. Blank lines are skipped, a repeated name keeps its last
// line, and a malformed line throws, with `test` naming the culprit.
std::map<std::string, std::pair<bool, bool>> parse_coverage(const std::string& out, const std::string& test) {
  std::map<std::string, std::pair<bool, bool>> cov;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream l(line);
    std::string name;
    int lo = -1, hi = -1;
    if (!(l >> name >> lo >> hi) || (lo != 0 && lo != 1) || (hi != 0 && hi != 1))
      throw std::runtime_error(test + ": the validator's coverage line '" + line + "' is not 'NAME 0|1 0|1'");
    cov[name] = {lo == 1, hi == 1};
  }
  return cov;
}

}  // namespace

// Gives one "hash  name.in" line per test, in test order. Only inputs are hashed, so a changed
// answer file alone does not alter the text.
std::string pin_text(const ProblemData& data) {
  std::string s;
  for (const auto& t : data.tests) s += sha256_hex(read_file(t.in)) + "  " + t.name + ".in\n";
  return s;
}

// A bound counts as reached if any one test reaches it, and the two ends may come from different
// tests: {1, 0} in one and {0, 1} in another cover both. Call it on data from build_data, which
// fills the coverage.
std::vector<std::string> unreached_bounds(const Definition& def, const ProblemData& data) {
  std::vector<std::string> out;
  for (const auto& b : def.limits) {
    if (b.protocol) continue;  // a bound of the dialogue: the matrix reports it from the interactor's counts
    bool reported = false, lo = false, hi = false;
    for (const auto& t : data.tests) {
      const auto it = t.coverage.find(b.name);
      if (it == t.coverage.end()) continue;
      reported = true;
      lo = lo || it->second.first;
      hi = hi || it->second.second;
    }
    if (!reported) {
      out.push_back(b.name + " (the validator reports no coverage of it)");
      continue;
    }
    // An end is reported only if the bound defines it, shown as its number or, when it has no
    // value, as its reference text.
    if (b.min && !lo) out.push_back(b.name + " min (" + (b.min->value ? std::to_string(*b.min->value) : b.min->ref) + ")");
    if (b.max && !hi) out.push_back(b.name + " max (" + (b.max->value ? std::to_string(*b.max->value) : b.max->ref) + ")");
  }
  return out;
}

// Throws if a tool is missing or fails, or if an input is invalid; differences from the pinned
// hashes are returned in pin_faults instead.
ProblemData build_data(const Definition& def, const Places& places, int jobs, bool pin) {
  const bool interactive = def.type == "interactive";
  const fs::path gen = need_program(places, def.generator, "the generator");
  const fs::path val = need_program(places, def.validator, "the validator");
  // The reference: built, or compiled from its source.
  const fs::path ref = interactive ? fs::path() : fs::path(program_command(def, places, def.reference).front());
  // "answers 2": an interactive test's answer file is empty (it held the input before).
  const std::string tools =
      "generator " + stamp(gen) + "\nreference " + (interactive ? "-" : stamp(ref)) + "\nanswers 2\n";

  ProblemData data;
  data.dir = places.out / def.id;
  const auto add = [&](const Group& g, const std::string& folder) {
    for (std::size_t i = 0; i < g.tests.size(); ++i) {
      DataFile t;
      t.group = g.name;
      // Points into `def`, so the definition must outlive the returned ProblemData and its test
      // lists must not change meanwhile.
      t.entry = &g.tests[i];
      t.name = folder + "/" + two_digits(i + 1) + "-" + g.tests[i].stem();
      t.in = data.dir / (t.name + ".in");
      t.ans = data.dir / (t.name + ".ans");
      data.tests.push_back(std::move(t));
    }
  };
  add(def.sample, "sample");
  for (const auto& g : def.groups) add(g, "secret/" + g.name);

  // Files of calls that are gone, and leftovers of an interrupted build.
  std::set<fs::path> keep;
  for (const auto& t : data.tests) {
    keep.insert(t.in);
    keep.insert(t.ans);
    keep.insert(data.dir / (t.name + ".key"));
  }
  std::error_code ec;
  for (const char* top : {"sample", "secret"}) {
    if (!fs::exists(data.dir / top)) continue;
    // Paths are gathered first and removed afterwards, so the tree is not altered while it is
    // being walked.
    std::vector<fs::path> stale;
    for (const auto& e : fs::recursive_directory_iterator(data.dir / top, ec))
      if (e.is_regular_file() && !keep.count(e.path())) stale.push_back(e.path());
    for (const auto& p : stale) fs::remove(p, ec);
    std::vector<fs::path> dirs;
    for (const auto& e : fs::recursive_directory_iterator(data.dir / top, ec))
      if (e.is_directory()) dirs.push_back(e.path());
    // The walk lists a directory before its subdirectories, so going backwards removes the inner
    // ones first and lets a parent they leave empty go too.
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it)
      if (fs::is_empty(*it, ec)) fs::remove(*it, ec);
  }

  // Atomic because tasks on several threads increment it.
  std::atomic<int> made{0};
  Progress progress(def.id + " data", data.tests.size());
  // Each task writes only its own element of data.tests, and the vector is not resized here, so
  // the elements need no lock.
  parallel(data.tests.size(), jobs, [&](std::size_t i, int cpu) {
    DataFile& t = data.tests[i];
    const fs::path key_file = data.dir / (t.name + ".key");
    const TestEntry& e = *t.entry;
    // A fixed file is keyed by its bytes, a call by its text and the generator that runs it.
    std::string fixed;
    if (!e.call) fixed = read_file(e.file);
    // Both forms include the reference's stamp, since the answer depends on it. A rebuilt
    // generator remakes the calls but not the fixed files. The validator is left out because it
    // runs on every build anyway.
    const std::string key = e.call ? "call " + e.call->text + "\n" + tools
                                   : "file " + e.file_text + " " + sha256_hex(fixed) + "\nreference " +
                                         (interactive ? "-" : stamp(ref)) + "\nanswers 2\n";
    std::string input;
    bool reuse = false;
    // Reuse needs all three files and an identical key; a file that cannot be read just means the
    // test is made again.
    if (fs::exists(t.in) && fs::exists(t.ans) && fs::exists(key_file)) {
      try {
        reuse = read_file(key_file) == key;
        if (reuse) input = read_file(t.in);
      } catch (const std::runtime_error&) {
        reuse = false;
      }
    }
    if (!reuse && !e.call) {
      std::error_code gone;
      fs::remove(key_file, gone);  // until the new files are in place
      input = fixed;
    } else if (!reuse) {
      std::error_code gone;
      fs::remove(key_file, gone);  // until the new files are in place
      std::vector<std::string> argv{gen.string(), e.call->generator};
      for (const auto& [k, v] : e.call->args) argv.push_back(k + "=" + v);
      ck::RunOptions o;
      o.timeout = kToolTimeout;
      o.cpu = cpu;
      const ck::RunResult r = ck::run(argv, "", o);
      if (!r.status.success() || r.timed_out)
        throw std::runtime_error(def.id + " " + t.name + ": the generator call '" + e.call->text + "' failed: " +
                                 failure(r));
      input = r.out;
    }
    {
      ck::RunOptions o;
      o.timeout = kToolTimeout;
      o.cpu = cpu;
      // Runs for reused inputs too: coverage is not stored on disk, and a changed validator must
      // judge the old inputs again.
      const ck::RunResult r = ck::run({val.string(), "--coverage"}, input, o);
      if (r.timed_out || !r.status.exited || (r.status.code != kValid && r.status.code != 43))
        throw std::runtime_error(def.id + " " + t.name + ": the validator failed: " + failure(r));
      if (r.status.code != kValid)
        throw std::runtime_error(def.id + " " + t.name + " (" + e.text() + ") is not valid: " + last_line(r.err));
      t.coverage = parse_coverage(r.out, def.id + " " + t.name);
    }
    if (!reuse) {
      // An interactive test's answer is empty: the interactor holds the dialogue from the input alone.
      std::string answer;
      if (!interactive) {
        ck::RunOptions o;
        o.timeout = kToolTimeout;
        o.cpu = cpu;
        // Converts MiB to bytes: 256 << 20 is 268435456.
        o.memory_limit_bytes = def.memory_mib << 20;
        const ck::RunResult r = ck::run({ref.string()}, input, o);
        if (!r.status.success() || r.timed_out)
          throw std::runtime_error(def.id + " " + t.name + ": the reference " + def.reference + " failed: " + failure(r));
        answer = r.out;
      }
      write_file(t.in, input);
      write_file(t.ans, answer);
      // Written last, so a build interrupted before this point leaves no key and the next one
      // makes the test again.
      write_file(key_file, key);
      ++made;
    }
    progress.step();
  });
  progress.finish();
  data.made = made;
  data.reused = static_cast<int>(data.tests.size()) - made;

  // The pinned hashes.
  const fs::path pins = def.dir / "data.sha256";
  const std::string now = pin_text(data);
  // Pinning replaces the recorded hashes with the current ones and returns without comparing.
  if (pin) {
    write_file(pins, now);
    data.pinned = true;
    return data;
  }
  if (!fs::exists(pins)) {
    data.pin_faults.push_back("no " + pins.string() + " (pin the data with: jury data --problem " + def.id + " --pin)");
    return data;
  }
  std::map<std::string, std::string> want, have;
  const auto parse = [](const std::string& text, std::map<std::string, std::string>& into) {
    std::istringstream in(text);
    std::string hash, name;
    while (in >> hash >> name) into[name] = hash;
  };
  parse(read_file(pins), want);
  parse(now, have);
  // Reports new and changed inputs in test order; the loop after it covers the opposite case,
  // pinned names that no test produces now.
  for (const auto& t : data.tests) {
    const std::string file = t.name + ".in";
    const auto w = want.find(file);
    if (w == want.end())
      data.pin_faults.push_back(file + " is new (not in data.sha256)");
    else if (w->second != have[file])
      data.pin_faults.push_back(file + " changed (" + t.entry->text() + ")");
  }
  for (const auto& [file, hash] : want)
    if (!have.count(file)) data.pin_faults.push_back(file + " is pinned but no longer made");
  return data;
}

}  // namespace jury
