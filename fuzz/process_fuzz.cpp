// A process-level fuzz target: every input becomes the standard input of one run of a built
// program, and the run must end the way a program of its kind may end.
//
//   batch program  status 0 with nothing on stderr; status 1 (input refused) or 3 (allocation
//                  refused) with exactly one stderr line that starts with "<program>: ";
//                  standard output is whole answer lines, each a decimal integer.
//   validator      status 42 (valid) with nothing on stderr, or 43 (invalid) with exactly one
//                  stderr line.
//   output checker started as "CHECKER INPUT ANSWER FEEDBACK_DIR/": the fuzz input is the test's
//                  input file, '|', the answer file, '|', and the program's output (its
//                  standard input). Status 42 (accepted) or 43 (wrong answer) with nothing on
//                  stderr and a one-line judgemessage.txt in FEEDBACK_DIR, or 1 (its own files
//                  are broken) with one stderr line that starts with "<checker>: ".
// Anything else is a fault and aborts the target (libFuzzer saves the input): a signal, a
// sanitizer report, another status, stray output, more than CK_FUZZ_CPU_SECONDS of CPU time
// (or five times that of wall time), more than 2 GiB resident. The inputs are a few KiB, so a
// program whose time and memory grow with its input never comes near those bounds; one that
// sizes and fills its storage by a count that the input merely declares does. A single
// allocation above 3 GiB is the one sanitizer report taken as an ending: the sanitizer
// allocator reports it where the program's operator new would have thrown under a judge's
// memory limit, so it counts as an allocation refused.
//
// The program is built with the sanitizers and with inline 8-bit edge counters, and linked with
// child_runtime.cpp: it is started once as a fork server and forks one run per input, and each
// run copies its counters into memory shared with this target when it ends; the target copies
// them into libFuzzer's extra counters, so the fuzzer is guided by the program's coverage
// although the program runs in its own process. At exit the target prints how many of the
// program's counters were ever reached and how the runs ended.
//
// Built once per program (fuzz/CMakeLists.txt) with:
//   CK_FUZZ_PROGRAM     path of the instrumented program
//   CK_FUZZ_NAME        its name, the prefix of its stderr lines
//   CK_FUZZ_VALIDATOR   1 for a validator, 2 for an output checker, 0 for a batch program
//   CK_FUZZ_CPU_SECONDS the CPU time limit of one run (CPU time, not wall time, so that a
//                       loaded machine does not turn a slow start into a fault)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kCounters = std::size_t{1} << 17;
constexpr std::size_t kSharedBytes = sizeof(std::uint64_t) + kCounters;
constexpr std::size_t kShownBytes = 4096;              // of stderr, stdout and the input, in a fault report
constexpr rlim_t kOutputLimit = rlim_t{64} << 20;      // bytes a run may write to a stream
constexpr std::string_view kName = CK_FUZZ_NAME;
constexpr bool kValidator = CK_FUZZ_VALIDATOR == 1;
constexpr bool kChecker = CK_FUZZ_VALIDATOR == 2;
constexpr int kWallMs = 5000 * CK_FUZZ_CPU_SECONDS;
constexpr int kSanitizerExit = 86;  // set in the sanitizer options of every run

}  // namespace

// libFuzzer clears these before each input and reads them after it as coverage features.
extern "C" {
__attribute__((section("__libfuzzer_extra_counters"))) std::uint8_t ck_child_counters[kCounters];
}

