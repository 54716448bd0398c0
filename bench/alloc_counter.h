// Heap allocation counts of the benchmark process. The bench binary replaces
// the malloc family (over glibc's __libc_* entry points) and the global
// operator new/delete, so every allocation of the program's code and of the
// libraries under it (SDL, Mesa, the C++ runtime) is counted.
#pragma once

struct AllocCounts {
    long long heap;        // malloc, calloc, realloc, memalign family: all threads
    long long heapThread;  // the same, on the calling thread only
    long long cxxNew;      // global operator new and new[]: all threads
};

AllocCounts ReadAllocCounts();

// While recording, each heap allocation on the calling thread stores the
// address it was called from (up to capacity). Returns the number stored.
void StartAllocRecording(void** callers, int capacity);
int StopAllocRecording();
