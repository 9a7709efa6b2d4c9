/*
 * Serves memory readings from plain public fields. Each reading method raises its own counter and
 * returns a copy of its field, so a test can change values between readings and see which kinds
 * were taken, and how often.
 */
#pragma once

#include "process/MemoryReadings.h"

namespace ostrel {

// Readings a test sets; every reading is counted.
class FakeMemoryReadings final : public MemoryReadings {
public:
    SwapUsage swapUsage;
    MemoryPressure level = MemoryPressure::normal;
    ProcessTable table;
    std::vector<ProcessCPU> times;

    int swapReads = 0;
    int pressureReads = 0;
    int processReads = 0;
    int cpuReads = 0;

    SwapUsage swap() override {
        ++swapReads;
        return swapUsage;
    }
    MemoryPressure pressure() override {
        ++pressureReads;
        return level;
    }
    ProcessTable processes() override {
        ++processReads;
        return table;
    }
    std::vector<ProcessCPU> cpuTimes() override {
        ++cpuReads;
        return times;
    }
};

} // namespace ostrel
