#pragma once

#include "registry/Progress.h"

#include <chrono>
#include <functional>

namespace ostrel {

// Tells how far the reading of a media file is, from the times of the packets read so far: at most
// once an interval, only when it has moved on, and never more than 1.
class ProgressPacer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds interval{200};

    // Fractions of `duration` seconds counted from `start`; nothing is reported when the duration is
    // not above 0.
    ProgressPacer(FractionCallback progress, double start, double duration, Clock clock = std::chrono::steady_clock::now);

    // A packet at `seconds` has been read.
    void reached(double seconds);

private:
    FractionCallback progress_;
    double start_;
    double duration_;
    Clock clock_;
    std::chrono::steady_clock::time_point lastReport_;
    double furthest_ = 0;
    double reported_ = 0;
};

} // namespace ostrel
