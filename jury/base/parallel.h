// A pool of workers for the runs of the jury commands.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace jury {

// Runs task(i, cpu) for i in 0..count-1 on `jobs` threads. With `pin`, each worker has its own
// CPU from the allowed set and cpu is that CPU (-1 when there are fewer CPUs than jobs);
// otherwise cpu is -1 and the runs are not pinned: on a machine shared with other work the
// scheduler moves a run off a busy CPU, which a pinned run cannot leave (pinned runs of two
// jury commands also crowd the same first CPUs). The first exception a task throws is rethrown
// after every started task has ended; no new task starts once one has failed.
void parallel(std::size_t count, int jobs, const std::function<void(std::size_t, int)>& task, bool pin = false);
// The default number of jobs: one per allowed CPU.
int default_jobs();

// The first fault the tasks of one parallel() call report, in the order they report them; the
// later ones are dropped. Read it once the call has returned.
class FirstFault {
 public:
  void report(std::string what) {
    std::lock_guard lock(m_);
    if (!first_) first_ = std::move(what);
  }
  const std::optional<std::string>& get() const { return first_; }

 private:
  std::mutex m_;
  std::optional<std::string> first_;
};

}  // namespace jury
