/*
 * Each pin becomes a CPU mask handed to the kernel, whose answer is the bool result. ScopedPin
 * lists the allowed CPUs before it pins, and its destructor turns that list back into a mask.
 */
#include "cpu_pin.h"

#include <sched.h>

namespace ck {
namespace {

bool set_affinity(const cpu_set_t& set) { return ::sched_setaffinity(0, sizeof set, &set) == 0; }

// {cpu}, or every CPU when cpu < 0 (the kernel keeps those that exist and the cgroup allows).
void pin_set(int cpu, cpu_set_t& set) {
  CPU_ZERO(&set);
  if (cpu >= 0) {
    CPU_SET(cpu, &set);
  } else {
    for (int c = 0; c < CPU_SETSIZE; ++c) CPU_SET(c, &set);
  }
}

}  // namespace

bool pin_to_cpu(int cpu) {
  // A cpu_set_t has no bit for an index of CPU_SETSIZE or more, so it is refused before pin_set.
  if (cpu >= CPU_SETSIZE) return false;
  cpu_set_t set;
  pin_set(cpu, set);
  return set_affinity(set);
}

bool pin_thread_to_cpu(pthread_t thread, int cpu) {
  if (cpu >= CPU_SETSIZE) return false;
  cpu_set_t set;
  pin_set(cpu, set);
  return ::pthread_setaffinity_np(thread, sizeof set, &set) == 0;
}

int pin_to_current_cpu() {
  const int cpu = ::sched_getcpu();
  // The thread may migrate between the two calls; the pin then moves it back.
  return cpu >= 0 && pin_to_cpu(cpu) ? cpu : -1;
}

std::vector<int> allowed_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

ScopedPin::ScopedPin(int cpu) {
  if (cpu < 0) return;
  if (cpu < CPU_SETSIZE) {
    cpu_set_t now;
    CPU_ZERO(&now);
    // A set {2, 3} contains CPU 2 but is no pin to it, hence the count.
    if (::sched_getaffinity(0, sizeof now, &now) == 0 && CPU_COUNT(&now) == 1 && CPU_ISSET(cpu, &now)) return;
  }
  saved_ = allowed_cpus();
  // Without a saved set nothing could be restored, so no pin is tried.
  ok_ = !saved_.empty() && pin_to_cpu(cpu);
  restore_ = ok_;
}

ScopedPin::~ScopedPin() {
  if (!restore_) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : saved_) CPU_SET(c, &set);
  set_affinity(set);
}

}  // namespace ck