namespace {

struct Outcome {
  bool exited = false;
  int status = 0;  // exit status, or the signal
  bool timed_out = false;
  bool over_memory = false;
  std::string out, err;
  std::optional<std::string> message;  // an output checker's judgemessage.txt, when it wrote one
};

// Ending kinds, counted for the summary at exit (the third: an output checker's broken files).
enum Ending { kAccepted, kRefused, kOutOfMemory, kEndingCount };
constexpr std::array<const char*, kEndingCount> kEndingNames = {
    kChecker ? "accepted (42)" : kValidator ? "valid (42)" : "status 0",
    kChecker ? "wrong answer (43)" : kValidator ? "invalid (43)" : "refused (1)",
    kChecker ? "broken files (1)" : kValidator ? "-" : "allocation refused (3, or above 3 GiB)"};

// Starts the program once as a fork server (child_runtime.cpp) and has it fork one run per
// input. Descriptors of the server: 0-2 the memory files of the standard streams, 3 the command
// pipe, 4 the status pipe, 5 the coverage memory.
class Runner {
 public:
  Runner() {
    in_ = make_memfd("ck_fuzz_in");
    out_ = make_memfd("ck_fuzz_out");
    err_ = make_memfd("ck_fuzz_err");
    shared_fd_ = make_memfd("ck_fuzz_coverage");
    if (ftruncate(shared_fd_, kSharedBytes) != 0) die("cannot size the coverage memory");
    void* map = mmap(nullptr, kSharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, shared_fd_, 0);
    if (map == MAP_FAILED) die("cannot map the coverage memory");
    shared_ = static_cast<std::uint8_t*>(map);
    seen_.assign(kCounters, 0);

    // A program that writes without end is stopped by the file size limit (SIGXFSZ) long
    // before it fills memory; this process writes only small files itself.
    rlimit fsize{kOutputLimit, kOutputLimit};
    setrlimit(RLIMIT_FSIZE, &fsize);

    // Sanitizer reports end the program with status 86. Leak checking is off: the memory of a
    // program that ends goes with it, and the check would double the cost of a run. The
    // resident-memory bound is watched here (the sanitizer's own watch is a thread, which a
    // fork server must not have).
    env_text_ = {
        "ASAN_OPTIONS=exitcode=86:detect_leaks=0:allocator_may_return_null=0:max_allocation_size_mb=3072:"
        "handle_abort=1:symbolize=1",
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86",
        "CK_FUZZ_COVERAGE_FD=5",
        "CK_FUZZ_COVERAGE_BYTES=" + std::to_string(kSharedBytes),
        "CK_FUZZ_FORK_SERVER=3,4",
    };
    if (const char* path = std::getenv("PATH")) env_text_.push_back(std::string("PATH=") + path);
    for (auto& e : env_text_) env_.push_back(e.data());
    env_.push_back(nullptr);
    if constexpr (kChecker) {
      // The checker's files, at fixed paths that each run reopens.
      std::string dir = "/tmp/ck_fuzz_checker-XXXXXX";
      if (!mkdtemp(dir.data())) die("cannot make a folder for the checker's files");
      dir_ = dir;
      if (mkdir((dir_ + "/feedback").c_str(), 0700) != 0) die("cannot make the feedback folder");
      args_ = {CK_FUZZ_PROGRAM, dir_ + "/input", dir_ + "/answer", dir_ + "/feedback/"};
    } else {
      args_ = {CK_FUZZ_PROGRAM};
    }
    start_server();
  }

  ~Runner() {
    if (!dir_.empty()) {
      for (const char* f : {"/input", "/answer", "/feedback/judgemessage.txt", "/feedback/teammessage.txt"})
        unlink((dir_ + f).c_str());
      rmdir((dir_ + "/feedback").c_str());
      rmdir(dir_.c_str());
    }
  }

