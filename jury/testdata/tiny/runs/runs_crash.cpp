// One of the runs that the matrix and the package check must judge alike (runs.yaml beside the
// tiny problem): it aborts.
#include <cstdlib>

int main() { std::abort(); }
