// The judge's tests and benchmark start prime_judge and read its JSON line through the shared
// runner (common/judge_run.h); these names keep their calls short.
#pragma once

#include "judge_run.h"

namespace prime_judge::testing {

using ck::json_field;
using ck::read_verdict;
using ck::run_judge;

}  // namespace prime_judge::testing
