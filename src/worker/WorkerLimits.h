#pragma once

#include <cstdint>

namespace ostrel::WorkerLimits {

// The exit status of a converter process that went beyond its memory.
inline constexpr int memoryLimitStatus = 3;

// Whether limitMemory bounds the address space too: not under AddressSanitizer, whose shadow memory
// needs more than any bound.
extern const bool boundsAddressSpace;

// Keeps the process within `bytes` of memory: the address space is bounded (at twice as much, since
// threads reserve far more than they use; not under AddressSanitizer, whose shadow memory needs more
// than any bound), and a watcher ends the process with memoryLimitStatus once more than `bytes` are
// resident. Core dumps are turned off. Call once, before any file is read.
void limitMemory(std::int64_t bytes);

// From now on, `seconds` more of processor time; beyond them the system ends the process with
// SIGXCPU. Called as each request begins.
void allowProcessorTime(int seconds);

} // namespace ostrel::WorkerLimits
