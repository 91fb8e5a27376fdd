// The pinning helper on this process's own threads: a pin narrows the allowed set to one CPU,
// cpu < 0 widens it again, ScopedPin puts back what was there (and leaves a thread already
// pinned there alone), another thread can be pinned from outside, impossible CPUs are refused.
#include "cpu_pin.h"

#include <sched.h>

#include <future>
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

TEST(CpuPin, ScopedPinOnAPinnedThreadEndsWithThePinItFound) {
  std::thread([] {
    const std::vector<int> all = ck::allowed_cpus();
    ASSERT_TRUE(ck::pin_to_cpu(all.back()));
    {
      ck::ScopedPin same(all.back());  // already there: nothing to change or put back
      EXPECT_TRUE(same.ok());
      EXPECT_EQ(ck::allowed_cpus(), std::vector<int>{all.back()});
    }
    EXPECT_EQ(ck::allowed_cpus(), std::vector<int>{all.back()});
    {
      ck::ScopedPin other(all.front());
      EXPECT_TRUE(other.ok());
      EXPECT_EQ(ck::allowed_cpus(), std::vector<int>{all.front()});
    }
    EXPECT_EQ(ck::allowed_cpus(), std::vector<int>{all.back()});
  }).join();
}

// Another thread is pinned and released from outside; it sees its own allowed set change.
TEST(CpuPin, PinsAnotherThread) {
  const std::vector<int> all = ck::allowed_cpus();
  std::promise<void> pinned, released;
  std::promise<std::vector<int>> seen_pinned, seen_released;
  std::thread other([&] {
    pinned.get_future().wait();
    seen_pinned.set_value(ck::allowed_cpus());
    released.get_future().wait();
    seen_released.set_value(ck::allowed_cpus());
  });
  EXPECT_TRUE(ck::pin_thread_to_cpu(other.native_handle(), all.back()));
  pinned.set_value();
  EXPECT_EQ(seen_pinned.get_future().get(), std::vector<int>{all.back()});
  EXPECT_TRUE(ck::pin_thread_to_cpu(other.native_handle(), -1));
  released.set_value();
  EXPECT_EQ(seen_released.get_future().get(), all);
  EXPECT_FALSE(ck::pin_thread_to_cpu(other.native_handle(), CPU_SETSIZE));
  other.join();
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
