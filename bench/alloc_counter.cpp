// Counting replacements of the allocation functions, for the benchmark only:
// they forward to glibc's own allocator and add one to the counters per call.
#include "bench/alloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<long long> g_heap{0};
std::atomic<long long> g_cxxNew{0};
// Initial-exec TLS of the executable: reading it never allocates.
thread_local long long t_heap = 0;

inline void CountHeap() {
    g_heap.fetch_add(1, std::memory_order_relaxed);
    ++t_heap;
}

void* NewOrThrow(size_t size) {
    g_cxxNew.fetch_add(1, std::memory_order_relaxed);
    CountHeap();
    void* p = __libc_malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AlignedNewOrThrow(size_t size, std::align_val_t alignment) {
    g_cxxNew.fetch_add(1, std::memory_order_relaxed);
    CountHeap();
    void* p = __libc_memalign(static_cast<size_t>(alignment), size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

AllocCounts ReadAllocCounts() {
    return {g_heap.load(std::memory_order_relaxed), t_heap, g_cxxNew.load(std::memory_order_relaxed)};
}

extern "C" {

void* malloc(size_t size) {
    CountHeap();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    CountHeap();
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
    CountHeap();
    return __libc_realloc(p, size);
}

void free(void* p) { __libc_free(p); }

void* memalign(size_t alignment, size_t size) {
    CountHeap();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    CountHeap();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    CountHeap();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"

void* operator new(size_t size) { return NewOrThrow(size); }
void* operator new[](size_t size) { return NewOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return NewOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return NewOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t size, std::align_val_t a) { return AlignedNewOrThrow(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return AlignedNewOrThrow(size, a); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
