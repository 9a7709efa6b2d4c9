#pragma once

namespace ostrel::Allocator {

// Makes what a burst of work frees easy to give back to the system: the threads share a few arenas of
// the C allocator instead of one each (up to eight per core), and blocks of 1 MiB or more (pictures,
// large texts) get mappings of their own, which go back to the system as they are freed, instead of
// the thresholds rising with the first large block freed. Call first in main, before any thread
// starts.
void keepFootprintSmall();

// Hands the free memory of every arena of the C allocator back to the system. Takes the arenas' locks,
// so it is best called when nothing else is allocating much; costs about a millisecond per hundred
// megabytes of heap.
void releaseFreeMemory();

} // namespace ostrel::Allocator
