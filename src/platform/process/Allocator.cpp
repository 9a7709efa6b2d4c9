#include "process/Allocator.h"

#include <malloc.h>

namespace ostrel::Allocator {

namespace {

// The main thread's arena and one that the worker threads share.
constexpr int arenas = 2;
constexpr int largeBlockBytes = 1 << 20;

} // namespace

void keepFootprintSmall() {
    mallopt(M_ARENA_MAX, arenas);
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
}

void releaseFreeMemory() { malloc_trim(0); }

} // namespace ostrel::Allocator
