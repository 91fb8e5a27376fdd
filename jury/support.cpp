/*
 * Turns command-line options into folders and problem definitions, and supplies the hashing, file
 * and threading helpers used around them. A Selection must be filled by parsing before places() is
 * called, and definitions() then looks in the folders that gave. The other functions keep no state
 * between calls. The default job count and the worker pool consult the same CPU list, so a pool of
 * default size can give each worker a CPU of its own.
 */
#include "support.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "cpu_pin.h"

namespace fs = std::filesystem;

namespace jury {

// The options are bound to the members by reference, so this Selection must stay alive and in
// place until the command line has been parsed.
void Selection::add_options(CLI::App& cmd) {
  cmd.add_option("--problem", problems, "only this problem (its folder name); repeatable");
  cmd.add_option("--definition", files, "a problem.yaml outside the repository's problem folders; repeatable");
  cmd.add_option("--source", source, "the repository's top folder (default: the one this was built from)");
  cmd.add_option("--bin", bin, "the built programs (default: the folder of this command)");
  cmd.add_option("--out", out, "where the test data goes (default: jury/ beside bin/)");
}

// Run as /x/bin/jury without options, this gives /x/bin for the programs and /x/jury for the data.
// The data folder is derived from p.bin, so --bin moves it too, and bin has to be settled first.
Places Selection::places() const {
  Places p;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  p.bin = !bin.empty() ? fs::path(bin) : self.parent_path();
  p.source = !source.empty() ? fs::path(source) : fs::path(CK_SOURCE_DIR);
  p.out = !out.empty() ? fs::path(out) : p.bin.parent_path() / "jury";
  return p;
}

// Definitions given as files come first, then the named problems, each in the order given; nothing
// removes duplicates. With files alone the source folder is not read.
std::vector<Definition> Selection::definitions(const Places& places) const {
  std::vector<Definition> defs;
  for (const auto& f : files) defs.push_back(load_definition(f));
  if (!files.empty() && problems.empty()) return defs;
  if (problems.empty()) return load_all(places.source);
  // Only the chosen ones are read, so that a broken definition elsewhere does not stop them.
  for (const auto& p : problems) {
    const fs::path yaml = places.source / p / "problem.yaml";
    // A name must be a single folder directly under the source folder; one with a slash, or a dot
    // name, is refused like an unknown problem.
    if (p.find('/') == std::string::npos && p != "." && p != ".." && fs::exists(yaml)) {
      defs.push_back(load_definition(yaml));
      continue;
    }
    std::string known;
    std::error_code ec;
    std::vector<std::string> ids;
    for (const auto& e : fs::directory_iterator(places.source, ec))
      if (fs::exists(e.path() / "problem.yaml")) ids.push_back(e.path().filename().string());
    // Directory order is unspecified, so sorting keeps the message the same from run to run.
    std::sort(ids.begin(), ids.end());
    for (const auto& id : ids) known += (known.empty() ? "" : ", ") + id;
    throw std::runtime_error("no problem '" + p + "' (the problems are: " + known + ")");
  }
  return defs;
}

namespace {

constexpr std::array<std::uint32_t, 64> kRound{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Needs n in 1..31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Folds exactly 64 bytes at `block` into the running state h. The words are assembled big-endian
// by shifts, so the host's byte order does not matter.
void compress(std::array<std::uint32_t, 8>& h, const unsigned char* block) {
  std::array<std::uint32_t, 64> w{};
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
           std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
  // Each word depends on those 2, 7, 15 and 16 places back, so they are filled in ascending order.
  // The unsigned sums are meant to wrap modulo 2^32.
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  // The rounds work on a copy because the old h is still needed for the addition at the end.
  auto v = h;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
    const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const std::uint32_t t1 = v[7] + s1 + ch + kRound[i] + w[i];
    const std::uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
    const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    const std::uint32_t t2 = s0 + maj;
    // Moved from the top down so that each value is read before it is overwritten; t1 and t2 were
    // taken from the old values.
    v[7] = v[6];
    v[6] = v[5];
    v[5] = v[4];
    v[4] = v[3] + t1;
    v[3] = v[2];
    v[2] = v[1];
    v[1] = v[0];
    v[0] = t1 + t2;
  }
  for (int i = 0; i < 8; ++i) h[i] += v[i];
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  std::array<std::uint32_t, 8> h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // Whole blocks are hashed in place: of 130 bytes, 128 go straight in and 2 are left for the
  // tail. Empty input reads nothing through p.
  std::size_t full = bytes.size() / 64 * 64;
  for (std::size_t i = 0; i < full; i += 64) compress(h, p + i);
  // The tail, the 0x80 marker, zeros, and the length in bits as a 64-bit big-endian number.
  std::array<unsigned char, 128> tail{};
  const std::size_t rest = bytes.size() - full;
  for (std::size_t i = 0; i < rest; ++i) tail[i] = p[full + i];
  tail[rest] = 0x80;
  // The marker takes 1 byte and the length 8, so a rest of 55 fits one block (64) and a rest of 56
  // needs two.
  const std::size_t blocks = rest + 9 <= 64 ? 1 : 2;
  const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
  // Filled backwards from the end of the last block used: 3 bytes of input are 24 bits, so the
  // final byte is 0x18.
  for (int i = 0; i < 8; ++i) tail[blocks * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t b = 0; b < blocks; ++b) compress(h, tail.data() + 64 * b);
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint32_t word : h)
    for (int shift = 28; shift >= 0; shift -= 4) out += digits[(word >> shift) & 15];
  return out;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream s;
  // An empty file makes this insertion set failbit on s, which is not tested, so the result is an
  // empty string.
  s << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return std::move(s).str();
}

void write_file(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  // An error here is not checked, because opening the temporary file then fails and is reported
  // below.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  // Staying in the target's folder keeps the rename within one file system, and the old file
  // remains whole until then. The process id keeps two processes from sharing a temporary file.
  const fs::path tmp = file.string() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show only now; the check has to follow it. A
    // failed open is caught here as well.
    o.close();
    if (!o) {
      fs::remove(tmp, ec);
      throw std::runtime_error("cannot write " + tmp.string());
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw std::runtime_error("cannot rename " + tmp.string() + " to " + file.string());
  }
}

int default_jobs() {
  const auto cpus = ck::allowed_cpus();
  if (!cpus.empty()) return static_cast<int>(cpus.size());
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the number is unknown.
  return n == 0 ? 1 : static_cast<int>(n);
}

void parallel(std::size_t count, int jobs, const std::function<void(std::size_t, int)>& task) {
  const auto cpus = ck::allowed_cpus();
  // No more threads than tasks, and at least one: 8 jobs for 3 tasks start 3 workers. Jobs below 1
  // are raised before the conversion to an unsigned type, where -1 would become huge.
  const std::size_t workers = std::max<std::size_t>(1, std::min<std::size_t>(jobs < 1 ? 1 : jobs, count));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex m;
  const auto work = [&](std::size_t w) {
    // Either every worker gets a CPU or none does: 4 workers on 2 CPUs all receive -1. The number
    // is only passed to the task, which does any pinning itself.
    const int cpu = workers <= cpus.size() ? cpus[w] : -1;
    for (;;) {
      // The shared counter hands out each index once, so a worker that finishes early simply takes
      // the next one.
      const std::size_t i = next.fetch_add(1);
      if (i >= count || failed) return;
      try {
        task(i, cpu);
      } catch (...) {
        // An exception leaving a thread would end the process, so it is caught here; the first is
        // kept and later ones are dropped.
        std::lock_guard lock(m);
        if (!first) first = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::jthread> threads;
  for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(work, w);
  // Destroying the jthreads joins them, after which `first` can be read without the lock.
  threads.clear();
  if (first) std::rethrow_exception(first);
}

// Trailing blanks go first, so "a\nb\n\n" gives "b", and text of nothing but blanks gives an empty
// string.
std::string last_line(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  const auto nl = text.rfind('\n');
  std::string_view line = nl == std::string_view::npos ? text : text.substr(nl + 1);
  std::string out(line.substr(0, 200));
  // The dots come on top of the 200 bytes kept, so a cut line is 203 bytes long.
  if (line.size() > 200) out += "...";
  return out;
}

}  // namespace jury
