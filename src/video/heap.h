// The run-time heap: every block the intro takes, all at start-up.
//
// When the heap cannot satisfy a request the run ends at once with the
// run-time environment's heap-overflow error: "Runtime error 203" on
// standard error and exit code 203. Nothing later runs.
#pragma once

#include <cstddef>

inline constexpr int kHeapOverflowError = 203;

void* HeapAlloc(size_t bytes);
void HeapFree(void* block);

// Seam for tests: replaces the allocator and releaser behind HeapAlloc and
// HeapFree (nullptr restores the standard ones). An allocator that returns
// nullptr is an exhausted heap.
using HeapAllocator = void* (*)(size_t bytes);
using HeapReleaser = void (*)(void* block);
void SetHeapSeam(HeapAllocator allocator, HeapReleaser releaser);
