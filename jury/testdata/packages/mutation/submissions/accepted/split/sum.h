// The sum of the next n integers of the input.
#pragma once
#include <cstdio>

inline long long sum_of(int n) {
  long long sum = 0;
  for (int i = 0; i < n; ++i) {
    long long v = 0;
    if (std::scanf("%lld", &v) == 1) sum += v;
  }
  return sum;
}
