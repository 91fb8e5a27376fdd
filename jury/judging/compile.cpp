#include "judging/compile.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "base/files.h"
#include "process.h"
#include "base/sha256.h"

namespace fs = std::filesystem;

namespace jury {
namespace {

std::string first_error_line(const std::string& err) {
  std::istringstream in(err);
  std::string line, last;
  while (std::getline(in, line)) {
    if (line.find("error") != std::string::npos) return line.substr(0, 300);
    if (!line.empty()) last = line;
  }
  return last.substr(0, 300);
}

std::string unique_suffix() {
  static std::atomic<unsigned long> counter{0};
  return std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

bool is_cpp_source(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".cpp" || e == ".cc" || e == ".cxx" || e == ".c++";
}

Compiled compile_sources(std::span<const fs::path> files, const fs::path& cache, const fs::path& work) {
  std::vector<fs::path> sorted(files.begin(), files.end());
  std::sort(sorted.begin(), sorted.end(), [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  std::string key = std::string(kCompileCommand) + "\n";
  std::vector<std::pair<std::string, std::string>> contents;
  for (const fs::path& f : sorted) {
    contents.emplace_back(f.filename().string(), read_file(f));
    key += contents.back().first + '\0' + contents.back().second + '\0';
  }
  const std::string hash = sha256_hex(key);
  Compiled c;
  std::error_code ec;
  if (!cache.empty() && fs::exists(cache / hash, ec)) {
    c.ok = c.cached = true;
    c.binary = cache / hash;
    return c;
  }
  const fs::path src = work / ("src-" + unique_suffix());
  fs::create_directories(src);
  std::vector<std::string> argv{"g++", "-O2", "-std=gnu++20"};
  for (const auto& [name, bytes] : contents) {
    write_file(src / name, bytes);
    if (is_cpp_source(name)) argv.push_back((src / name).string());
  }
  const fs::path out = work / ("bin-" + hash + "-" + unique_suffix());
  argv.insert(argv.end(), {"-o", out.string()});
  ck::RunOptions o;
  o.timeout = std::chrono::seconds(300);
  const ck::RunResult r = ck::run(argv, "", o);
  fs::remove_all(src, ec);
  if (!r.status.success()) {
    c.error = r.timed_out ? "the compiler did not end within 300 s" : first_error_line(r.err);
    fs::remove(out, ec);
    return c;
  }
  c.ok = true;
  if (cache.empty()) {
    c.binary = out;
    return c;
  }
  fs::create_directories(cache, ec);
  const fs::path tmp = cache / (hash + ".tmp" + unique_suffix());
  fs::copy_file(out, tmp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(tmp, cache / hash, ec);
  if (ec) {
    fs::remove(tmp, ec);
    c.binary = out;  // the cache cannot be written: the binary stays in the work folder
    return c;
  }
  fs::remove(out, ec);
  c.binary = cache / hash;
  return c;
}

}  // namespace jury
