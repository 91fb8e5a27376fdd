// The I/O floor for the benchmarks: reads every integer token of stdin with the stream
// set-up of the program being measured and does nothing else, then prints how many it read.
//   io_floor --fast   synchronisation off, input untied (most programs)
//   io_floor --sync   the default coupling (the programs that keep it)
#include <cstdint>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
  bool fast = true;
  if (argc == 2 && std::strcmp(argv[1], "--sync") == 0) {
    fast = false;
  } else if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << "usage: io_floor --fast|--sync < input\n"
                 "Reads all integer tokens of stdin with the given stream set-up and prints their count.\n";
    return 0;
  } else if (argc != 2 || std::strcmp(argv[1], "--fast") != 0) {
    std::cerr << "usage: io_floor --fast|--sync < input\n";
    return 2;
  }
  if (fast) {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
  }
  std::int64_t x = 0;
  std::int64_t count = 0;
  while (std::cin >> x) ++count;
  std::cout << count << '\n';
  return 0;
}
