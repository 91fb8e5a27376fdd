// The pinning helper on this process's own threads: a pin narrows the allowed set to one CPU,
// cpu < 0 widens it again, ScopedPin puts back what was there, impossible CPUs are refused.
#include "cpu_pin.h"

#include <sched.h>

#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(CpuPin, PinsToOneAllowedCpuAndReleases) {
  // On a fresh thread, so the pin does not outlive the test.
  std::thread([] {
    const std::vector<int> all = ck::allowed_cpus();
    ASSERT_FALSE(all.empty());
    const int last = all.back();
    ASSERT_TRUE(ck::pin_to_cpu(last));
    EXPECT_EQ(ck::allowed_cpus(), std::vector<int>{last});
    EXPECT_EQ(::sched_getcpu(), last);
    ASSERT_TRUE(ck::pin_to_cpu(-1));
    EXPECT_EQ(ck::allowed_cpus(), all);
  }).join();
}

TEST(CpuPin, CurrentCpu) {
  std::thread([] {
    const int cpu = ck::pin_to_current_cpu();
    ASSERT_GE(cpu, 0);
    EXPECT_EQ(ck::allowed_cpus(), std::vector<int>{cpu});
  }).join();
}

TEST(CpuPin, ScopedPinRestoresTheSetItFound) {
  std::thread([] {
    const std::vector<int> all = ck::allowed_cpus();
    {
      ck::ScopedPin pin(all.front());
      EXPECT_TRUE(pin.ok());
      EXPECT_EQ(ck::allowed_cpus(), std::vector<int>{all.front()});
    }
    EXPECT_EQ(ck::allowed_cpus(), all);
    {
      ck::ScopedPin none(-1);  // no pin asked for: nothing changes
      EXPECT_TRUE(none.ok());
      EXPECT_EQ(ck::allowed_cpus(), all);
    }
  }).join();
}

TEST(CpuPin, RefusesCpusThatCannotBeSet) {
  std::thread([] {
    const std::vector<int> before = ck::allowed_cpus();
    EXPECT_FALSE(ck::pin_to_cpu(CPU_SETSIZE));
    EXPECT_FALSE(ck::pin_to_cpu(1 << 20));
    ck::ScopedPin pin(CPU_SETSIZE + 5);
    EXPECT_FALSE(pin.ok());
    EXPECT_EQ(ck::allowed_cpus(), before);
  }).join();
}

}  // namespace
