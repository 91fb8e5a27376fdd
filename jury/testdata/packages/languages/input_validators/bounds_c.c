/* The bounds alone, in C: two integers within -{{max_value}}..{{max_value}}. */
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  long a, b;
  if (scanf("%ld %ld", &a, &b) != 2) return 43;
  if (labs(a) > {{max_value}}L || labs(b) > {{max_value}}L) return 43;
  return 42;
}
