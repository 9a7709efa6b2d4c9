/*
 * Checks the colour preview: the text of its components, its labels and the painted swatch. The
 * text is tested through the static rgb(), the labels by finding the view's children by name, and
 * the painting by grabbing a swatch and reading single pixels.
 */
#include "PreviewFixture.h"

#include "panel/preview/ColorPreview.h"

namespace ostrel::test {
namespace {

using preview::ColorPreview;

TEST(ColorPreviewTest, RGBTextRoundsHalvesUpAndWritesAlphaOnlyBelowOne) {
    struct Case {
        QColor color;
        const char* text;
    };
    // A component of 0.5 is 127.5 of 255 and must come out as 128. Alpha 0x80 in the next test is
    // 128 / 255, about 0.502, and is written as 0.50.
    const Case cases[] = {
        {QColor::fromRgbF(1, 0.5F, 0, 1), "rgb(255, 128, 0)"},
        {QColor::fromRgbF(1, 0.5F, 0, 0.5F), "rgba(255, 128, 0, 0.50)"},
        {QColor::fromRgbF(1, 0.5F, 0, 0.333F), "rgba(255, 128, 0, 0.33)"},
        {QColor::fromRgbF(0, 0, 0, 0), "rgba(0, 0, 0, 0.00)"},
        {QColor(0x12, 0x34, 0x56), "rgb(18, 52, 86)"},
        {QColor::fromHsvF(0, 1, 1), "rgb(255, 0, 0)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorPreview::rgb(c.color).toStdString(), c.text) << c.text;
}

TEST(ColorPreviewTest, ShowsTheSwatchTheHexInUpperCaseAndTheComponents) {
    ColorPreview view("#ff88aa80", QColor(0xff, 0x88, 0xaa, 0x80));
    EXPECT_EQ(text(child<QLabel>(view, "hex")), "#FF88AA80");
    EXPECT_EQ(text(child<QLabel>(view, "rgb")), "rgba(255, 136, 170, 0.50)");
    auto* swatch = child<preview::ColorSwatch>(view, "swatch");
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->size(), QSize(140, 140));
    EXPECT_EQ(swatch->color(), QColor(0xff, 0x88, 0xaa, 0x80));

    // The swatch paints its colour in the middle and leaves the rounded corners to the background.
    preview::ColorSwatch opaque(QColor(0x12, 0x88, 0xaa));
    // A known white background, filled in by the widget itself, lets the corner pixel show that
    // the swatch left it unpainted.
    QPalette palette = opaque.palette();
    palette.setColor(QPalette::Window, Qt::white);
    opaque.setPalette(palette);
    opaque.setAutoFillBackground(true);
    const QImage drawn = opaque.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(70, 70), QColor(0x12, 0x88, 0xaa));
    EXPECT_EQ(drawn.pixelColor(1, 1), QColor(Qt::white));
}

} // namespace
} // namespace ostrel::test
