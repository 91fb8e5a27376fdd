// The one way to start prime_judge on a program and read its verdict, for the tests, the
// benchmarks and check_samples: run_judge() starts `judge OPTIONS -- PROGRAM...`, and
// read_verdict() parses the one-line JSON object it prints (with --json), be it a single
// run's verdict or a sweep's summary.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "process.h"

namespace ck {

// Runs `judge OPTIONS -- PROGRAM...` with nothing on its stdin; its stderr is captured. With
// cpu >= 0 the judge starts pinned to that CPU (and, pinning itself where it starts, puts the
// program there too).
RunResult run_judge(const std::string& judge, const std::vector<std::string>& options,
                    const std::vector<std::string>& program,
                    std::chrono::milliseconds timeout = std::chrono::seconds(300), int cpu = -1);

// The JSON object on the first line of the judge's output. Throws std::runtime_error, with a
// one-line message quoting the start of that line, when it holds no JSON object.
nlohmann::json read_verdict(std::string_view out);

// The value of `key` in the JSON object on the first line of `out`, as JSON text: "null",
// "12", "\"accepted\"", "{\"accepted\":25}"; "<missing>" when there is no such key or object.
std::string json_field(std::string_view out, std::string_view key);

}  // namespace ck
