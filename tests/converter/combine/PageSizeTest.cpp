/*
 * Checks how a picture's pixel size, orientation and recorded resolutions become a page size at 72
 * units to the inch. Two tests feed rows to PageSize::forPicture, one with the page each row must
 * give and one with input that must give no page at all; a third pins down a size with a fraction.
 * Nothing is read from disk, since the resolutions are passed in as plain optionals.
 */
#include "combine/PageSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PageSizeTest, PagesFromPixelsResolutionAndOrientation) {
    struct Row {
        std::int64_t w, h;
        int orientation;
        std::optional<double> across, down;
        double width, height;
    };
    // A side is its pixels × 72 / resolution: 3000 × 72 / 300 = 720 and 2000 × 72 / 300 = 480.
    // With orientations 5 to 8 the width is divided by the down value instead, 3000 × 72 / 150 =
    // 1440, and the height by the across value, 4000 × 72 / 300 = 960.
    const std::vector<Row> rows{
        {3000, 2000, 1, std::nullopt, std::nullopt, 3000, 2000},  // no resolution: 72 per inch
        {3000, 2000, 1, 300, 300, 720, 480},
        {3000, 2000, 1, 300, std::nullopt, 720, 480},              // down follows across
        {3000, 2000, 1, std::nullopt, 144, 3000, 1000},            // across defaults to 72, down is its own
        {3000, 2000, 1, 0, 0, 3000, 2000},                         // 0 counts as 72
        {3000, 2000, 1, -300, -150, 3000, 2000},                   // negative counts as 72
        {3000, 2000, 1, 300, 0, 720, 480},                         // 0 down follows across
        {3000, 2000, 3, 300, 150, 720, 960},                       // turned half: nothing changes places
        // Stored 4000 × 3000 with orientation 6, decoded upright to 3000 × 4000: the resolutions swap.
        {3000, 4000, 6, 300, 150, 1440, 960},
        {3000, 4000, 5, 300, 150, 1440, 960},
        {3000, 4000, 8, 300, 150, 1440, 960},
        {3000, 4000, 7, 300, 150, 1440, 960},
        {3000, 4000, 6, std::nullopt, std::nullopt, 3000, 4000},
        {1, 1, 1, 72, 72, 1, 1},
    };
    for (const Row& row : rows) {
        const auto page = PageSize::forPicture(row.w, row.h, row.orientation, row.across, row.down);
        // Has to be fatal, because the next lines dereference the page.
        ASSERT_TRUE(page) << row.w << "x" << row.h << " o" << row.orientation;
        EXPECT_DOUBLE_EQ(page->width, row.width) << row.w << "x" << row.h << " o" << row.orientation;
        EXPECT_DOUBLE_EQ(page->height, row.height) << row.w << "x" << row.h << " o" << row.orientation;
    }
}

TEST(PageSizeTest, SizesAreNotRounded) {
    const auto page = PageSize::forPicture(1000, 333, 1, 96, 96);
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(page->width, 750);
    // 333 × 72 / 96 is 249.75, so a page rounded to whole units fails here; the width comes out
    // whole and could not show it.
    EXPECT_DOUBLE_EQ(page->height, 333 * 72.0 / 96);
}

TEST(PageSizeTest, NoPageWithoutAFiniteSize) {
    struct Row {
        std::int64_t w, h;
        std::optional<double> across, down;
    };
    // Unlike 0 and negative values, which count as 72, these must be refused: an infinite
    // resolution would give a side of 0, and 3000 × 72 / 1e-320 is beyond the largest double. One
    // bad side is enough, even when the other is usable or absent.
    const std::vector<Row> rows{
        {3000, 2000, inf, 300},
        {3000, 2000, 300, inf},
        {3000, 2000, std::nullopt, inf},
        {3000, 2000, 1e-320, 1e-320},  // so small a resolution that the page overflows
        {3000, 2000, nan, 300},        // not a number
        {3000, 2000, 300, nan},
        {0, 2000, 72, 72},
        {3000, -1, 72, 72},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(PageSize::forPicture(row.w, row.h, 1, row.across, row.down))
            << row.w << "x" << row.h << " " << row.across.value_or(-1) << "/" << row.down.value_or(-1);
    }
}

} // namespace
} // namespace ostrel
