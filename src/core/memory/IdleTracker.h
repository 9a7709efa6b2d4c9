#pragma once

#include "memory/ProcessID.h"

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ostrel {

// Decides which processes have made no real use of the CPU for at least an hour. It is given lists of
// CPU totals with the time they were taken and keeps for every process a short activity window: more
// than `activityThreshold` CPU seconds used since the window began marks the process active, and a
// window `window` seconds old starts again at the next record. A plain value with no clock of its own.
class IdleTracker {
public:
    static constexpr double minimumIdle = 3600;       // seconds: the least age of tracker, process and inactivity
    static constexpr double activityThreshold = 2.0;  // CPU seconds
    static constexpr double window = 270;             // seconds
    static constexpr double backgroundInterval = 300; // seconds between the background records

    explicit IdleTracker(Date watchingSince) : watchingSince_(watchingSince) {}

    Date watchingSince() const { return watchingSince_; }

    // Updates the windows with the CPU totals taken at `now`. A record older than the last accepted one
    // is ignored; processes it does not list are forgotten; processes without a start are never tracked.
    void record(const std::vector<ProcessCPU>& samples, Date now);

    // When the process was last active, if it counts as idle at `now`: the tracker, the process and its
    // inactivity are each at least `minimumIdle` old.
    std::optional<Date> idleSince(const ProcessID& id, Date now) const;

    // The latest last-active date of the processes, if every one of them counts as idle; absent for an
    // empty list.
    std::optional<Date> idleSince(const std::vector<ProcessID>& all, Date now) const;

    std::size_t trackedCount() const { return entries_.size(); }

private:
    struct Entry {
        Date windowStart;
        double windowStartCPU = 0;
        Date lastActive;
    };

    const Entry* idleEntry(const ProcessID& id, Date now) const;

    Date watchingSince_;
    std::unordered_map<ProcessID, Entry, ProcessIDHash> entries_;
    Date lastRecorded_ = Date::min();
};

} // namespace ostrel
