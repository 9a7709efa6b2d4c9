/*
 * Checks how entries are gathered under day titles, first through groupByDay with a fixed instant
 * and calendar, then through the model, whose reloads supply both. Times are written in UTC and
 * judged in the calendar's zone, so an entry's day may differ from its written date. Pinned
 * entries leave their days for a section of their own, and each section entry keeps its position
 * in the full list.
 */
#include "HistoryModelFixture.h"

#include <ctime>

namespace ostrel::test {
namespace {

// An instant written as UTC "YYYY-MM-DDThh:mm:ss".
Date utc(const char* text) {
    std::tm fields{};
    // All six numbers must be read; %d takes "08" and "09" as decimal, where %i would read a
    // leading zero as octal.
    EXPECT_EQ(std::sscanf(text, "%d-%d-%dT%d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday, &fields.tm_hour,
                          &fields.tm_min, &fields.tm_sec),
              6);
    // tm counts years from 1900 and months from 0, so 2024-12 becomes 124 and 11.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    // timegm reads the fields as UTC, whereas mktime would make the result depend on the time zone
    // of the machine running the tests.
    return dateFromSeconds(static_cast<double>(timegm(&fields)));
}

// Fills in only the identity, the title, the time and the pin; the other fields keep their
// defaults.
ClipItem entry(ClipID id, const char* lastCopied, bool pinned = false) {
    ClipItem item;
    item.id = id;
    item.title = "entry " + std::to_string(id);
    item.lastCopiedAt = utc(lastCopied);
    item.isPinned = pinned;
    return item;
}

struct TitleCase {
    const char* copied;
    const char* title;
    const char* why;
};

void expectTitles(const char* now, const DayCalendar& calendar, const std::vector<TitleCase>& cases) {
    for (const auto& c : cases) {
        // Each entry is grouped alone, so exactly one section must result and its title depends on
        // nothing but the two instants and the calendar.
        const auto sections = HistoryModel::groupByDay({entry(1, c.copied)}, utc(now), calendar);
        ASSERT_EQ(sections.size(), 1u) << c.why;
        EXPECT_EQ(sections[0].title, c.title) << c.copied << " (" << c.why << ")";
    }
}

// Midnight in Berlin is 23:00 UTC, so 23:00:30 on the 8th is already the 9th. A weekday alone
// names the days two to six back; at seven it would repeat today's weekday, so the date is added.
// Days after today get the weekday however far off they are.
TEST(HistoryModelSectionsTest, DayTitlesAroundMidnightAndAWeekBack) {
    // Now: Monday 9 December 2024, 12:00 in Berlin (UTC+1).
    expectTitles("2024-12-09T11:00:00", DayCalendar("en_GB", "Europe/Berlin"),
                 {
                     {"2024-12-08T23:00:30", "Today", "just after midnight"},
                     {"2024-12-08T22:59:30", "Yesterday", "just before midnight"},
                     {"2024-12-07T11:00:00", "Saturday", "two days ago"},
                     {"2024-12-03T11:00:00", "Tuesday", "six days ago"},
                     {"2024-12-02T11:00:00", "Monday, 2 December", "seven days ago"},
                     {"2023-12-25T11:00:00", "Monday, 25 December", "a year ago: no year"},
                     {"2024-12-10T09:00:00", "Tuesday", "after today: the clock was set back"},
                     {"2024-12-20T09:00:00", "Friday", "far after today"},
                 });
}

// Days are counted on the calendar, not in units of 24 hours. From 24 March 11:00 to 31 March
// 10:00 UTC is 167 hours, one short of 168, yet seven days. From midnight on 27 October to
// midnight on 3 November is 169 hours, and also seven.
TEST(HistoryModelSectionsTest, DayTitlesAcrossAClockChange) {
    // Now: Sunday 31 March 2024, 12:00 in Berlin, the day clocks went forward (UTC+2 from 02:00).
    expectTitles("2024-03-31T10:00:00", DayCalendar("en_GB", "Europe/Berlin"),
                 {
                     {"2024-03-30T23:30:00", "Today", "00:30, before the change"},
                     {"2024-03-30T22:30:00", "Yesterday", "23:30 the day before"},
                     {"2024-03-25T11:00:00", "Monday", "six days across the change"},
                     {"2024-03-24T11:00:00", "Sunday, 24 March", "seven days across the change"},
                 });
    // The day the clocks went back had 25 hours; a week later is still seven days.
    expectTitles("2024-11-03T11:00:00", DayCalendar("en_US", "Europe/Berlin"),
                 {
                     {"2024-10-27T23:30:00", "Monday", "00:30 on the Monday after, six days"},
                     {"2024-10-26T22:30:00", "Sunday, October 27", "00:30 summer time, seven days"},
                 });
}

TEST(HistoryModelSectionsTest, PinnedEntriesFormTheirOwnFirstSectionAndDaysFollowInListOrder) {
    const std::vector<ClipItem> items{
        entry(1, "2024-12-09T10:00:00", true),
        entry(2, "2024-12-09T09:00:00"),
        entry(3, "2024-12-09T08:00:00"),
        entry(4, "2024-12-08T12:00:00"),
        entry(5, "2024-11-01T12:00:00", true),
        entry(6, "2024-12-01T12:00:00"),
    };
    const auto sections =
        HistoryModel::groupByDay(items, utc("2024-12-09T11:00:00"), DayCalendar("en_GB", "Europe/Berlin"));
    // The leading number of each pair is the position in items, so the pinned section holds 0 and
    // 4 though their days lie apart. A day's id is its local midnight in seconds since 1970:
    // 1733698800 is 8 December 23:00 UTC, and yesterday's is 86400 less.
    const std::vector<DaySection> expected{
        {"pinned", "Pinned", {{0, items[0]}, {4, items[4]}}},
        {"1733698800.0", "Today", {{1, items[1]}, {2, items[2]}}},
        {"1733612400.0", "Yesterday", {{3, items[3]}}},
        {"1733007600.0", "Sunday, 1 December", {{5, items[5]}}},
    };
    EXPECT_EQ(sections, expected);

    EXPECT_TRUE(HistoryModel::groupByDay({}, utc("2024-12-09T11:00:00"), DayCalendar("en_GB", "UTC")).empty());
    // Without a pinned entry there is no empty "Pinned" section; the days come first.
    const auto unpinned = HistoryModel::groupByDay({items[1], items[3]}, utc("2024-12-09T11:00:00"),
                                                   DayCalendar("en_GB", "Europe/Berlin"));
    ASSERT_EQ(unpinned.size(), 2u);
    EXPECT_EQ(unpinned[0].title, "Today");
}

class HistoryModelSectionsModelTest : public HistoryModelTest {};

TEST_F(HistoryModelSectionsModelTest, SectionsAreRebuiltWithTheCalendarOfEachReload) {
    // 00:30 on Monday in Berlin, 18:30 on Sunday in New York.
    const ClipID late = addAt(textSnapshot("late"), monday - Seconds(11.5 * 3600));
    const ClipID pinned = addText("pinned today");
    pin(pinned);
    open();
    ASSERT_EQ(model.sections().size(), 2u);
    EXPECT_EQ(model.sections()[0].title, "Pinned");
    EXPECT_EQ(model.sections()[1].title, "Today");
    // The pinned entry holds position 0, so the first entry of this section carries 1 and not 0.
    EXPECT_EQ(model.sections()[1].items, (std::vector<DaySection::Entry>{{1, model.items()[1]}}));
    EXPECT_EQ(model.items()[1].id, late);

    // Only the calendar changes. 18:30 on Sunday is the day before in New York, so the unchanged
    // entry moves from "Today" to "Yesterday".
    calendar = DayCalendar("en_US", "America/New_York");
    model.reload();
    settle();
    ASSERT_EQ(model.sections().size(), 2u);
    EXPECT_EQ(model.sections()[1].title, "Yesterday");

    // The wall clock moves on to Wednesday: the same entry is now two days old.
    clock.setWallClock(monday + Seconds(2 * 86400));
    model.reload();
    settle();
    // New York is still in use, and its Sunday lies less than a week back, so the weekday alone is
    // the title.
    EXPECT_EQ(model.sections()[1].title, "Sunday");
}

} // namespace
} // namespace ostrel::test
