/*
 * Routes each allocation and release through a replaceable function pointer, falling back to
 * malloc and free.
 */
#include "heap.h"

#include <cstdio>
#include <cstdlib>

namespace {
HeapAllocator Allocator = nullptr;
HeapReleaser Releaser = nullptr;
}  // namespace

// Blocks still held are later released by the new releaser, so swap the pair while none is out.
void SetHeapSeam(HeapAllocator allocator, HeapReleaser releaser) {
  Allocator = allocator;
  Releaser = releaser;
}

void* HeapAlloc(size_t bytes) {
  void* block = Allocator ? Allocator(bytes) : std::malloc(bytes);
  if (block == nullptr) {
    std::fprintf(stderr, "Runtime error %d\n", kHeapOverflowError);
    std::fflush(stderr);
    std::exit(kHeapOverflowError);
  }
  return block;
}

void HeapFree(void* block) {
  if (Releaser)
    Releaser(block);
  else
    std::free(block);
}
