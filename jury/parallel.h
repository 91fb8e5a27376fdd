// A pool of workers, each pinned to its own CPU, for the runs of the jury commands.
#pragma once

#include <cstddef>
#include <functional>

namespace jury {

// Runs task(i, cpu) for i in 0..count-1 on `jobs` threads, each pinned to its own CPU from the
// allowed set (cpu is that CPU, or -1 when there are fewer CPUs than jobs). The first
// exception a task throws is rethrown after every started task has ended; no new task starts
// once one has failed.
void parallel(std::size_t count, int jobs, const std::function<void(std::size_t, int)>& task);
// The default number of jobs: one per allowed CPU.
int default_jobs();

}  // namespace jury
