// Storage for the many short neighbour lists of a tree, as the allocator of those lists.
//
// A tree of n vertices has n lists of two neighbours on average, each grown one element at a
// time. From the general-purpose heap every such list costs a block of at least 32 bytes and
// a call per growth step; here blocks of 8, 16, 32, ... 4096 bytes are cut one after another
// from 1 MiB chunks, and a freed block waits on a free list of its size for the next list that
// grows to that size. A list of one or two 32-bit neighbours takes 8 bytes, and taking or
// returning a block is a few instructions. Longer lists come from the heap as usual.
//
// When the last block in use is returned (the end of a test whose lists are all released),
// the pool starts again at its first chunk, so the next test's lists lie together. Chunks are
// kept for the next test and go back to the system at exit. The pool serves the one thread
// that runs the program's body.
//
// Under AddressSanitizer the bytes no list owns are poisoned, so a stray access still fails.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LIST_POOL_POISON(p, size) ASAN_POISON_MEMORY_REGION(p, size)
#define LIST_POOL_UNPOISON(p, size) ASAN_UNPOISON_MEMORY_REGION(p, size)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define LIST_POOL_POISON(p, size) ASAN_POISON_MEMORY_REGION(p, size)
#define LIST_POOL_UNPOISON(p, size) ASAN_UNPOISON_MEMORY_REGION(p, size)
#endif
#endif
#ifndef LIST_POOL_POISON
#define LIST_POOL_POISON(p, size) ((void)(p), (void)(size))
#define LIST_POOL_UNPOISON(p, size) ((void)(p), (void)(size))
#endif

namespace list_pool {

inline constexpr std::size_t kMinBlock = 8;  // room for the free-list link
inline constexpr int kClasses = 10;          // blocks of 8 << 0 .. 8 << 9 = 4096 bytes
inline constexpr std::size_t kMaxBlock = kMinBlock << (kClasses - 1);
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// The head of a chunk; its blocks follow.
struct Chunk {
  Chunk* next;
};

// Trivially destructible, so that lists released by other program-wide objects at exit still
// find it intact.
struct State {
  Chunk* first = nullptr;    // every chunk, in the order they were taken
  Chunk* current = nullptr;  // the chunk blocks are being cut from
  std::byte* bump = nullptr;
  std::byte* end = nullptr;
  void* free[kClasses] = {};
  std::size_t live = 0;  // blocks handed out and not yet returned
};
inline State state;

// The class of the smallest block that holds `bytes` (1..kMaxBlock).
inline int size_class(std::size_t bytes) {
  return static_cast<int>(std::bit_width((bytes > kMinBlock ? bytes - 1 : kMinBlock - 1) >> 3));
}

inline void next_chunk() {
  Chunk* c = state.current ? state.current->next : state.first;
  if (!c) {
    c = static_cast<Chunk*>(::operator new(kChunkBytes));
    c->next = nullptr;
    (state.current ? state.current->next : state.first) = c;
    LIST_POOL_POISON(c + 1, kChunkBytes - sizeof(Chunk));
  }
  state.current = c;
  state.bump = reinterpret_cast<std::byte*>(c + 1);
  state.end = reinterpret_cast<std::byte*>(c) + kChunkBytes;
}

inline void* take(std::size_t bytes) {
  if (bytes > kMaxBlock) return ::operator new(bytes);
  const int c = size_class(bytes);
  const std::size_t size = kMinBlock << c;
  void* p = state.free[c];
  if (p) {
    std::memcpy(&state.free[c], p, sizeof(void*));
  } else {
    if (static_cast<std::size_t>(state.end - state.bump) < size) next_chunk();
    p = state.bump;
    state.bump += size;
  }
  LIST_POOL_UNPOISON(p, size);
  ++state.live;
  return p;
}

inline void give(void* p, std::size_t bytes) noexcept {
  if (bytes > kMaxBlock) {
    ::operator delete(p);
    return;
  }
  const int c = size_class(bytes);
  const std::size_t size = kMinBlock << c;
  if (--state.live == 0) {
    // Nothing is in use: every block of every chunk is free again.
    LIST_POOL_POISON(p, size);
    for (auto& f : state.free) f = nullptr;
    state.current = nullptr;
    state.bump = state.end = nullptr;
    return;
  }
  std::memcpy(p, &state.free[c], sizeof(void*));
  state.free[c] = p;
  LIST_POOL_POISON(static_cast<std::byte*>(p) + sizeof(void*), size - sizeof(void*));
}

// The allocator of a list whose storage comes from the pool.
template <class T>
struct allocator {
  static_assert(alignof(T) <= kMinBlock);
  using value_type = T;
  allocator() = default;
  template <class U>
  constexpr allocator(const allocator<U>&) noexcept {}
  T* allocate(std::size_t count) { return static_cast<T*>(take(count * sizeof(T))); }
  void deallocate(T* p, std::size_t count) noexcept { give(p, count * sizeof(T)); }
  friend bool operator==(const allocator&, const allocator&) { return true; }
};

}  // namespace list_pool
