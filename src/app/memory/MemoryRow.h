#pragma once

#include "memory/AppUsage.h"
#include "memory/RunningApplication.h"

#include <optional>
#include <string>

namespace ostrel {

// One entry of the memory list: an application or a single process, with the running application
// that quitting and relaunching act on (only for an application the desktop shows windows of).
struct MemoryRow {
    AppUsage usage;
    std::optional<RunningApplication> app;
    std::optional<Date> idleSince; // usage.idleSince, unless the idle preview fakes it

    const std::string& id() const { return usage.key; }
};

} // namespace ostrel
