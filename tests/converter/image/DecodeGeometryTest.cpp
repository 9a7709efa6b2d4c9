/*
 * Checks the arithmetic that picks pixel sizes for decoding pictures and drawing SVGs, by tables
 * of inputs with results worked out by hand. The cases sit at the edges: quarter turns that swap
 * width and height, roundings, the exact pixel limit, and values that are not finite or would
 * overflow. An empty optional stands for no orientation or no bound among the inputs, and for a
 * refused size among the results.
 */
#include "image/DecodeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

// Width and height are as stored, before any turn; `side` is the expected longer side after
// scaling.
struct SideCase {
    std::int64_t width;
    std::int64_t height;
    std::optional<int> orientation;
    std::optional<std::int64_t> maxWidth;
    std::int64_t side;
};

TEST(DecodeGeometryTest, DecodeSideFollowsTheDisplayedWidth) {
    // The bound applies to the displayed width, but the result is the longer side: 3000 × 4000
    // upright, bound to 1000, gives 1000 × 4000 ÷ 3000 = 1333. A bound above the displayed width
    // changes nothing, and an orientation of 9 counts as upright.
    const SideCase cases[] = {
        // A photo turned a quarter: displayed 3000 wide, so a bound of 1000 gives 1000 × 4000 ÷ 3000.
        {4000, 3000, 6, 1000, 1333},
        {4000, 3000, 8, 1000, 1333},
        {4000, 3000, 5, 1000, 1333},
        {4000, 3000, 6, 5000, 4000},
        {4000, 3000, 6, std::nullopt, 4000},
        // Upright or turned by half: the stored width is the displayed one.
        {4000, 3000, 1, 1000, 1000},
        {4000, 3000, 3, 1000, 1000},
        {4000, 3000, std::nullopt, 1000, 1000},
        {4000, 3000, 9, 1000, 1000},
        // A bound equal to the width is no bound.
        {4000, 3000, 1, 4000, 4000},
        {3000, 4000, 1, 1000, 1333},
        // Halves round away from zero: 3 × 6 ÷ 4 = 4.5.
        {4, 6, 1, 3, 5},
        {6, 4, 6, 3, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeGeometry::decodeSide(c.width, c.height, c.orientation, c.maxWidth), c.side)
            << c.width << "x" << c.height << " orientation " << c.orientation.value_or(0) << " bound "
            << c.maxWidth.value_or(0);
    }
}

TEST(DecodeGeometryTest, ScaledToSideShrinksTheLargerSideOnly) {
    // The other side is rounded to the nearest pixel: 3000 × 1333 ÷ 4000 = 999.75 becomes 1000.
    EXPECT_EQ(DecodeGeometry::scaledToSide(4000, 3000, 1333), (DecodeGeometry::Scaled{1333, 1000}));
    EXPECT_EQ(DecodeGeometry::scaledToSide(3000, 4000, 1333), (DecodeGeometry::Scaled{1000, 1333}));
    EXPECT_EQ(DecodeGeometry::scaledToSide(40, 30, 96), (DecodeGeometry::Scaled{40, 30}));
    // 1 × 100 ÷ 10000 would round to 0, but a side never drops below one pixel here.
    EXPECT_EQ(DecodeGeometry::scaledToSide(10000, 1, 100), (DecodeGeometry::Scaled{100, 1}));
}

struct SVGCase {
    double width;
    double height;
    int scale;
    std::optional<DecodeGeometry::Scaled> pixels;
};

TEST(DecodeGeometryTest, SVGPixelSizeRoundsUpAndRefusesUnboundedDrawings) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Sizes are scaled first and then rounded up: 100.2 × 2 = 200.4 becomes 201, and 0.1 × 4 = 0.4
    // becomes 1. The limit applies after scaling, so 8192 × 8192 passes at 2 and is refused at 4.
    // 1e300 × 4 is still a finite double but far outside any integer, so it has to be refused
    // before conversion.
    const SVGCase cases[] = {
        {100.2, 50, 2, DecodeGeometry::Scaled{201, 100}},
        {100, 50, 1, DecodeGeometry::Scaled{100, 50}},
        {0.1, 0.1, 4, DecodeGeometry::Scaled{1, 1}},
        {16384, 16384, 1, DecodeGeometry::Scaled{16384, 16384}},
        {8192, 8192, 2, DecodeGeometry::Scaled{16384, 16384}},
        {16385, 16384, 1, std::nullopt},
        {8192, 8192, 4, std::nullopt},
        {0, 50, 2, std::nullopt},
        {50, -1, 2, std::nullopt},
        {infinity, 50, 1, std::nullopt},
        {50, std::nan(""), 1, std::nullopt},
        {1e300, 1e300, 4, std::nullopt},
        {1, 1e12, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeGeometry::svgPixelSize(c.width, c.height, c.scale), c.pixels)
            << c.width << " x " << c.height << " at " << c.scale;
    }
}

TEST(DecodeGeometryTest, PixelLimitHoldsWithoutOverflow) {
    EXPECT_TRUE(DecodeGeometry::withinPixelLimit(16384, 16384));
    EXPECT_FALSE(DecodeGeometry::withinPixelLimit(16384, 16385));
    // Multiplied in 64 bits this would overflow, and a product wrapped to −2 would look small
    // enough to pass.
    EXPECT_FALSE(DecodeGeometry::withinPixelLimit(std::numeric_limits<std::int64_t>::max(), 2));
    // An empty picture is refused although its product, 0, is below the limit.
    EXPECT_FALSE(DecodeGeometry::withinPixelLimit(0, 10));
}

} // namespace
} // namespace ostrel
