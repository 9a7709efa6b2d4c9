#pragma once

#include <cstdint>

namespace ostrel {

// Counts over the history entries outside the trash.
struct StoreStats {
    std::int64_t itemCount = 0;
    std::int64_t byteSize = 0;
    std::int64_t pinnedCount = 0;

    bool operator==(const StoreStats&) const = default;
};

} // namespace ostrel
