#pragma once

#include "memory/AppBundle.h"
#include "memory/ProcessID.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One process as the memory list sees it.
struct ProcessSample {
    std::int32_t pid = 0;
    std::string path;                    // the executable's full path
    std::vector<std::string> arguments;  // without the program name; empty for a path containing ".app/"
    std::uint64_t footprint = 0;         // bytes: resident plus swapped out
    std::uint64_t resident = 0;          // bytes in RAM
    std::optional<Date> startedAt;
    double cpuTime = 0;                  // user plus system seconds
    std::int32_t parent = 0;             // the parent's process id, 0 when unknown
    std::optional<AppBundle> app;        // the application it belongs to, when the desktop names one

    // The part of the process's memory that is not in RAM.
    std::uint64_t outOfRAM() const { return footprint >= resident ? footprint - resident : 0; }

    ProcessCPU cpu() const { return {pid, startedAt, cpuTime}; }

    bool operator==(const ProcessSample&) const = default;
};

} // namespace ostrel
