// One of the runs that the matrix and the package check must judge alike (runs.yaml beside the
// tiny problem): it reads its input and then waits without end, using no CPU time.
#include <unistd.h>

int main() {
  char buf[4096];
  while (read(0, buf, sizeof buf) > 0) {
  }
  for (;;) pause();
}