  Outcome run(const std::uint8_t* data, std::size_t size) {
    reset(in_);
    if constexpr (kChecker) {
      // input '|' answer '|' output: the files are written, the output becomes standard input.
      const std::string_view all(reinterpret_cast<const char*>(data), size);
      const std::size_t a = all.find('|');
      const std::size_t b = a == std::string_view::npos ? a : all.find('|', a + 1);
      const std::string_view input = all.substr(0, a);
      const std::string_view answer = a == std::string_view::npos ? std::string_view() : all.substr(a + 1, b - a - 1);
      const std::string_view output = b == std::string_view::npos ? std::string_view() : all.substr(b + 1);
      write_file(dir_ + "/input", input);
      write_file(dir_ + "/answer", answer);
      unlink((dir_ + "/feedback/judgemessage.txt").c_str());
      data = reinterpret_cast<const std::uint8_t*>(output.data());
      size = output.size();
    }
    if (size > 0 && pwrite(in_, data, size, 0) != static_cast<ssize_t>(size)) die("cannot write the input");
    reset(out_);
    reset(err_);
    std::memset(shared_, 0, kSharedBytes);

    const char go = 1;
    if (write(cmd_, &go, 1) != 1) die("the fork server is gone");
    std::int32_t pid = 0;
    if (!read_all(status_, &pid, sizeof pid)) die("the fork server is gone");
    // The CPU limit ends the run with SIGXCPU; the wall-clock bound catches a run that waits
    // without using the CPU.
    const rlimit cpu{CK_FUZZ_CPU_SECONDS, CK_FUZZ_CPU_SECONDS + 1};
    prlimit(pid, RLIMIT_CPU, &cpu, nullptr);

    Outcome o;
    for (int waited = 0;;) {
      pollfd p{status_, POLLIN, 0};
      const int r = poll(&p, 1, kPollMs);
      if (r > 0) break;
      if (r < 0 && errno != EINTR) die("poll failed");
      waited += kPollMs;
      if (resident_bytes(pid) > kResidentLimit) {
        o.over_memory = true;
        kill(pid, SIGKILL);
      } else if (waited >= kWallMs) {
        o.timed_out = true;
        kill(pid, SIGKILL);
      }
    }
    std::int32_t ws = 0;
    if (!read_all(status_, &ws, sizeof ws)) die("the fork server is gone");
    o.exited = WIFEXITED(ws);
    o.status = o.exited ? WEXITSTATUS(ws) : WTERMSIG(ws);
    o.out = slurp(out_);
    o.err = slurp(err_);
    if constexpr (kChecker) {
      const int fd = open((dir_ + "/feedback/judgemessage.txt").c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        o.message = slurp(fd);
        close(fd);
      }
    }
    take_coverage();
    return o;
  }

  void count(Ending e) { ++endings_[e]; }
  void note_retry() { ++retries_; }

  void summary() const {
    std::uint64_t reached = 0;
    for (std::uint8_t s : seen_) reached += s != 0;
    std::fprintf(stderr, "%.*s: %llu of %llu program edge counters reached;", static_cast<int>(kName.size()),
                 kName.data(), static_cast<unsigned long long>(reached),
                 static_cast<unsigned long long>(std::min<std::uint64_t>(program_counters_, kCounters)));
    for (int e = 0; e < kEndingCount; ++e)
      if (kEndingNames[e][0] != '-') std::fprintf(stderr, " %s: %llu;", kEndingNames[e], endings_[e]);
    std::fprintf(stderr, " runs over a limit once, then within it: %llu\n", retries_);
  }

  [[noreturn]] static void die(const char* why) {
    std::fprintf(stderr, "%.*s fuzz target: %s: %s\n", static_cast<int>(kName.size()), kName.data(), why,
                 std::strerror(errno));
    std::exit(1);
  }

 private:
  static constexpr int kPollMs = 20;
  static constexpr long long kResidentLimit = 2LL << 30;

  // Descriptors at 10 and above, closed on exec: the server gets its own by dup2.
  static int high(int fd) {
    if (fd < 0) die("cannot create a descriptor");
    const int h = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    if (h < 0) die("cannot move a descriptor");
    close(fd);
    return h;
  }
  static int make_memfd(const char* name) { return high(static_cast<int>(syscall(SYS_memfd_create, name, 0u))); }

