/*
 * Checks which JPEGs PassedPicture::of accepts unchanged and which data it turns down. Real
 * pictures come from Qt's JPEG writer, while frames that need exact header values are put together
 * byte by byte. Each string goes straight to PassedPicture::of, whose result is empty for refused
 * data and otherwise carries the bytes, size and component count.
 */
#include "document/PassedPicture.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

std::string jpegOf(const QImage& image, bool progressive = false) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return data.toStdString();
}

QImage filled(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    // A new QImage holds uninitialised pixels, so it is filled before it is encoded.
    image.fill(Qt::darkYellow);
    return image;
}

// A JPEG whose frame is a start-of-frame `marker` segment with these values, after an application
// segment, and a scan.
std::string handMade(int marker, int precision, int components) {
    // The segment length counts itself but not the marker: 8 + 3 × 3 = 17 for three components.
    // Height 20 comes before width 30, each as two bytes, high byte first.
    std::string frame = {char(0xFF), char(marker), 0, char(8 + 3 * components), char(precision), 0, 20, 0, 30,
                         char(components)};
    for (int c = 0; c < components; ++c) frame += {char(c + 1), 0x11, 0};
    // The explicit lengths keep the zero bytes, at which a plain literal would end.
    return std::string("\xFF\xD8\xFF\xE0\x00\x04xy", 8) + frame + std::string("\xFF\xDA\x00\x02\xFF\xD9", 6);
}

TEST(PassedPictureTest, APDFHoldsBaselineAndProgressiveGreyAndColourJPEGsAsTheyAre) {
    const std::string colour = jpegOf(filled(40, 30, QImage::Format_RGB32));
    const auto read = PassedPicture::of(colour);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->jpeg, colour);
    EXPECT_EQ(read->width, 40);
    EXPECT_EQ(read->height, 30);
    EXPECT_EQ(read->components, 3);
    const auto grey = PassedPicture::of(jpegOf(filled(7, 9, QImage::Format_Grayscale8)));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->components, 1);
    const auto progressive = PassedPicture::of(jpegOf(filled(33, 17, QImage::Format_RGB32), true));
    ASSERT_TRUE(progressive);
    EXPECT_EQ(progressive->width, 33);
    // Made by hand, as the JPEGs below.
    EXPECT_TRUE(PassedPicture::of(handMade(0xC0, 8, 3)));
    EXPECT_TRUE(PassedPicture::of(handMade(0xC1, 8, 1)));
}

TEST(PassedPictureTest, OtherJPEGsAndOtherDataAreNot) {
    // Most frames differ from an accepted one in a single value, so that value alone must cause
    // the refusal. The cut at 16 bytes keeps the 8 before the frame and 8 of the frame, ending in
    // the middle of its width.
    const std::vector<std::pair<const char*, std::string>> others{
        {"CMYK", handMade(0xC0, 8, 4)},
        {"twelve bits a sample", handMade(0xC1, 12, 3)},
        {"lossless", handMade(0xC3, 8, 3)},
        {"arithmetic-coded", handMade(0xC9, 8, 3)},
        {"no size", handMade(0xC0, 8, 0)},
        {"cut short in its frame", handMade(0xC0, 8, 3).substr(0, 16)},
        {"a scan before any frame", std::string("\xFF\xD8\xFF\xDA\x00\x02\xFF\xD9", 8)},
        {"not a JPEG", std::string("\x89PNG\r\n\x1A\n", 8)},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : others) EXPECT_FALSE(PassedPicture::of(bytes)) << name;
}

} // namespace
} // namespace ostrel
