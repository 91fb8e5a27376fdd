// Runs a program's body on a thread whose stack is 256 MiB.
//
// The main thread of a Linux process gets the stack size of the RLIMIT_STACK in force
// (8 MiB by default), whatever the link-time reservation says, so the recursive traversals
// and searches of the programs run on a thread created here instead. The main thread only
// waits for it and returns its result as the exit status; a body that calls std::exit ends
// the whole process as usual. The standard C streams are set to caller locking, since only
// the body's thread uses them: stream I/O costs what it costs a single-threaded process.
//
// A body that runs out of memory (std::bad_alloc, or std::length_error from a container asked
// for more than it can hold) ends through ck::refuse with ck::kOutOfMemoryExit: the answers
// written so far are flushed and one line names the program, never an abort.
//
// Cost: one thread creation. The stack is reserved address space: only the pages the
// recursion touches become resident.
// Tested by big_stack_test (a recursion of about 200 MiB, 25 times the default 8 MiB stack,
// and a body that runs out of memory).
#pragma once

#include <cstddef>

namespace ck {

inline constexpr std::size_t kBigStackBytes = std::size_t{256} << 20;  // 268,435,456

// Calls body() on a thread with a kBigStackBytes stack and returns what it returns.
// If the thread cannot be created (an address space too small for the stack, as under a
// memory limit), ends the program as out of memory: one line, ck::kOutOfMemoryExit.
int run_with_big_stack(int (*body)());

}  // namespace ck
