// A faulty output checker for the jury's tests of tools that fail: by its first argument after
// the protocol's three, it aborts (crash), exits with status 1 (fail), or rejects every output
// (reject, exit 43 with its reason); with none it accepts every output (exit 42).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const char* how = argc > 4 ? argv[4] : "";
  if (std::strcmp(how, "crash") == 0) std::abort();
  if (std::strcmp(how, "fail") == 0) {
    std::fputs("divisor_faulty_checker: cannot go on\n", stderr);
    return 1;
  }
  if (std::strcmp(how, "reject") == 0) {
    if (std::FILE* f = std::fopen((std::string(argv[3]) + "/judgemessage.txt").c_str(), "w")) {
      std::fputs("every output is rejected\n", f);
      std::fclose(f);
    }
    return 43;
  }
  return 42;
}
