/*
 * Checks how declared paper and margins, in points, become a usable page layout, and how the text
 * area follows from it. A table pairs each declaration with the whole layout expected, so a case
 * also shows which values a bad one leaves alone.
 */
#include "document/PageLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

using Declared = PageLayout::Declared;

PageLayout layout(double width, double height, double top, double left, double bottom, double right) {
    return PageLayout{width, height, top, left, bottom, right};
}

TEST(PageLayoutTest, DeclaredPaperAndMarginsAreKeptWithinTheirBounds) {
    const double a4w = PageLayout::a4Width;
    const double a4h = PageLayout::a4Height;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Declared declared;
        PageLayout expected;
    };
    // Paper falls back to A4 as a pair, even when one side is good, and the margins stay. A
    // negative or NaN margin alone becomes 72, but margins that leave under 72 points of text
    // replace all four: 792 - 400 - 330 leaves 62, so the side margins of 10 go too, while 612 -
    // 270 - 270 leaves exactly 72 and is kept.
    const Case cases[] = {
        {"nothing declared", {}, layout(a4w, a4h, 72, 72, 72, 72)},
        {"US Letter with one-inch margins", {612, 792, 72, 72, 72, 72}, layout(612, 792, 72, 72, 72, 72)},
        {"narrow paper", {100, 800, 10, 10, 10, 10}, layout(a4w, a4h, 10, 10, 10, 10)},
        {"low paper", {800, 100, 10, 10, 10, 10}, layout(a4w, a4h, 10, 10, 10, 10)},
        {"smallest paper", {144, 144, 0, 0, 0, 0}, layout(144, 144, 0, 0, 0, 0)},
        {"paper without height", {612, std::nullopt, 20, 20, 20, 20}, layout(a4w, a4h, 20, 20, 20, 20)},
        {"paper that is not a number", {nan, 792, 20, 20, 20, 20}, layout(a4w, a4h, 20, 20, 20, 20)},
        {"wide margins leave too little width", {std::nullopt, std::nullopt, 10, 300, 10, 300},
         layout(a4w, a4h, 72, 72, 72, 72)},
        {"tall margins leave too little height", {612, 792, 400, 10, 330, 10}, layout(612, 792, 72, 72, 72, 72)},
        {"exactly 72 points of text width", {612, 792, 10, 270, 10, 270}, layout(612, 792, 10, 270, 10, 270)},
        {"a negative margin on one side", {612, 792, -5, 20, 30, 40}, layout(612, 792, 72, 20, 30, 40)},
        {"margins that are not numbers", {612, 792, nan, 20, nan, 40}, layout(612, 792, 72, 20, 72, 40)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageLayout::from(c.declared), c.expected) << c.what;
    }
}

// The margins of both sides come off: 612 - 72 - 72 is 468 and 792 - 72 - 72 is 648.
TEST(PageLayoutTest, TheTextAreaIsThePaperLessTheMargins) {
    const PageLayout letter = PageLayout::from({612, 792, 72, 72, 72, 72});
    EXPECT_DOUBLE_EQ(letter.textWidth(), 468);
    EXPECT_DOUBLE_EQ(letter.textHeight(), 648);
}

} // namespace
} // namespace ostrel
