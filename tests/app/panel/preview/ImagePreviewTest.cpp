/*
 * Checks where ImagePreview places an image in a 400 by 300 view, first through the rectangle it
 * computes and then through the pixels it paints.
 */
#include "PreviewFixture.h"

#include "panel/preview/ImagePreview.h"

namespace ostrel::test {
namespace {

using preview::ImagePreview;

QImage filled(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The tighter side sets the scale, which never enlarges, and the result is centred. The wide image
// is scaled by 364 / 1456 = 0.25, so its height of 264 becomes 66 and it starts at 18 + (264 - 66)
// / 2 = 117.
TEST(ImagePreviewTest, DrawsSmallImagesAtTheirSizeAndScalesLargeOnesIntoTheMargin) {
    struct Case {
        const char* name;
        QSize image;
        QRectF drawn;
    };
    // The view is 400 by 300; inside the 18-pixel margin 364 by 264 remain.
    const Case cases[] = {
        {"small", {100, 50}, QRectF(150, 125, 100, 50)},
        {"exactly fitting", {364, 264}, QRectF(18, 18, 364, 264)},
        {"wide", {1456, 264}, QRectF(18, 117, 364, 66)},
        {"tall", {100, 1056}, QRectF(187.5, 18, 25, 264)},
    };
    for (const auto& c : cases) {
        ImagePreview view(filled(c.image.width(), c.image.height(), Qt::blue));
        view.resize(400, 300);
        EXPECT_EQ(view.imageRect(), c.drawn) << c.name;
    }
}

TEST(ImagePreviewTest, PaintsTheImageInsideItsRectOnly) {
    ImagePreview view(filled(100, 50, Qt::blue));
    view.resize(400, 300);
    const QImage drawn = view.grab().toImage();
    // The image covers x from 150 to 250 and y from 125 to 175, so the other two points lie 10
    // pixels left of it and 5 above it.
    EXPECT_EQ(drawn.pixelColor(200, 150), QColor(Qt::blue));
    EXPECT_NE(drawn.pixelColor(140, 150), QColor(Qt::blue));
    EXPECT_NE(drawn.pixelColor(200, 120), QColor(Qt::blue));
}

} // namespace
} // namespace ostrel::test
