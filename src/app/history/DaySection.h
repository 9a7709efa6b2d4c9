#pragma once

#include "clip/ClipItem.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ostrel {

// One group of the history list: the pinned entries, or the unpinned entries last copied on one day.
struct DaySection {
    // An entry with its position in the model's full list, which the Ctrl-digit hints and choosing
    // by position use.
    struct Entry {
        std::size_t index = 0;
        ClipItem item;

        bool operator==(const Entry&) const = default;
    };

    // "pinned", or the start of the day as seconds since 1970 written with a fractional part
    // ("1733702400.0").
    std::string id;
    // "Pinned", or the day's title ("Today", "Yesterday", a weekday, or weekday, day and month).
    std::string title;
    std::vector<Entry> items;

    bool operator==(const DaySection&) const = default;
};

} // namespace ostrel
