// Linked into each program that a process-level fuzz target starts (fuzz/process_fuzz.cpp):
// it hands the program's edge counters back to the fuzzer, and it lets the fuzzer start one
// run after another by fork() instead of starting the program afresh each time.
//
// Counters. The program is compiled with -fsanitize-coverage=inline-8bit-counters; the
// compiler's module constructor reports the counter section here. When the program ends (exit,
// a return from main, or a sanitizer report), the counters are copied into the shared memory
// whose file descriptor and size the fuzzer passes in CK_FUZZ_COVERAGE_FD and
// CK_FUZZ_COVERAGE_BYTES: one 64-bit count of the program's counters, then the counters (as
// many as fit).
//
// Fork server. With CK_FUZZ_FORK_SERVER="CMD,STATUS" (two pipe descriptors) a constructor that
// runs before the program's own static initialisers turns the process into a server: for each
// byte read from CMD it forks; the child returns into the program's start-up (its static
// initialisers, then main) with the server's standard streams, which the fuzzer has refilled;
// the server writes the child's pid and then its wait status (two 32-bit values) to STATUS.
// Each run so starts from the untouched initial state without paying the sanitizers' start-up.
// End of CMD ends the server.
//
// A program started without those variables runs as usual. This file is compiled without
// coverage instrumentation, so its own code adds no counters.
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::uint8_t* counters_begin = nullptr;
std::uint8_t* counters_end = nullptr;

void publish() {
  const char* fd_text = std::getenv("CK_FUZZ_COVERAGE_FD");
  const char* bytes_text = std::getenv("CK_FUZZ_COVERAGE_BYTES");
  if (!fd_text || !bytes_text || !counters_begin) return;
  const int fd = std::atoi(fd_text);
  const std::size_t bytes = std::strtoull(bytes_text, nullptr, 10);
  if (fd < 0 || bytes < sizeof(std::uint64_t)) return;
  void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return;
  const auto count = static_cast<std::uint64_t>(counters_end - counters_begin);
  std::memcpy(map, &count, sizeof count);
  const std::size_t room = bytes - sizeof count;
  std::memcpy(static_cast<char*>(map) + sizeof count, counters_begin, count < room ? count : room);
  munmap(map, bytes);
}

bool write_all(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Priority 101: before the program's static initialisers (default priority), after the
// sanitizers' and the counters' module constructors (priorities 1 and 2).
__attribute__((constructor(101))) void fork_server() {
  const char* fds = std::getenv("CK_FUZZ_FORK_SERVER");
  if (!fds) return;
  char* rest = nullptr;
  const int cmd = static_cast<int>(std::strtol(fds, &rest, 10));
  if (!rest || *rest != ',') return;
  const int status_fd = static_cast<int>(std::strtol(rest + 1, nullptr, 10));
  for (;;) {
    char go = 0;
    const ssize_t r = read(cmd, &go, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r != 1) _exit(0);
    const pid_t pid = fork();
    if (pid < 0) _exit(1);
    if (pid == 0) {
      close(cmd);
      close(status_fd);
      unsetenv("CK_FUZZ_FORK_SERVER");
      return;  // into the program
    }
    const std::int32_t id = pid;
    if (!write_all(status_fd, &id, sizeof id)) _exit(1);
    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0) {
      if (errno != EINTR) _exit(1);
    }
    const std::int32_t st = ws;
    if (!write_all(status_fd, &st, sizeof st)) _exit(1);
  }
}

}  // namespace

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* begin, std::uint8_t* end) {
  // One instrumented module (the program itself): the first report is its whole section.
  if (counters_begin) return;
  counters_begin = begin;
  counters_end = end;
  std::atexit(publish);
  __sanitizer_set_death_callback(publish);
}
