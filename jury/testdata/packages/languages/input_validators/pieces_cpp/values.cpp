/*
 * Both ends count as inside, so max_value and -max_value themselves pass.
 */
#include "values.h"

bool within(long long v) { return v >= -{{max_value}} && v <= {{max_value}}; }
