#include "cpu_pin.h"

#include <sched.h>

namespace ck {
namespace {

bool set_affinity(const cpu_set_t& set) { return ::sched_setaffinity(0, sizeof set, &set) == 0; }

}  // namespace

bool pin_to_cpu(int cpu) {
  if (cpu >= CPU_SETSIZE) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (cpu >= 0) {
    CPU_SET(cpu, &set);
  } else {
    // The kernel keeps the CPUs of the set that exist and the cgroup allows.
    for (int c = 0; c < CPU_SETSIZE; ++c) CPU_SET(c, &set);
  }
  return set_affinity(set);
}

int pin_to_current_cpu() {
  const int cpu = ::sched_getcpu();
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
  saved_ = allowed_cpus();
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
