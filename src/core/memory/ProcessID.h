#pragma once

#include "base/Date.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace ostrel {

// One process, told apart from a later process that got the same process id by its start.
struct ProcessID {
    std::int32_t pid = 0;
    std::optional<Date> startedAt;

    bool operator==(const ProcessID&) const = default;
};

struct ProcessIDHash {
    std::size_t operator()(const ProcessID& id) const noexcept {
        const std::size_t start = id.startedAt ? std::hash<double>{}(secondsSince1970(*id.startedAt)) : 0x9e3779b9u;
        return std::hash<std::int32_t>{}(id.pid) ^ (start + 0x9e3779b97f4a7c15u + (start << 6) + (start >> 2));
    }
};

// One process's CPU total at the moment it was read.
struct ProcessCPU {
    std::int32_t pid = 0;
    std::optional<Date> startedAt;
    double cpuTime = 0; // user plus system seconds since the process started

    ProcessID id() const { return {pid, startedAt}; }

    bool operator==(const ProcessCPU&) const = default;
};

} // namespace ostrel
