/*
 * Lets main.cpp judge its two values by a bound kept in values.cpp.
 */
#pragma once
bool within(long long v);
