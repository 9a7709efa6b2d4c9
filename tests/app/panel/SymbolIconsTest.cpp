/*
 * Checks that the symbols have a theme name, a drawing of their own and a tinted form, and that
 * unknown names give empty results. Icons are rendered to images and their pixels counted by
 * coverage(), so the tests judge what is really painted without comparing against stored pictures.
 * The list of names is compared with the one the views use, written out in the test.
 */
#include "panel/SymbolIcons.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ostrel {
namespace {

// How many pixels of the image are not fully transparent, and whether all the opaque ones have
// `color`'s red, green and blue (antialiased edges round their colour).
struct Coverage {
    int painted = 0;
    // Stays true for an image without opaque pixels, so it means something only together with a
    // check of `painted`.
    bool allOfColor = true;
};

Coverage coverage(const QImage& image, const QColor& color) {
    Coverage result;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            if (pixel.alpha() == 0) continue;
            ++result.painted;
            if (pixel.alpha() < 255) continue;
            if (pixel.red() != color.red() || pixel.green() != color.green() || pixel.blue() != color.blue())
                result.allOfColor = false;
        }
    }
    return result;
}

TEST(SymbolIconsTest, EverySymbolTheViewsNameHasAThemeNameAndADrawingOfOurOwn) {
    // Compared for equality, so the test fails both when a view's symbol is missing from names()
    // and when names() gains one not listed here. A new symbol has to be added in both places.
    const std::set<std::string> used{"magnifyingglass", "square.stack", "text.alignleft", "link",
                                     "photo", "doc", "doc.on.doc", "paintpalette", "trash",
                                     "list.clipboard", "pause.circle.fill", "exclamationmark.triangle.fill",
                                     "pin", "pin.slash", "pencil", "square.on.square", "arrow.up.right.square",
                                     "arrow.down.document", "checkmark.circle.fill", "xmark",
                                     "clipboard", "memorychip", "accessibility", "plus", "minus",
                                     "arrow.clockwise", "terminal"};
    std::set<std::string> known;
    for (std::string_view name : SymbolIcons::names()) known.emplace(name);
    EXPECT_EQ(known, used);

    for (std::string_view name : SymbolIcons::names()) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(SymbolIcons::themeName(name).isEmpty());
        EXPECT_TRUE(QFile::exists(SymbolIcons::fallbackPath(name)));
        // Our drawing renders by itself, without any icon theme.
        const QIcon own = SymbolIcons::fallbackIcon(name);
        ASSERT_FALSE(own.isNull());
        const QImage drawn = own.pixmap(32, 32).toImage();
        ASSERT_FALSE(drawn.isNull());
        // Only the count is used here, so the colour passed does not matter.
        const int painted = coverage(drawn, Qt::black).painted;
        EXPECT_GT(painted, 20) << "the drawing is (almost) empty";
        EXPECT_LT(painted, 32 * 32) << "the drawing covers the whole square";
        EXPECT_FALSE(SymbolIcons::icon(name).isNull());
    }
}

TEST(SymbolIconsTest, TintedSymbolsTakeTheColourAndKeepTheShape) {
    const QColor orange(255, 149, 0);
    // 16 logical pixels at a device pixel ratio of 2.0 make a pixmap 32 device pixels wide.
    const QPixmap pixmap = SymbolIcons::tinted("exclamationmark.triangle.fill", 16, orange, 2.0);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.width(), 32);
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    // A triangle fills at most half of its square, here 512 of 1024 pixels. The upper bound below
    // allows 100 more for soft edges, while the lower bound rules out an almost empty picture.
    const Coverage tinted = coverage(pixmap.toImage(), orange);
    EXPECT_TRUE(tinted.allOfColor);
    EXPECT_GT(tinted.painted, 100);
    // The exclamation mark is cut out of the triangle, not painted over it.
    EXPECT_LT(tinted.painted, 32 * 32 / 2 + 100);
}

TEST(SymbolIconsTest, UnknownSymbolsGiveNothing) {
    EXPECT_TRUE(SymbolIcons::themeName("no.such.symbol").isEmpty());
    EXPECT_TRUE(SymbolIcons::fallbackPath("no.such.symbol").isEmpty());
    EXPECT_TRUE(SymbolIcons::icon("no.such.symbol").isNull());
    EXPECT_TRUE(SymbolIcons::tinted("no.such.symbol", 16, Qt::red).isNull());
}

} // namespace
} // namespace ostrel
