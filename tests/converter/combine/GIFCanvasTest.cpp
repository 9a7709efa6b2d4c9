/*
 * Pins down the arithmetic of the GIF canvas with tables of cases: first the canvas chosen for a
 * set of picture sizes, then where a picture lies on a given canvas.
 */
#include "combine/GIFCanvas.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(GIFCanvasTest, CanvasFromTheLargestPicture) {
    struct Row {
        std::vector<PictureSize> sizes;
        GIFCanvas canvas;
    };
    // The picture with the largest area sets the canvas, scaled so that its long side is at most
    // 1200. In the last row 100 by 5000 wins and is scaled by 0.24, which gives 24 by 1200.
    const std::vector<Row> rows{
        // Equal areas: the first wins, then it is brought down to 1200 on its long side.
        {{{4000, 3000}, {1000, 1000}, {3000, 4000}}, {1200, 900}},
        {{{3000, 4000}, {1000, 1000}, {4000, 3000}}, {900, 1200}},
        {{{800, 600}, {640, 480}}, {800, 600}},            // never enlarged
        {{{640, 480}, {800, 600}}, {800, 600}},            // the largest, wherever it stands
        {{{1201, 1}}, {1200, 1}},
        {{{5000, 1}}, {1200, 1}},                          // a side rounding to 0 stays 1
        {{}, {1, 1}},
        {{{1200, 1200}}, {1200, 1200}},
        {{{2400, 1001}}, {1200, 501}},                     // 500.5 rounds away from zero
        {{{2400, 999}}, {1200, 500}},                      // 499.5 likewise
        {{{100, 5000}, {2000, 200}}, {24, 1200}},         // area 500000 beats 400000
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GIFCanvas::forPictures(row.sizes), row.canvas)
            << row.sizes.size() << " sizes, first " << (row.sizes.empty() ? 0 : row.sizes[0].width);
    }
}

TEST(GIFCanvasTest, PicturesAreFittedAndCentred) {
    struct Row {
        PictureSize picture;
        GIFCanvas canvas;
        FramePlacement placement;
    };
    // The smaller of the two side ratios sets the scale. For 3000 by 4000 on 1200 by 900 that is
    // 0.225, not 0.4, giving 675 by 900 and a left margin of (1200 - 675) / 2 = 262.5.
    const std::vector<Row> rows{
        {{4000, 3000}, {1200, 900}, {0, 0, 1200, 900}},
        {{1000, 1000}, {1200, 900}, {150, 0, 900, 900}},        // enlarged
        {{3000, 4000}, {1200, 900}, {262.5, 0, 675, 900}},      // not made whole
        {{640, 480}, {800, 600}, {0, 0, 800, 600}},
        {{2000, 100}, {1200, 900}, {0, 420, 1200, 60}},
        {{1, 1}, {1200, 1}, {599.5, 0, 1, 1}},
    };
    for (const Row& row : rows) {
        const FramePlacement got = FramePlacement::of(row.picture, row.canvas);
        // Compared as doubles, so a placement rounded to whole pixels fails.
        EXPECT_DOUBLE_EQ(got.x, row.placement.x) << row.picture.width << "x" << row.picture.height;
        EXPECT_DOUBLE_EQ(got.y, row.placement.y) << row.picture.width << "x" << row.picture.height;
        EXPECT_DOUBLE_EQ(got.width, row.placement.width) << row.picture.width << "x" << row.picture.height;
        EXPECT_DOUBLE_EQ(got.height, row.placement.height) << row.picture.width << "x" << row.picture.height;
    }
}

} // namespace
} // namespace ostrel