  void start_server() {
    int cmd[2], status[2];
    if (pipe(cmd) != 0 || pipe(status) != 0) die("cannot create the fork server's pipes");
    for (int* fd : {&cmd[0], &cmd[1], &status[0], &status[1]}) *fd = high(*fd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_, 0);
    posix_spawn_file_actions_adddup2(&actions, out_, 1);
    posix_spawn_file_actions_adddup2(&actions, err_, 2);
    posix_spawn_file_actions_adddup2(&actions, cmd[0], 3);
    posix_spawn_file_actions_adddup2(&actions, status[1], 4);
    posix_spawn_file_actions_adddup2(&actions, shared_fd_, 5);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (auto& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args_[0].data(), &actions, &attr, argv.data(), env_.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
      errno = rc;
      die("cannot start " CK_FUZZ_PROGRAM);
    }
    close(cmd[0]);
    close(status[1]);
    cmd_ = cmd[1];
    status_ = status[0];
    signal(SIGPIPE, SIG_IGN);  // a server that died shows as a failed write
  }

  static bool read_all(int fd, void* data, std::size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
      const ssize_t r = read(fd, p, n);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      p += r;
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }
  static long long resident_bytes(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/statm";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    long long size = 0, resident = 0;
    const int got = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    return got == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
  }
  static void write_file(const std::string& path, std::string_view text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) die("cannot write a checker file");
    const bool ok = text.empty() || write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!ok) die("cannot write a checker file");
  }
  static void reset(int fd) {
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) die("cannot reset a memory file");
  }
  static std::string slurp(int fd) {
    const off_t end = lseek(fd, 0, SEEK_END);
    std::string s(static_cast<std::size_t>(std::max<off_t>(end, 0)), '\0');
    if (!s.empty() && pread(fd, s.data(), s.size(), 0) != static_cast<ssize_t>(s.size())) die("cannot read output");
    return s;
  }
  void take_coverage() {
    std::uint64_t count = 0;
    std::memcpy(&count, shared_, sizeof count);
    if (count == 0) return;  // the run ended before it could publish (a signal, a kill)
    program_counters_ = count;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, kCounters));
    const std::uint8_t* c = shared_ + sizeof count;
    for (std::size_t i = 0; i < n; ++i) {
      ck_child_counters[i] = c[i];
      seen_[i] |= c[i];
    }
  }

  int in_ = -1, out_ = -1, err_ = -1, shared_fd_ = -1, cmd_ = -1, status_ = -1;
  std::uint8_t* shared_ = nullptr;
  std::vector<std::uint8_t> seen_;
  std::uint64_t program_counters_ = 0;
  std::array<unsigned long long, kEndingCount> endings_{};
  unsigned long long retries_ = 0;
  std::vector<std::string> env_text_;
  std::vector<char*> env_;
  std::string dir_;                // an output checker's files: input, answer, feedback/
  std::vector<std::string> args_;  // the program's command line
};

Runner* runner = nullptr;

