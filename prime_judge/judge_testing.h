// Helpers for the judge's tests and benchmark: running prime_judge on a program and reading
// fields of its one-line JSON output.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"

namespace prime_judge::testing {

// The value of a key in a JSON line as written: "null", "12", "\"text\"" (quotes kept); for an
// object value, its text up to the first comma. "<missing>" when the key is absent.
std::string json_field(std::string_view json, std::string_view key);

// Runs `judge OPTIONS -- PROGRAM...` with nothing on its stdin.
ck::RunResult run_judge(const std::string& judge, const std::vector<std::string>& options,
                        const std::vector<std::string>& program,
                        std::chrono::milliseconds timeout = std::chrono::seconds(300));

}  // namespace prime_judge::testing
