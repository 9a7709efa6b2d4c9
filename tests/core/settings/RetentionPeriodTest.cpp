/*
 * Checks the moment before which entries count as too old, computed as now minus the setting in
 * days, with one day as the minimum.
 */
#include "settings/RetentionPeriod.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(RetentionPeriodTest, NeverPurgesWithFewerThanOneDay) {
    const Date now = dateFromSeconds(1'000'000);
    struct Case {
        int setting;
        double cutoff;
    };
    // Settings 0 and -30 both give 1,000,000 - 86,400 = 913,600. 45 is not limited here.
    for (const Case c : {Case{7, 1'000'000 - 7 * 86'400.0}, Case{1, 1'000'000 - 86'400.0},
                         Case{0, 1'000'000 - 86'400.0}, Case{-30, 1'000'000 - 86'400.0},
                         Case{45, 1'000'000 - 45 * 86'400.0}}) {
        EXPECT_EQ(secondsSince1970(RetentionPeriod::cutoff(now, c.setting)), c.cutoff) << c.setting;
        EXPECT_LT(RetentionPeriod::cutoff(now, c.setting), now);
    }
}

} // namespace
} // namespace ostrel
