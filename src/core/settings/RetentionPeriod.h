#pragma once

#include "base/Date.h"

#include <algorithm>

namespace ostrel::RetentionPeriod {

inline constexpr double secondsPerDay = 86'400;

// The days maintenance keeps unpinned entries for a `retentionDays` setting. The setting is stored as
// assigned, so it can hold zero or a negative number; purging with that would delete every unpinned
// entry, so fewer than one day counts as one.
inline int days(int retentionDays) { return std::max(1, retentionDays); }

// Entries last copied before this date are purged.
inline Date cutoff(Date now, int retentionDays) {
    return now - Seconds(static_cast<double>(days(retentionDays)) * secondsPerDay);
}

} // namespace ostrel::RetentionPeriod
