// Test fixture: recurses to the depth read from stdin, about 1 KiB of stack per level, and
// prints the depth reached. With --main it recurses on the main thread instead of the
// 256 MiB thread, to show that the same depth overflows the default stack. Given "oom" or
// "too-long" instead of a depth, it writes a line and then runs out of memory: an allocation
// refused (std::bad_alloc), or a container asked for more than it can hold.
#include <cstring>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "big_stack.h"

namespace {

long depth = 0;
bool on_main = false;

// Each level's frame is handed to an empty asm statement that the compiler must assume
// reads and writes it, and it is read after the call, so no compiler can turn the
// recursion into a loop or share one frame between levels.
long dive(long level) {
  char frame[1000];
  frame[0] = static_cast<char>(level);
  asm volatile("" : : "r"(frame) : "memory");
  if (level == depth) return level;
  long reached = dive(level + 1);
  return reached + (frame[0] - static_cast<char>(level));
}

int body() {
  std::string token;
  std::cin >> token;
  if (token == "oom" || token == "too-long") {
    std::cout << "written before\n";
    if (token == "oom") throw std::bad_alloc();
    std::vector<long> v(std::vector<long>().max_size() + 1);
    return static_cast<int>(v.size());
  }
  try {
    depth = std::stol(token);
  } catch (const std::exception&) {
    depth = -1;
  }
  if (depth < 0) {
    std::cerr << "big_stack_probe: expected a depth on stdin\n";
    return 1;
  }
  std::cout << dive(0) << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  on_main = argc > 1 && std::strcmp(argv[1], "--main") == 0;
  return on_main ? body() : ck::run_with_big_stack(body);
}
