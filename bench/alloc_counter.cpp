// Counting replacements of the allocation functions, for the benchmark only:
// they forward to glibc's own allocator and add one to the counters per call.
#include "bench/alloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <new>

extern "C" {
// Calling these entry points directly, not malloc and its family, keeps the replacements below
// from calling themselves.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// Constant-initialised, so allocations made before main by other static constructors are counted
// too. Relaxed order is enough, as the totals order no other memory.
std::atomic<long long> g_heap{0};
std::atomic<long long> g_cxxNew{0};
// Initial-exec TLS of the executable: reading it never allocates.
thread_local long long t_heap = 0;
// Null means not recording; the buffer belongs to the caller of StartAllocRecording.
thread_local void** t_callers = nullptr;
thread_local int t_capacity = 0;
thread_local int t_recorded = 0;

// Runs before the allocation is tried, so failed requests count as well. Once the buffer is full,
// calls are still counted but their callers are dropped.
inline void CountHeap(void* caller) {
    g_heap.fetch_add(1, std::memory_order_relaxed);
    ++t_heap;
    if (t_callers && t_recorded < t_capacity) t_callers[t_recorded++] = caller;
}

// Goes straight to __libc_malloc so that one new adds one to g_heap, not two. The caller's address
// is passed in because one taken here would point into operator new. Size 0 becomes 1, since new
// must not return null.
void* NewOrThrow(size_t size, void* caller) {
    g_cxxNew.fetch_add(1, std::memory_order_relaxed);
    CountHeap(caller);
    void* p = __libc_malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AlignedNewOrThrow(size_t size, std::align_val_t alignment, void* caller) {
    g_cxxNew.fetch_add(1, std::memory_order_relaxed);
    CountHeap(caller);
    void* p = __libc_memalign(static_cast<size_t>(alignment), size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

// Starts again at slot 0. The buffer must outlive the recording, which has to be stopped on this
// same thread.
void StartAllocRecording(void** callers, int capacity) {
    t_recorded = 0;
    t_capacity = capacity;
    t_callers = callers;
}

int StopAllocRecording() {
    t_callers = nullptr;
    return t_recorded;
}

// Three separate loads: while other threads allocate, the totals need not belong to one instant.
AllocCounts ReadAllocCounts() {
    return {g_heap.load(std::memory_order_relaxed), t_heap, g_cxxNew.load(std::memory_order_relaxed)};
}

extern "C" {

void* malloc(size_t size) {
    CountHeap(__builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    CountHeap(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

// One count per call, whether the block grows, shrinks or moves.
void* realloc(void* p, size_t size) {
    CountHeap(__builtin_return_address(0));
    return __libc_realloc(p, size);
}

// Frees are not counted, so the counters tell calls made, not blocks alive.
void free(void* p) { __libc_free(p); }

void* memalign(size_t alignment, size_t size) {
    CountHeap(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    CountHeap(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    // With 8-byte pointers, 4 fails the first test and 24 the second (24 & 23 is 16). A refused
    // call is not counted.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    CountHeap(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, size);
    // The error is the return value; *out keeps its old value.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"

void* operator new(size_t size) { return NewOrThrow(size, __builtin_return_address(0)); }
void* operator new[](size_t size) { return NewOrThrow(size, __builtin_return_address(0)); }
// A failure was already counted when the exception is turned into null.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return NewOrThrow(size, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return NewOrThrow(size, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t size, std::align_val_t a) { return AlignedNewOrThrow(size, a, __builtin_return_address(0)); }
void* operator new[](size_t size, std::align_val_t a) {
    return AlignedNewOrThrow(size, a, __builtin_return_address(0));
}
// __libc_free takes blocks from both __libc_malloc and __libc_memalign, so every form of delete
// can ignore size and alignment.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
