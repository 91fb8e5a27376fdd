// The skeletons of `jury new`, one per kind of problem (scaffold.h): each a list of files, path
// and text, where @name@, @package@, @title@ and @uuid@ stand for the new problem's own.
// scaffold_batch.cpp, scaffold_checker.cpp and scaffold_interactive.cpp hold them; scaffold.cpp
// writes them. Tested by scaffold_test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jury {

struct SkeletonFile {
  std::string path;       // relative to the problem's folder
  std::string_view text;
};

std::vector<SkeletonFile> batch_skeleton();
// The batch kind's validator of t tests, each n and its n values: the checker kind's file too.
std::string_view multi_test_validator();
std::vector<SkeletonFile> checker_skeleton();
std::vector<SkeletonFile> interactive_skeleton();

}  // namespace jury
