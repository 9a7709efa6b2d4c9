#include "history/HistoryModel.h"

#include <charconv>
#include <optional>

namespace ostrel {

namespace {

// Seconds since 1970 as the shortest decimal that reads back as the same number, always with a
// fractional part: "1733702400.0", "1733702400.5".
std::string sectionID(Date dayStart) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, secondsSince1970(dayStart));
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

} // namespace

std::vector<DaySection> HistoryModel::groupByDay(const std::vector<ClipItem>& items, Date now,
                                                 const DayCalendar& calendar) {
    std::vector<DaySection> sections;

    DaySection pinned{"pinned", "Pinned", {}};
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (items[index].isPinned) pinned.items.push_back({index, items[index]});
    }
    if (!pinned.items.empty()) sections.push_back(std::move(pinned));

    // The store lists unpinned entries newest first, so each day makes one run.
    std::optional<DaySection> run;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const ClipItem& item = items[index];
        if (item.isPinned) continue;
        const Date dayStart = calendar.startOfDay(item.lastCopiedAt);
        std::string id = sectionID(dayStart);
        if (run && run->id == id) {
            run->items.push_back({index, item});
            continue;
        }
        if (run) sections.push_back(std::move(*run));
        run = DaySection{std::move(id), dayTitle(dayStart, now, calendar), {{index, item}}};
    }
    if (run) sections.push_back(std::move(*run));
    return sections;
}

std::string HistoryModel::dayTitle(Date dayStart, Date now, const DayCalendar& calendar) {
    if (calendar.isSameDay(dayStart, now)) return "Today";
    const std::optional<int> days = calendar.daysBetween(dayStart, now);
    if (days == 1) return "Yesterday";
    // Days after today (the clock was set back) count negative and get a weekday too.
    if (!days || *days < 7) return calendar.weekdayName(dayStart);
    return calendar.weekdayDayMonth(dayStart);
}

} // namespace ostrel
