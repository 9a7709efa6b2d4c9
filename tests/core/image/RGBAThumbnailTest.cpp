/*
 * Checks the decoding of encoded pictures into raw RGBA pixels under a limit on the longer side.
 * Each test builds its picture in memory, passes it to makeRGBAThumbnail and looks at the optional
 * result: its size, its byte count or single pixels read through the pixel helper. The pictures
 * are white on the left half and black on the right, which shows whether the image was turned.
 */
#include "image/RGBAThumbnail.h"

#include "PictureRecipe.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The red, green, blue and alpha bytes of one pixel.
std::array<int, 4> pixel(const RGBAImage& image, int x, int y) {
    // Rows follow each other without padding, four bytes to a pixel: (37, 10) in an image 40 wide
    // starts at (10 * 40 + 37) * 4 = 1748. Nothing checks the range here.
    const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(RGBAThumbnailTest, DecodesToOpaqueRGBAPixels) {
    const auto image = makeRGBAThumbnail(test::makePNG(40, 20), 1600);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 40);
    EXPECT_EQ(image->height, 20);
    ASSERT_EQ(image->pixels.size(), 40u * 20u * 4u);
    // Left half white, right half black.
    EXPECT_EQ(pixel(*image, 2, 10), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(*image, 37, 10), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST(RGBAThumbnailTest, ScalesDownToTheLongerSideOnly) {
    struct Case {
        int width, height, maxPixels, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {3200, 1000, 1600, 1600, 500},
        {1000, 3200, 1600, 500, 1600},
        {100, 50, 1600, 100, 50},  // never enlarged
    };
    for (const auto& c : cases) {
        const auto image = makeRGBAThumbnail(test::makePNG(c.width, c.height), c.maxPixels);
        ASSERT_TRUE(image) << c.width << "x" << c.height;
        EXPECT_EQ(image->width, c.expectedWidth);
        EXPECT_EQ(image->height, c.expectedHeight);
    }
}

TEST(RGBAThumbnailTest, TurnsTheImageUpright) {
    // Orientation 6: the stored image is shown turned a quarter clockwise.
    const auto image = makeRGBAThumbnail(test::makeJPEG(40, 20, 6), 1600);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 20);
    EXPECT_EQ(image->height, 40);
    // The white left half is now on top.
    EXPECT_GT(pixel(*image, 10, 3)[0], 200);
    // JPEG is lossy, so white and black are judged by thresholds, not by exact values.
    EXPECT_LT(pixel(*image, 10, 36)[0], 50);
}

TEST(RGBAThumbnailTest, DamagedOrForeignBytesGiveNothing) {
    Bytes truncated = test::makePNG(200, 200);
    truncated.resize(truncated.size() / 2);
    Bytes garbage(500, 0x42);
    Bytes wrongHeader = test::makePNG(20, 20);
    // Byte 1 is the P of the PNG signature.
    wrongHeader[1] = 'X';
    EXPECT_FALSE(makeRGBAThumbnail(truncated, 1600));
    EXPECT_FALSE(makeRGBAThumbnail(garbage, 1600));
    EXPECT_FALSE(makeRGBAThumbnail(wrongHeader, 1600));
    EXPECT_FALSE(makeRGBAThumbnail({}, 1600));
}

} // namespace
} // namespace ostrel
