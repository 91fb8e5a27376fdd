// CPU pinning for the calling thread (a child started afterwards inherits the pin).
//
// Timings of a dialogue between two processes depend on where the scheduler puts them: on
// one CPU a query and its reply cost a context switch, across CPUs a cross-CPU wake-up. The
// judge and its benchmark pin both ends to one CPU so that figures compare like with like.
// pin_to_cpu() does no allocation and no locking, so a forked child may call it before exec.
// pin_thread_to_cpu() pins another thread of this process (the judge's watchdog beside its runs).
#pragma once

#include <pthread.h>

#include <vector>

namespace ck {

// Pins the calling thread to `cpu`, or lets it run on every CPU the process was started on
// when cpu < 0. False when the
// system refuses (a CPU outside the process's allowed set, or past the largest supported).
bool pin_to_cpu(int cpu);

// The same for another thread of this process.
bool pin_thread_to_cpu(pthread_t thread, int cpu);

// Pins the calling thread to the CPU it is running on now; returns that CPU, or -1 when it
// could not be pinned.
int pin_to_current_cpu();

// The CPUs the calling thread may run on, in increasing order (empty if unknown).
std::vector<int> allowed_cpus();

// Pins the calling thread for the lifetime of the object, then restores the set of CPUs it
// had before. With cpu < 0, or a thread already pinned to exactly that CPU, it changes nothing
// (one query instead of two changes: a sweep starts every program from a pinned thread).
class ScopedPin {
 public:
  explicit ScopedPin(int cpu);
  ~ScopedPin();
  ScopedPin(const ScopedPin&) = delete;
  ScopedPin& operator=(const ScopedPin&) = delete;
  // False when a pin was asked for and could not be set.
  bool ok() const { return ok_; }

 private:
  std::vector<int> saved_;
  bool restore_ = false;
  bool ok_ = true;
};

}  // namespace ck
