/*
 * Spreads numbered tasks over threads that draw the next index from a shared counter, so a slow
 * task holds up only its own worker.
 */
#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "cpu_pin.h"

namespace jury {

int default_jobs() {
  const auto cpus = ck::allowed_cpus();
  if (!cpus.empty()) return static_cast<int>(cpus.size());
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

void parallel(std::size_t count, int jobs, const std::function<void(std::size_t, int)>& task, bool pin) {
  const auto cpus = pin ? ck::allowed_cpus() : std::vector<int>{};
  // Never more workers than tasks: 8 jobs for 3 tasks start 3 threads. A count of 0 still starts
  // one, which finds no index and returns.
  const std::size_t workers = std::max<std::size_t>(1, std::min<std::size_t>(jobs < 1 ? 1 : jobs, count));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex m;
  const auto work = [&](std::size_t w) {
    const int cpu = pin && workers <= cpus.size() ? cpus[w] : -1;
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= count || failed) return;
      try {
        task(i, cpu);
      } catch (...) {
        std::lock_guard lock(m);
        if (!first) first = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::jthread> threads;
  for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(work, w);
  // Destroying a jthread joins it. This must come before first is read without the lock.
  threads.clear();
  if (first) std::rethrow_exception(first);
}

}  // namespace jury
