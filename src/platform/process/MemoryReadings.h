#pragma once

#include "memory/MemoryPressure.h"
#include "memory/ProcessID.h"
#include "memory/ProcessSample.h"
#include "memory/RunningApplication.h"
#include "memory/SwapUsage.h"

#include <vector>

namespace ostrel {

// The process table as one sampling pass reads it.
struct ProcessTable {
    std::vector<ProcessSample> samples;           // every readable process, each with its application
    std::vector<RunningApplication> applications; // the applications the desktop shows windows of
};

// What the memory check reads of the system. Every reading goes to /proc (and the desktop), so it is
// taken off the main thread, from one thread at a time; none fails (a refused reading is neutral).
class MemoryReadings {
public:
    virtual ~MemoryReadings() = default;

    virtual SwapUsage swap() = 0;
    virtual MemoryPressure pressure() = 0;
    virtual ProcessTable processes() = 0;
    virtual std::vector<ProcessCPU> cpuTimes() = 0;
};

} // namespace ostrel
