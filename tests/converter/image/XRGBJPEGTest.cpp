/*
 * Builds xRGB rows in memory, encodes them with XRGBJPEG::encode and judges the JPEG by reading it
 * back with libvips, so no reference files are needed. StripedRows owns the pixels and lends them
 * out as XRGBRows, while failureOf turns a thrown ConversionError into a value the tests can
 * compare. Colour order, stride, resolution and chroma come first, then input that must be
 * refused.
 */
#include "image/XRGBJPEG.h"

#include "FailurePrinting.h"
#include "PictureFacts.h"
#include "VipsRef.h"
#include "vocabulary/ConversionError.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using test::readPicture;

// Rows of `width` × `height` xRGB words, `padding` bytes after each row, in three upright stripes of
// 16 pixels: red, green, blue. The unused byte of each word and the padding hold 0xA5, which a
// writer that read them would show.
struct StripedRows {
    int width = 48;
    int height = 16;
    // Must stay declared after width: members are initialised in declaration order and the
    // constructor computes stride from width, so padding 12 gives 48 * 4 + 12 = 204 bytes.
    std::size_t stride;
    std::vector<std::uint8_t> bytes;

    explicit StripedRows(std::size_t padding) : stride(std::size_t(width) * 4 + padding) {
        bytes.assign(stride * std::size_t(height), 0xA5);
        static constexpr std::uint32_t stripes[] = {0xA5FF0000, 0xA500FF00, 0xA50000FF};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Copies the word in the machine's own byte order. The index stays inside the
                // three stripes only while width is at most 48: x = 47 gives 2.
                std::memcpy(bytes.data() + std::size_t(y) * stride + std::size_t(x) * 4, &stripes[x / 16], 4);
            }
        }
    }
    // The result points into bytes, so this object has to outlive it.
    XRGBRows rows() const { return {bytes.data(), stride, width, height}; }
};

std::string chromaOf(const Bytes& jpeg) {
    test::VipsRef image;
    image.image = vips_image_new_from_buffer(jpeg.data(), jpeg.size(), "", nullptr);
    const char* text = nullptr;
    if (!image.image || vips_image_get_string(image.image, "jpeg-chroma-subsample", &text) != 0 || !text) {
        // libvips collects messages in a shared buffer; clearing it keeps this failure out of
        // later reports. The empty result matches none of the expected chroma values.
        vips_error_clear();
        return {};
    }
    // The text belongs to the image, so it is copied into the returned string before the image
    // goes out of scope.
    return text;
}

// The error encoding `rows` throws, or absent when it throws none.
std::optional<ConversionError> failureOf(const XRGBRows& rows) {
    try {
        XRGBJPEG::encode(rows, 0.85, 144);
    } catch (const ConversionError& error) {
        return error;
    }
    return std::nullopt;
}

TEST(XRGBJPEGTest, ReadsEachWordAsRedGreenBlueAndRecordsTheResolution) {
    struct Case {
        double quality;
        std::size_t padding;
        std::string chroma;
    };
    // The qualities lie on both sides of the chroma switch: 0.85 still expects subsampled colour,
    // 0.9 expects it in full.
    for (const Case& c : {Case{0.7, 0, "4:2:0"}, Case{0.85, 12, "4:2:0"}, Case{0.9, 64, "4:4:4"},
                          Case{0.95, 4, "4:4:4"}}) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", padding " << c.padding);
        const StripedRows striped(c.padding);
        const Bytes jpeg = XRGBJPEG::encode(striped.rows(), c.quality, 144);
        const auto picture = readPicture(jpeg);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->loader, "jpegload_buffer");
        EXPECT_EQ(picture->width, 48);
        EXPECT_EQ(picture->height, 16);
        EXPECT_EQ(picture->bands, 3);
        EXPECT_NEAR(picture->pixelsPerInch, 144, 0.01);
        EXPECT_NEAR(picture->pixelsPerInchDown, 144, 0.01);
        EXPECT_EQ(picture->resolutionUnit, "in");
        EXPECT_EQ(chromaOf(jpeg), c.chroma);
        for (int stripe = 0; stripe < 3; ++stripe) {
            for (int y : {0, 8, 15}) {
                // Columns 8, 24 and 40 are mid-stripe, away from edges where JPEG blends
                // neighbours. With padding 12, a reader stepping 192 bytes a row would start row 8
                // at 96 bytes, or 24 pixels, too early.
                const std::vector<double> pixel = picture->pixel(stripe * 16 + 8, y);
                ASSERT_EQ(pixel.size(), 3u);
                for (int band = 0; band < 3; ++band) {
                    const double expected = band == stripe ? 255 : 0;
                    EXPECT_NEAR(pixel[std::size_t(band)], expected, 40) << "stripe " << stripe << ", row " << y
                                                                        << ", band " << band;
                }
            }
        }
    }
}

TEST(XRGBJPEGTest, HigherQualityKeepsMoreBytes) {
    const StripedRows striped(0);
    EXPECT_LT(XRGBJPEG::encode(striped.rows(), 0.5, 72).size(), XRGBJPEG::encode(striped.rows(), 1.0, 72).size());
}

TEST(XRGBJPEGTest, RowsItCannotReadFailAsJPEG) {
    const StripedRows striped(0);
    const XRGBRows good = striped.rows();
    struct Case {
        const char* what;
        XRGBRows rows;
    };
    // Each case spoils one field of a good description. A stride of 192 - 4 = 188 bytes is shorter
    // than the 48 * 4 a row needs.
    for (const Case& c : {Case{"no pixels", {nullptr, good.stride, 48, 16}},
                          Case{"no width", {good.data, good.stride, 0, 16}},
                          Case{"no height", {good.data, good.stride, 48, 0}},
                          Case{"rows overlap", {good.data, good.stride - 4, 48, 16}}}) {
        EXPECT_EQ(failureOf(c.rows), ConversionError::encodingFailed("JPG")) << c.what;
    }
}

TEST(XRGBJPEGTest, WhatLibjpegTurnsAwayFailsWithItsReasonAndTheProcessGoesOn) {
    // Wider than a JPEG holds: libjpeg stops before it reads a row, and says why.
    const std::vector<std::uint8_t> row(std::size_t{4} * 70'000, 0xFF);
    // The stride is exactly 70,000 * 4 = 280,000 bytes, so the width is the one thing to object
    // to.
    const auto failure = failureOf({row.data(), row.size(), 70'000, 1});
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, ConversionError::encodingFailed("JPG"));
    EXPECT_NE(failure->detail().find("65500"), std::string::npos) << failure->detail();
    // The writer is whole afterwards.
    const StripedRows striped(0);
    EXPECT_TRUE(readPicture(XRGBJPEG::encode(striped.rows(), 0.85, 144)));
}

} // namespace
} // namespace ostrel