std::string escaped(std::string_view s) {
  std::string out;
  for (unsigned char c : s.substr(0, kShownBytes)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (s.size() > kShownBytes) out += "...";
  return out;
}

[[noreturn]] void fault(std::string_view what, const Outcome& o, std::string_view input) {
  std::fprintf(stderr, "\n==== %.*s: %.*s\n", static_cast<int>(kName.size()), kName.data(),
               static_cast<int>(what.size()), what.data());
  if (o.over_memory) {
    std::fprintf(stderr, "was killed with more than 2 GiB resident\n");
  } else if (o.timed_out) {
    std::fprintf(stderr, "ran longer than %d ms of wall time and was killed\n", kWallMs);
  } else if (o.exited) {
    std::fprintf(stderr, "exit status %d\n", o.status);
  } else {
    std::fprintf(stderr, "ended by signal %d (%s)\n", o.status, strsignal(o.status));
  }
  std::fprintf(stderr, "input (%zu bytes): \"%s\"\n", input.size(), escaped(input).c_str());
  std::fprintf(stderr, "stdout (%zu bytes): \"%s\"\n", o.out.size(), escaped(o.out).c_str());
  if (o.message) std::fprintf(stderr, "judgemessage.txt: \"%s\"\n", escaped(*o.message).c_str());
  std::fprintf(stderr, "stderr (%zu bytes):\n%.*s\n====\n", o.err.size(),
               static_cast<int>(std::min(o.err.size(), std::size_t{64} << 10)), o.err.data());
  std::abort();
}

bool one_line(std::string_view s) { return !s.empty() && s.back() == '\n' && s.find('\n') == s.size() - 1; }

[[maybe_unused]] bool named_line(std::string_view s) {
  return one_line(s) && s.size() > kName.size() + 2 && s.substr(0, kName.size()) == kName &&
         s.substr(kName.size(), 2) == ": ";
}

// Whole lines, each an optional minus sign and digits.
[[maybe_unused]] bool answer_lines(std::string_view s) {
  while (!s.empty()) {
    const std::size_t nl = s.find('\n');
    if (nl == std::string_view::npos) return false;
    std::string_view line = s.substr(0, nl);
    if (!line.empty() && line[0] == '-') line.remove_prefix(1);
    if (line.empty() || !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    s.remove_prefix(nl + 1);
  }
  return true;
}

bool sanitizer_allocation_report(std::string_view err) {
  for (std::string_view mark : {"ERROR: AddressSanitizer: requested allocation size",
                                "ERROR: AddressSanitizer: allocation-size-too-big",
                                "ERROR: AddressSanitizer: out of memory", "ERROR: AddressSanitizer: out-of-memory"}) {
    if (err.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Runner r;
  runner = &r;
  std::atexit([] { runner->summary(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Outcome o = runner->run(data, size);
  // A run over a limit runs once more: on a loaded machine page faults under memory pressure
  // are charged to the run as CPU time, and that does not repeat; a slow input does.
  const auto over = [](const Outcome& r) { return r.timed_out || r.over_memory || (!r.exited && r.status == SIGXCPU); };
  if (over(o)) {
    runner->note_retry();
    o = runner->run(data, size);
  }
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (o.over_memory) fault("more than 2 GiB resident on an input of a few KiB", o, input);
  if (o.timed_out) fault("no end within the time limit", o, input);
  if (!o.exited && o.status == SIGXCPU) fault("more CPU time than the limit", o, input);
  if (!o.exited) fault("killed by a signal", o, input);
  // Sanitizer reports end the run with status 86 (their text may be echoed by a program that
  // quotes its input, so it is no sign of a report).
  if (o.status == kSanitizerExit) {
    if (sanitizer_allocation_report(o.err)) {
      runner->count(kOutOfMemory);
      return 0;
    }
    fault("sanitizer report", o, input);
  }
  if constexpr (kChecker) {
    if ((o.status == 42 || o.status == 43) && o.err.empty()) {
      if (!o.message || !one_line(*o.message)) fault("judgemessage.txt is missing or not one line", o, input);
      runner->count(o.status == 42 ? kAccepted : kRefused);
    } else if (o.status == 1 && named_line(o.err)) {
      runner->count(kOutOfMemory);
    } else {
      fault(o.status == 42 || o.status == 43 || o.status == 1 ? "stderr is not as the status says"
                                                               : "exit status other than 42, 43 or 1",
            o, input);
    }
    if (!o.out.empty()) fault("output on stdout", o, input);
  } else if constexpr (kValidator) {
    if (o.status == 42 && o.err.empty()) {
      runner->count(kAccepted);
    } else if (o.status == 43 && one_line(o.err)) {
      runner->count(kRefused);
    } else {
      fault(o.status == 42 || o.status == 43 ? "stderr is not one line" : "exit status other than 42 or 43", o,
            input);
    }
  } else {
    if (o.status == 0 && o.err.empty()) {
      runner->count(kAccepted);
    } else if ((o.status == 1 || o.status == 3) && named_line(o.err)) {
      runner->count(o.status == 1 ? kRefused : kOutOfMemory);
    } else {
      fault(o.status == 0 || o.status == 1 || o.status == 3 ? "stderr is not one line naming the program"
                                                            : "exit status other than 0, 1 or 3",
            o, input);
    }
    if (!answer_lines(o.out)) fault("standard output is not whole answer lines", o, input);
  }
  return 0;
}
