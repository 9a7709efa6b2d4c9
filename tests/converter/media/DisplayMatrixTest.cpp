/*
 * Checks the size at which a turned or scaled picture is shown and how many clockwise quarter
 * turns its matrix holds. Matrices come from an angle or from nine raw numbers, and one made
 * without arguments leaves the picture as it is.
 */
#include "media/DisplayMatrix.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(DisplayMatrixTest, TheDisplayedSizeFollowsTheTurn) {
    struct Case {
        double degrees;  // clockwise
        PictureSize displayed;
        int clockwiseTurns;
    };
    // Turns are counted from 0 to 3, so -90 and 270 both give 3, and 450 gives 1 like 90. An odd
    // count swaps the sides.
    for (const Case& c : std::vector<Case>{
             {0, {1920, 1080}, 0},
             {90, {1080, 1920}, 1},
             {-90, {1080, 1920}, 3},
             {270, {1080, 1920}, 3},
             {180, {1920, 1080}, 2},
             {-180, {1920, 1080}, 2},
             {450, {1080, 1920}, 1},
         }) {
        const DisplayMatrix matrix = DisplayMatrix::rotation(c.degrees);
        EXPECT_EQ(matrix.displayedSize(1920, 1080), c.displayed) << c.degrees;
        EXPECT_EQ(matrix.clockwiseQuarterTurns(), c.clockwiseTurns) << c.degrees;
    }
    EXPECT_EQ(DisplayMatrix::rotation(89.6).clockwiseQuarterTurns(), 1) << "near enough a quarter";
    // Angles go to the nearest quarter, and -44 is closer to 0 than to -90.
    EXPECT_EQ(DisplayMatrix::rotation(-44).clockwiseQuarterTurns(), 0);
    EXPECT_EQ(DisplayMatrix().displayedSize(640, 480), (PictureSize{640, 480}));
    EXPECT_EQ(DisplayMatrix().clockwiseQuarterTurns(), 0);
}

TEST(DisplayMatrixTest, SidesAreMadePositiveAndWhole) {
    // A mirror (a = -1) and a matrix that also scales by 1.5 (odd sides give halves).
    const std::int32_t one = 1 << 16;
    const DisplayMatrix mirror({-one, 0, 0, 0, one, 0, 0, 0, 1 << 30});
    EXPECT_EQ(mirror.displayedSize(100, 50), (PictureSize{100, 50}));
    const DisplayMatrix scaled({one * 3 / 2, 0, 0, 0, one * 3 / 2, 0, 0, 0, 1 << 30});
    EXPECT_EQ(scaled.displayedSize(101, 51), (PictureSize{152, 77}));  // 151.5 and 76.5 away from zero
}

} // namespace
} // namespace ostrel
