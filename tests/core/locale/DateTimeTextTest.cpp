/*
 * Checks that the text for an instant follows both the locale and the time zone given to a
 * DateTimeText, and that a copy keeps its own pair. One fixed instant is used throughout, so
 * differing texts come from the locale and zone alone.
 */
#include "locale/DateTimeText.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// 2024-12-09 11:00 UTC.
const Date mondayNoonInBerlin = dateFromSeconds(1'733'742'000);

TEST(DateTimeTextTest, WritesTheMediumDateAndShortTimeOfTheLocaleInItsZone) {
    struct Case {
        const char* locale;
        const char* zone;
        const char* text;
    };
    // 11:00 UTC is 12:00 in Berlin (UTC+1 in December) and 20:00 in Tokyo (UTC+9).
    const Case cases[] = {
        {"en_GB", "Europe/Berlin", "9 Dec 2024, 12:00"},
        {"en_GB", "UTC", "9 Dec 2024, 11:00"},
        {"en_GB", "Asia/Tokyo", "9 Dec 2024, 20:00"},
        {"de_DE", "Europe/Berlin", "09.12.2024, 12:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeText(c.locale, c.zone).dateAndTime(mondayNoonInBerlin), c.text) << c.locale << " " << c.zone;
    }
}

TEST(DateTimeTextTest, CopiesAreIndependent) {
    DateTimeText berlin("en_GB", "Europe/Berlin");
    DateTimeText copy = berlin;
    copy = DateTimeText("en_GB", "UTC");
    EXPECT_EQ(berlin.dateAndTime(mondayNoonInBerlin), "9 Dec 2024, 12:00");
    EXPECT_EQ(copy.dateAndTime(mondayNoonInBerlin), "9 Dec 2024, 11:00");
    EXPECT_EQ(std::string(copy.locale().getName()), "en_GB");
}

} // namespace
} // namespace ostrel
