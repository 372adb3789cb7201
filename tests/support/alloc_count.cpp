#include "tests/support/alloc_count.h"

#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FF_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define FF_SANITIZED_HEAP 1
#endif
#endif

namespace {
std::atomic<long> g_allocs{0};
#ifndef FF_SANITIZED_HEAP
std::atomic<long> g_mallocs{0};
std::atomic<fftest::MallocObserver> g_observer{nullptr};
thread_local bool t_inObserver = false;
#endif
void* Counted(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
}  // namespace

namespace fftest {
long AllocationCount() { return g_allocs.load(std::memory_order_relaxed); }
#ifdef FF_SANITIZED_HEAP
long MallocCount() { return -1; }
bool MallocCounted() { return false; }
void SetMallocObserver(MallocObserver) {}
#else
void SetMallocObserver(MallocObserver observer) {
  if (observer) {
    // The first backtrace loads the unwinder, which allocates: not from inside malloc.
    void* warm[4];
    backtrace(warm, 4);
  }
  g_observer.store(observer);
}
long MallocCount() { return g_mallocs.load(std::memory_order_relaxed); }
bool MallocCounted() { return true; }
#endif
}  // namespace fftest

// Every plain form is replaced so allocation and release always pair (sanitizers check this).
void* operator new(std::size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#ifndef FF_SANITIZED_HEAP
// The C allocator, replaced in the executable the way glibc allows: each entry point counts and
// hands the call to glibc's own implementation (its __libc_ names), so nothing here allocates
// and no lookup (dlsym, which itself allocates) can recurse into it. Every library the test
// loads binds malloc to these definitions.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);
void __libc_free(void*);

namespace {
// Not inlined: the frame the observer's backtrace starts from is this one's caller's.
__attribute__((noinline)) void Count() {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  fftest::MallocObserver observer = g_observer.load(std::memory_order_relaxed);
  if (!observer || t_inObserver) return;
  t_inObserver = true;
  void* frames[24];
  const int depth = backtrace(frames, 24);
  // frames[0] is Count, frames[1] the allocator entry point.
  if (depth > 2) observer(frames + 2, depth - 2);
  t_inObserver = false;
}
}  // namespace

void* malloc(std::size_t n) {
  Count();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  Count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  // Shrinking or freeing through realloc is not a new allocation; growing may be one.
  if (n) Count();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t align, std::size_t n) {
  Count();
  return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
  Count();
  return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  Count();
  void* p = __libc_memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t n) {
  Count();
  return __libc_valloc(n);
}
void* pvalloc(std::size_t n) {
  Count();
  return __libc_pvalloc(n);
}
}  // extern "C"
#endif
