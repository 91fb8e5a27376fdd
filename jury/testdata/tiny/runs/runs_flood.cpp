// One of the runs that the matrix and the package check must judge alike (runs.yaml beside the
// tiny problem): it writes far more output than the limit allows.
#include <cstdio>
#include <string>

int main() {
  const std::string line(1 << 16, 'x');
  for (int i = 0; i < 4096; ++i) std::fputs(line.c_str(), stdout);
}
