#pragma once

#include "base/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// One row of the memory list: an application with all its processes, or a single process.
struct AppUsage {
    std::string key;                   // the application's bundle path, or "pid:" and the process id
    std::string name;                  // the application's name, or the executable's file name
    std::optional<std::string> detail; // a single process's command-line label
    bool isAppBundle = false;          // an application (not a ".app.bundle" helper, not a single process)
    std::uint64_t bytes = 0;           // footprint, summed over the processes
    std::uint64_t outOfRAM = 0;        // bytes out of RAM, summed over the processes
    int processCount = 0;
    std::optional<std::int32_t> pid;   // a single process's id
    std::optional<Date> startedAt;     // the earliest known start
    std::optional<Date> idleSince;     // when its processes were last active, if they count as idle

    const std::string& id() const { return key; }

    bool operator==(const AppUsage&) const = default;
};

} // namespace ostrel
