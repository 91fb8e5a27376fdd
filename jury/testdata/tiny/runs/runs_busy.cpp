// One of the runs that the matrix and the package check must judge alike (runs.yaml beside the
// tiny problem): it spins without end.
int main() {
  volatile unsigned long spin = 0;
  for (;;) spin = spin + 1;
}
