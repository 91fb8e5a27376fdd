// jury_limits: writes the limits header of a problem definition, so that the validator and the
// generators hold the limits the definition writes once.
//
//   jury_limits PROBLEM.yaml OUT.h
//
// For every bound NAME of the `limits:` map with an integer min or max it writes
// `inline constexpr long long NAME_min = ...;` / `NAME_max`; a bound that names another bound
// (a dependent bound) is written as a comment, since the validator checks it in its code.
// The header is written to a temporary name and renamed into place.
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::cerr << "jury_limits: " << why << "\n";
  std::exit(1);
}

std::string where(const std::string& file, const YAML::Node& node) {
  return file + ":" + std::to_string(node.Mark().line + 1);
}

// One end of a bound: an integer constant, or the name of another bound.
std::string end_of(const std::string& file, const std::string& bound, const char* side, const YAML::Node& v) {
  const std::string text = v.as<std::string>();
  static const std::regex integer("-?(0|[1-9][0-9]*)");
  static const std::regex name("[a-z_][a-z0-9_]*");
  if (std::regex_match(text, integer)) {
    try {
      return "inline constexpr long long " + bound + "_" + side + " = " + std::to_string(std::stoll(text)) + ";";
    } catch (const std::exception&) {
      fail(where(file, v) + ": limits." + bound + "." + side + ": " + text + " does not fit 64 bits");
    }
  }
  if (std::regex_match(text, name)) return "// " + bound + "_" + side + ": the " + text + " of the same test";
  fail(where(file, v) + ": limits." + bound + "." + side + ": '" + text + "' is neither an integer nor a bound");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: jury_limits PROBLEM.yaml OUT.h\n";
    return 2;
  }
  const std::string file = argv[1];
  YAML::Node root;
  try {
    root = YAML::LoadFile(file);
  } catch (const YAML::Exception& e) {
    fail(file + ": " + e.what());
  }
  const YAML::Node limits = root["limits"];
  if (!limits || !limits.IsMap()) fail(file + ": no limits: map");
  std::string body;
  for (const auto& kv : limits) {
    const std::string bound = kv.first.as<std::string>();
    if (!std::regex_match(bound, std::regex("[a-z_][a-z0-9_]*")))
      fail(where(file, kv.first) + ": limits: '" + bound + "' is not a lower-case name");
    if (!kv.second.IsMap()) fail(where(file, kv.second) + ": limits." + bound + " is not a map");
    if (kv.second["doc"]) body += "// " + bound + ": " + kv.second["doc"].as<std::string>() + "\n";
    for (const char* side : {"min", "max"})
      if (kv.second[side]) body += end_of(file, bound, side, kv.second[side]) + "\n";
  }
  const fs::path out = argv[2];
  const fs::path tmp = out.string() + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << "// The limits of " << fs::path(file).parent_path().filename().string()
      << ", written by jury_limits from its problem.yaml: change them there.\n"
      << "#pragma once\n\nnamespace limits {\n\n"
      << body << "\n}  // namespace limits\n";
    if (!o) fail("cannot write " + tmp.string());
  }
  std::error_code ec;
  fs::rename(tmp, out, ec);
  if (ec) fail("cannot rename " + tmp.string() + " to " + out.string() + ": " + ec.message());
  return 0;
}
