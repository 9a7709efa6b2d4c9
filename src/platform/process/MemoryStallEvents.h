#pragma once

#include <functional>

namespace ostrel {

// Tells when tasks begin to stall on memory, so that the memory pressure need not be looked at on a
// timer. Main thread only.
class MemoryStallEvents {
public:
    virtual ~MemoryStallEvents() = default;

    // From now on, calls `stalled` on the main thread whenever tasks have stalled on memory beyond the
    // source's threshold lately (at most once per window of the source). False, and no calls, when
    // the system offers this process no such source: the caller then looks on a timer.
    virtual bool watch(std::function<void()> stalled) = 0;
};

} // namespace ostrel
