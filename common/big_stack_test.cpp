#include <gtest/gtest.h>

#include "refuse.h"
#include "testing.h"

namespace {

using ck::testing::bin;
using ck::testing::program_options;

// 200,000 levels of about 1 KiB: about 200 MiB, 25 times the default 8 MiB stack.
constexpr const char* kDeep = "200000\n";

TEST(BigStack, DeepRecursionFitsOnTheBigStack) {
  const std::string argv[] = {bin("big_stack_probe")};
  auto r = ck::run(argv, kDeep, program_options());
  EXPECT_TRUE(r.status.success()) << r.status.describe() << "\n" << r.err;
  EXPECT_EQ(r.out, "200000\n");
}

TEST(BigStack, SameRecursionOverflowsTheDefaultMainThreadStack) {
  const std::string argv[] = {bin("big_stack_probe"), "--main"};
  auto r = ck::run(argv, kDeep, program_options());
  EXPECT_FALSE(r.status.success());
  EXPECT_EQ(r.out, "");
}

TEST(BigStack, ResultOfTheBodyIsTheExitStatus) {
  const std::string argv[] = {bin("big_stack_probe")};
  auto r = ck::run(argv, "not a number", program_options());
  EXPECT_TRUE(r.status.exited);
  EXPECT_EQ(r.status.code, 1);
  EXPECT_EQ(r.err, "big_stack_probe: expected a depth on stdin\n");
}

// Both ways of running out of memory end with the out-of-memory status and one line naming
// the program, after what the body wrote before.
TEST(BigStack, RunningOutOfMemoryKeepsTheOutputAndExitsWithItsStatus) {
  const std::string argv[] = {bin("big_stack_probe")};
  for (const char* input : {"oom", "too-long"}) {
    SCOPED_TRACE(input);
    auto r = ck::run(argv, input, program_options());
    EXPECT_TRUE(r.status.exited && r.status.code == ck::kOutOfMemoryExit) << r.status.describe();
    EXPECT_EQ(r.out, "written before\n");
    EXPECT_EQ(r.err, "big_stack_probe: " + std::string(ck::kOutOfMemoryMessage) + "\n");
  }
}

}  // namespace
