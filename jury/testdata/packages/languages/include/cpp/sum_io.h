// Given to every C++ submission by the package (include/cpp/): reads the two values.
#pragma once
#include <cstdio>

inline bool read_two(long long& a, long long& b) { return std::scanf("%lld %lld", &a, &b) == 2; }
