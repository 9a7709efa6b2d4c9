/*
 * Checks that SVG files are drawn as thumbnails whose longer side equals the requested limit, and
 * that unsuitable input gives no image at all. Each test writes small drawings into a temporary
 * folder and passes their paths to the thumbnailer, then looks at the size and a few pixels or at
 * the missing result.
 */
#include "converter/SVGThumbnailer.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ostrel::test {
namespace {

QString write(const TemporaryDirectory& folder, const std::string& name, const std::string& content) {
    const auto path = folder / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone reads the path.
    std::ofstream(path) << content;
    return QString::fromStdString(path.string());
}

TEST(SVGThumbnailerTest, DrawsTheDrawingWithinTheLimitKeepingItsShape) {
    TemporaryDirectory folder;
    const QString wide = write(folder, "wide.svg",
                               R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                               R"(<rect x="0" y="0" width="100" height="100" fill="#ff0000"/></svg>)");
    SVGThumbnailer thumbnailer;
    const auto image = thumbnailer.thumbnail(wide, 80);
    ASSERT_TRUE(image);
    // The scale is 80 / 200 = 0.4, which makes the height 40. The red half then covers x from 0 to
    // 39, so x = 10 is red and x = 70 is left undrawn.
    EXPECT_EQ(image->size(), QSize(80, 40));
    EXPECT_EQ(image->pixelColor(10, 20), QColor(Qt::red));
    EXPECT_EQ(image->pixelColor(70, 20).alpha(), 0) << "what the drawing leaves stays transparent";

    // Without a width and height the shape comes from the viewBox: 10 by 20 is scaled by 4 to
    // reach 80.
    const QString small = write(folder, "small.svg",
                                R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 20"><rect width="10" height="20"/></svg>)");
    const auto scaled = thumbnailer.thumbnail(small, 80);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), QSize(40, 80)) << "a small drawing is drawn up to the limit";
}

TEST(SVGThumbnailerTest, FilesThatAreNoDrawingOrTooLargeHaveNone) {
    TemporaryDirectory folder;
    const std::string drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="20" height="20"/></svg>)";
    const QString good = write(folder, "good.svg", drawing);
    const QString text = write(folder, "text.svg", "this is not a drawing");
    const QString empty = write(folder, "empty.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"></svg>)");
    SVGThumbnailer thumbnailer;
    // The good drawing has to succeed first; otherwise the refusals below would prove nothing.
    EXPECT_TRUE(thumbnailer.thumbnail(good, 80));
    EXPECT_FALSE(thumbnailer.thumbnail(text, 80));
    EXPECT_FALSE(thumbnailer.thumbnail(empty, 80));
    EXPECT_FALSE(thumbnailer.thumbnail(QString::fromStdString((folder / "missing.svg").string()), 80));
    EXPECT_FALSE(thumbnailer.thumbnail(QString::fromStdString(folder.path().string()), 80)) << "a folder";
    EXPECT_FALSE(thumbnailer.thumbnail(good, 0));
    // The constructor's argument limits the file size. One byte less than the drawing is enough to
    // refuse a file that was accepted above.
    EXPECT_FALSE(SVGThumbnailer(static_cast<std::int64_t>(drawing.size()) - 1).thumbnail(good, 80));
}

} // namespace
} // namespace ostrel::test
