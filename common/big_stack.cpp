#include "big_stack.h"

#include <errno.h>
#include <pthread.h>
#include <stdio_ext.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <initializer_list>
#include <new>
#include <stdexcept>

#include "refuse.h"

namespace ck {
namespace {

struct Call {
  int (*body)();
  int result;
};

// A refused allocation ends the run as a refusal does, with the out-of-memory status: the
// answers written so far are kept. A container asked for more elements than it can ever hold
// (std::length_error) is the same case. The program is named as it was started.
void* trampoline(void* arg) {
  auto* call = static_cast<Call*>(arg);
  try {
    call->result = call->body();
  } catch (const std::bad_alloc&) {
    refuse(program_invocation_short_name, kOutOfMemoryMessage, kOutOfMemoryExit);
  } catch (const std::length_error&) {
    refuse(program_invocation_short_name, kOutOfMemoryMessage, kOutOfMemoryExit);
  }
  return nullptr;
}

}  // namespace

int run_with_big_stack(int (*body)()) {
  Call call{body, 0};
  // Creating a thread turns on stdio's per-call locking for every stream, which costs the
  // synchronised C++ streams a lock for each character they read or write. Only the body's
  // thread touches the streams (this one just waits), so the locking stays with us, as in a
  // single-threaded process.
  for (FILE* f : {stdin, stdout, stderr}) __fsetlocking(f, FSETLOCKING_BYCALLER);
  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc == 0) rc = pthread_attr_setstacksize(&attr, kBigStackBytes);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, trampoline, &call);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // Most often the address space left (a memory limit below the stack's size) cannot hold
    // the stack: the program is out of memory before it has read anything.
    refuse(program_invocation_short_name,
           std::string(kOutOfMemoryMessage) + " (no thread with a 256 MiB stack: " + std::strerror(rc) + ")",
           kOutOfMemoryExit);
  }
  pthread_join(thread, nullptr);
  return call.result;
}

}  // namespace ck
