/*
 * Checks day starts, day counts and day names in a given zone, chiefly around days that are not 24
 * hours long. Instants and expected day starts are both written as UTC text, which utc() turns
 * into dates, so the gap between them shows the zone's offset. Day starts are compared as seconds
 * since 1970.
 */
#include "locale/DayCalendar.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace ostrel {
namespace {

// An instant written as UTC "YYYY-MM-DDThh:mm:ss".
Date utc(const std::string& text) {
    std::tm fields{};
    const int read = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                                 &fields.tm_hour, &fields.tm_min, &fields.tm_sec);
    // A bad text is reported but does not stop the test: an EXPECT lets the function run on and
    // return a date made of whatever was read.
    EXPECT_EQ(read, 6) << text;
    // std::tm counts years from 1900 and months from 0, so 2024-12 becomes 124 and 11.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    // timegm reads the fields as UTC. mktime would read them in the machine's own zone and shift
    // the instants with it.
    return dateFromSeconds(static_cast<double>(timegm(&fields)));
}

// Both instant and start are UTC; why is only printed when a case fails.
struct StartCase {
    const char* zone;
    const char* instant;
    const char* start;
    const char* why;
};

TEST(DayCalendarTest, StartOfDayIsTheFirstInstantOfTheLocalDay) {
    // In New York, 03:00 UTC on the 9th is still 22:00 on the 8th, so the day began at 05:00 UTC
    // on the 8th. Berlin's day of 27 October begins in summer time, at 22:00 UTC, although the
    // instant asked about is already in winter time.
    const StartCase cases[] = {
        {"UTC", "2024-12-09T15:30:00", "2024-12-09T00:00:00", "plain"},
        {"UTC", "2024-12-09T00:00:00", "2024-12-09T00:00:00", "midnight itself"},
        {"Europe/Berlin", "2024-12-09T14:30:00", "2024-12-08T23:00:00", "CET is UTC+1"},
        {"Europe/Berlin", "2024-12-08T23:30:00", "2024-12-08T23:00:00", "just after local midnight"},
        {"Europe/Berlin", "2024-12-08T22:59:59", "2024-12-07T23:00:00", "just before local midnight"},
        {"Europe/Berlin", "2024-03-31T10:00:00", "2024-03-30T23:00:00", "a 23-hour day"},
        {"Europe/Berlin", "2024-10-27T11:00:00", "2024-10-26T22:00:00", "a 25-hour day"},
        // Brazil's clocks jumped from 00:00 to 01:00 on 4 November 2018: the day began at 01:00 (-02).
        {"America/Sao_Paulo", "2018-11-04T14:00:00", "2018-11-04T03:00:00", "skipped midnight"},
        {"America/New_York", "2024-12-09T03:00:00", "2024-12-08T05:00:00", "west of Greenwich"},
    };
    for (const auto& c : cases) {
        const DayCalendar calendar("en_GB", c.zone);
        EXPECT_EQ(secondsSince1970(calendar.startOfDay(utc(c.instant))), secondsSince1970(utc(c.start)))
            << c.zone << " " << c.instant << " (" << c.why << ")";
    }
}

TEST(DayCalendarTest, DaysBetweenCountsCalendarDaysAcrossClockChanges) {
    struct Case {
        const char* zone;
        const char* from;
        const char* to;
        int days;
    };
    // Elapsed time divided by 24 hours would fail here. From 11:00 UTC on 30 March to 10:00 UTC on
    // 31 March is 23 hours, yet noon to noon in Berlin, so one day. From 10:00 UTC on 26 October
    // to 23:30 UTC on the 27th is 37.5 hours, yet it ends at 00:30 on the 28th in Berlin, so two.
    const Case cases[] = {
        {"Europe/Berlin", "2024-12-09T10:00:00", "2024-12-09T22:00:00", 0},
        {"Europe/Berlin", "2024-12-08T22:59:59", "2024-12-08T23:00:00", 1},   // one second, across midnight
        {"Europe/Berlin", "2024-12-09T10:00:00", "2024-12-08T10:00:00", -1},
        {"Europe/Berlin", "2024-03-30T11:00:00", "2024-03-31T10:00:00", 1},   // over the 23-hour day
        {"Europe/Berlin", "2024-03-24T11:00:00", "2024-03-31T10:00:00", 7},
        {"Europe/Berlin", "2024-10-26T10:00:00", "2024-10-27T23:30:00", 2},   // over the 25-hour day
        {"America/Sao_Paulo", "2018-11-03T14:00:00", "2018-11-04T14:00:00", 1},
        {"America/Sao_Paulo", "2018-10-28T14:00:00", "2018-11-04T03:00:00", 7},
    };
    for (const auto& c : cases) {
        const DayCalendar calendar("en_GB", c.zone);
        EXPECT_EQ(calendar.daysBetween(utc(c.from), utc(c.to)), c.days) << c.zone << " " << c.from << " → " << c.to;
    }
}

TEST(DayCalendarTest, SameDayFollowsTheTimeZone) {
    // Two seconds apart: 23:59:59 and 00:00:01 in Berlin, but both on 8 December in UTC.
    const Date beforeMidnightInBerlin = utc("2024-12-08T22:59:59");
    const Date afterMidnightInBerlin = utc("2024-12-08T23:00:01");
    EXPECT_FALSE(DayCalendar("en_GB", "Europe/Berlin").isSameDay(beforeMidnightInBerlin, afterMidnightInBerlin));
    EXPECT_TRUE(DayCalendar("en_GB", "UTC").isSameDay(beforeMidnightInBerlin, afterMidnightInBerlin));
}

TEST(DayCalendarTest, NamesFollowTheLocale) {
    // Monday 9 December 2024, 12:00 in Berlin.
    const Date monday = utc("2024-12-09T11:00:00");
    struct Case {
        const char* locale;
        const char* weekday;
        // The trailing underscore is needed because long is a keyword.
        const char* long_;
    };
    const Case cases[] = {
        {"en_GB", "Monday", "Monday, 9 December"},
        {"en_US", "Monday", "Monday, December 9"},
        {"de_DE", "Montag", "Montag, 9. Dezember"},
        {"fr_FR", "lundi", "lundi 9 décembre"},
    };
    for (const auto& c : cases) {
        const DayCalendar calendar(c.locale, "Europe/Berlin");
        EXPECT_EQ(calendar.weekdayName(monday), c.weekday) << c.locale;
        EXPECT_EQ(calendar.weekdayDayMonth(monday), c.long_) << c.locale;
    }
    // The name is the weekday of the zone's day: 23:30 UTC on Monday is Tuesday in Berlin.
    EXPECT_EQ(DayCalendar("en_GB", "Europe/Berlin").weekdayName(utc("2024-12-09T23:30:00")), "Tuesday");
}

TEST(DayCalendarTest, CopiesAreIndependent) {
    DayCalendar berlin("en_GB", "Europe/Berlin");
    const DayCalendar copy = berlin;
    // The original is changed after the copy is made, so a calendar shared between the two would
    // move the copy's day start from 23:00 to 00:00 UTC.
    berlin = DayCalendar("en_GB", "UTC");
    EXPECT_EQ(secondsSince1970(copy.startOfDay(utc("2024-12-09T12:00:00"))), secondsSince1970(utc("2024-12-08T23:00:00")));
    EXPECT_EQ(secondsSince1970(berlin.startOfDay(utc("2024-12-09T12:00:00"))), secondsSince1970(utc("2024-12-09T00:00:00")));
}

} // namespace
} // namespace ostrel
