#pragma once

#include <cstdint>

namespace ostrel {

// Swap space in use and allocated, in bytes.
struct SwapUsage {
    std::uint64_t used = 0;
    std::uint64_t total = 0;

    bool operator==(const SwapUsage&) const = default;
};

} // namespace ostrel
