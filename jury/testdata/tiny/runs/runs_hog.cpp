// One of the runs that the matrix and the package check must judge alike (runs.yaml beside the
// tiny problem): it asks for far more memory than the limit allows.
#include <cstdio>
#include <vector>

int main() {
  std::vector<char> big(std::size_t{1} << 30, 1);
  std::printf("%d\n", big[12345]);
}
