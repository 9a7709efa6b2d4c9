/*
 * Checks that whole numbers are written with the digit grouping of the locale passed in, zero and
 * a negative value included.
 */
#include "locale/GroupedNumber.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(GroupedNumberTest, UsesTheLocalesDigitGrouping) {
    struct Case {
        const char* locale;
        std::int64_t value;
        const char* text;
    };
    // en_IN groups the last three digits, then pairs. The French separator is the narrow no-break
    // space, U+202F.
    const Case cases[] = {
        {"en_US", 1204, "1,204"},
        {"en_US", 999, "999"},
        {"en_US", 0, "0"},
        {"en_US", -2500, "-2,500"},
        {"de_DE", 1204, "1.204"},
        {"en_IN", 1234567, "12,34,567"},
        {"fr_FR", 1204, "1\u202f204"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(groupedNumber(c.value, icu::Locale(c.locale)), c.text) << c.locale << " " << c.value;
    }
}

} // namespace
} // namespace ostrel
