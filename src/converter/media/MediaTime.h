#pragma once

#include <cstdint>

namespace ostrel {

// A moment in a movie as a whole number of ticks of `timescale` a second.
struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 1;

    double seconds() const { return static_cast<double>(value) / timescale; }

    bool operator==(const MediaTime&) const = default;
};

} // namespace ostrel
