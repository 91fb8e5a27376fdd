// A C++ validator of several sources: main reads, values.cpp judges each value.
#include <iostream>

#include "values.h"

int main() {
  long long a, b;
  if (!(std::cin >> a >> b)) return 43;
  return within(a) && within(b) ? 42 : 43;
}
