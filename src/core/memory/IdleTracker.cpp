/*
 * Each record rebuilds the table of activity windows from the given samples, carrying over the
 * entries of processes seen before. Queries go through idleEntry, which checks the age of the
 * tracker, the process and its inactivity, so both idleSince forms apply the same rule. Processes
 * are matched by the whole id, not by pid alone.
 */
#include "memory/IdleTracker.h"

namespace ostrel {

void IdleTracker::record(const std::vector<ProcessCPU>& samples, Date now) {
    if (now < lastRecorded_) return;
    lastRecorded_ = now;

    std::unordered_map<ProcessID, Entry, ProcessIDHash> next;
    next.reserve(samples.size());
    for (const ProcessCPU& sample : samples) {
        if (!sample.startedAt) continue;
        const ProcessID key = sample.id();
        const auto previous = entries_.find(key);
        if (previous == entries_.end()) {
            // A process seen for the first time counts as active now, so it needs a full
            // minimumIdle from here to become idle.
            next.insert_or_assign(key, Entry{now, sample.cpuTime, now});
            continue;
        }
        Entry entry = previous->second;
        // Use adds up within a window: 1.5 seconds leave it running, and 0.6 more make 2.1, which
        // marks activity. A negative value means the total went back, so only the window restarts.
        const double used = sample.cpuTime - entry.windowStartCPU;
        bool restart = false;
        if (used > activityThreshold) {
            entry.lastActive = now;
            restart = true;
        } else if (used < 0 || (now - entry.windowStart).count() >= window) {
            restart = true;
        }
        if (restart) {
            entry.windowStart = now;
            entry.windowStartCPU = sample.cpuTime;
        }
        next.insert_or_assign(key, entry);
    }
    entries_ = std::move(next);
}

const IdleTracker::Entry* IdleTracker::idleEntry(const ProcessID& id, Date now) const {
    if ((now - watchingSince_).count() < minimumIdle) return nullptr;
    if (!id.startedAt || (now - *id.startedAt).count() < minimumIdle) return nullptr;
    const auto found = entries_.find(id);
    if (found == entries_.end()) return nullptr;
    if ((now - found->second.lastActive).count() < minimumIdle) return nullptr;
    return &found->second;
}

std::optional<Date> IdleTracker::idleSince(const ProcessID& id, Date now) const {
    const Entry* entry = idleEntry(id, now);
    if (entry == nullptr) return std::nullopt;
    return entry->lastActive;
}

std::optional<Date> IdleTracker::idleSince(const std::vector<ProcessID>& all, Date now) const {
    if (all.empty()) return std::nullopt;
    Date latest = Date::min();
    for (const ProcessID& id : all) {
        const Entry* entry = idleEntry(id, now);
        if (entry == nullptr) return std::nullopt;
        if (entry->lastActive > latest) latest = entry->lastActive;
    }
    return latest;
}

} // namespace ostrel
