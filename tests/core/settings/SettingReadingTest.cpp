/*
 * Checks how a stored value of one kind is read as another: text, numbers, truth values and raw
 * bytes each go through the same few reading functions. The lenient readings, truth() and
 * integer(), give false or 0 when nothing usable is found, while text(), data() and strictTruth()
 * come back empty for the wrong kind.
 */
#include "settings/SettingReading.h"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

// The text rules matter most: a text store hands every scalar over as text.
TEST(SettingReadingTest, TextAsTruthAndInteger) {
    struct Case {
        const char* text;
        bool truth;
        std::int64_t integer;
    };
    // Blanks and one sign may come first, then digits count up to the first other character, so "
    // \t42x" is 42 and "--1" is 0. Integers beyond 64 bits stop at the nearest limit.
    const Case cases[] = {
        {"", false, 0},          {"true", true, 0},        {"True", true, 0},    {"yes", true, 0},
        {"false", false, 0},     {"no", false, 0},         {"1", true, 1},       {"0", false, 0},
        {"000", false, 0},       {"0009", true, 9},        {"-5", true, -5},     {"+12", true, 12},
        {" \t42x", true, 42},    {"4.7", true, 4},         {"0.7", false, 0},    {"--1", false, 0},
        {"x1", false, 0},
        {"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", true, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775809", true, std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) {
        const SettingValue value = std::string(c.text);
        EXPECT_EQ(SettingReading::truth(value), c.truth) << '"' << c.text << '"';
        EXPECT_EQ(SettingReading::integer(value), c.integer) << '"' << c.text << '"';
    }
}

TEST(SettingReadingTest, OtherKindsOfValue) {
    using R = std::numeric_limits<double>;
    EXPECT_EQ(SettingReading::integer(SettingValue(R::quiet_NaN())), 0);
    EXPECT_EQ(SettingReading::integer(SettingValue(-R::infinity())), std::numeric_limits<std::int64_t>::min());
    // The fraction is cut off towards zero, not rounded down to -3.
    EXPECT_EQ(SettingReading::integer(SettingValue(-2.9)), -2);
    EXPECT_FALSE(SettingReading::truth(SettingValue(R::quiet_NaN())));
    // Compared with zero as it stands; cutting the fraction off first would make it false.
    EXPECT_TRUE(SettingReading::truth(SettingValue(0.5)));
    EXPECT_FALSE(SettingReading::truth(SettingValue(toBytes("1"))));
    EXPECT_EQ(SettingReading::integer(SettingValue(toBytes("1"))), 0);
    EXPECT_FALSE(SettingReading::text(SettingValue(std::int64_t{5})));
    EXPECT_FALSE(SettingReading::data(SettingValue(std::string("{}"))));
    // Empty is a third answer beside true and false, which lets a caller use its own default.
    EXPECT_EQ(SettingReading::strictTruth(SettingValue(std::int64_t{1})), std::nullopt);
    EXPECT_EQ(SettingReading::strictTruth(std::nullopt), std::nullopt);
}

} // namespace
} // namespace ostrel
