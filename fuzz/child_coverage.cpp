// Linked into each program that a process-level fuzz target starts: it hands the program's
// edge counters back to the fuzzer, which cannot see a child's memory.
//
// The program is compiled with -fsanitize-coverage=inline-8bit-counters; the compiler's module
// constructor reports the counter section here. When the program ends (exit, a return from
// main, or a sanitizer report), the counters are copied into the shared memory whose file
// descriptor and size the fuzzer passes in CK_FUZZ_COVERAGE_FD and CK_FUZZ_COVERAGE_BYTES.
// Layout of that memory: one 64-bit count of the program's counters, then the counters (as
// many as fit). A program started without those variables runs as usual.
//
// This file is compiled without coverage instrumentation, so its own code adds no counters.
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>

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

}  // namespace

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* begin, std::uint8_t* end) {
  // One instrumented module (the program itself): the first report is its whole section.
  if (counters_begin) return;
  counters_begin = begin;
  counters_end = end;
  std::atexit(publish);
  __sanitizer_set_death_callback(publish);
}
