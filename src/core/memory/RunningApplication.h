#pragma once

#include "memory/AppBundle.h"
#include "memory/ProcessID.h"

#include <cstdint>
#include <vector>

namespace ostrel {

// An application the desktop shows windows of: its desktop file, and the processes that own its
// windows, in the order of their first window. The first of them leads: it is the process told to end
// when the application has no window left, and the one whose id marks a relaunch.
struct RunningApplication {
    AppBundle bundle;
    std::vector<ProcessID> owners;

    ProcessID leader() const { return owners.empty() ? ProcessID{} : owners.front(); }
    std::int32_t processIdentifier() const { return leader().pid; }

    bool operator==(const RunningApplication&) const = default;
};

} // namespace ostrel
