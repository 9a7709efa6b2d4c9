#pragma once

namespace ostrel {

// Starts libvips once per process, with the loaders that are not fuzzed for untrusted input blocked,
// its operation cache off (every image we decode is decoded once) and two worker threads (unless
// VIPS_CONCURRENCY says otherwise). Safe to call from any thread;
// every use of libvips calls it first. Returns false when libvips could not start.
bool startVips();

} // namespace ostrel
