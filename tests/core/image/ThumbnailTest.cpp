/*
 * Checks the PNG thumbnails made from several picture formats. Each result is decoded again with
 * readPicture, so the size and the pixels come from the encoded bytes themselves. The limit
 * applies to the longer side after the picture has been turned upright, and smaller pictures keep
 * their size.
 */
#include "image/Thumbnail.h"

#include "PictureFacts.h"
#include "PictureRecipe.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ThumbnailTest, FitsTheLongerSideAndTurnsByOrientation) {
    struct Case {
        const char* name;
        Bytes image;
        int maxPixels;
        int width, height;
    };
    // Turned a quarter, 300 x 120 becomes 120 x 300; scaled by 96 / 300 the width is 38.4, stored
    // as 38. For 2000 x 10 the height would be 0.48, but a side never falls below one pixel.
    const std::vector<Case> cases{
        {"wide png", test::makePNG(400, 100), 96, 96, 24},
        {"tall tiff", test::makeTIFF(50, 500), 96, 10, 96},
        {"very wide keeps a row", test::makePNG(2000, 10), 96, 96, 1},
        {"small stays small", test::makePNG(30, 20), 96, 30, 20},
        {"jpeg turned a quarter", test::makeJPEG(300, 120, 6), 96, 38, 96},
        {"jpeg turned back a quarter", test::makeJPEG(300, 120, 8), 80, 32, 80},
        {"jpeg upside down", test::makeJPEG(300, 120, 3), 96, 96, 38},
        {"gif", test::makePicture({.suffix = ".gif", .width = 200, .height = 100}), 96, 96, 48},
        {"webp", test::makePicture({.suffix = ".webp", .width = 100, .height = 200}), 96, 48, 96},
        {"heic", test::makePicture({.suffix = ".heic", .width = 300, .height = 200}), 96, 96, 64},
    };
    for (const auto& c : cases) {
        const auto thumbnail = makeThumbnailPNG(c.image, c.maxPixels);
        ASSERT_TRUE(thumbnail) << c.name;
        const auto decoded = test::readPicture(*thumbnail);
        ASSERT_TRUE(decoded) << c.name;
        // The loader's name shows that the output is a PNG whatever the input was.
        EXPECT_EQ(decoded->loader, "pngload_buffer") << c.name;
        EXPECT_EQ(decoded->width, c.width) << c.name;
        EXPECT_EQ(decoded->height, c.height) << c.name;
    }

    // Orientation 8 turns the picture a quarter anticlockwise: the white left half ends at the bottom.
    const auto turned = test::readPicture(*makeThumbnailPNG(test::makeJPEG(300, 120, 8), 96));
    ASSERT_TRUE(turned);
    // The thumbnail is 38 x 96, so x = 19 is the middle column, and the two rows lie near the top
    // and the bottom.
    EXPECT_LT(turned->valueAt(19, 5), 50);
    EXPECT_GT(turned->valueAt(19, 90), 200);
}

TEST(ThumbnailTest, AbsentForUnreadableBytes) {
    for (std::string_view bytes : {"", "plain text", "\x89PNG\r\n\x1a\n", "II*"}) {
        EXPECT_FALSE(makeThumbnailPNG(toBytes(bytes), 96)) << bytes;
    }
    EXPECT_FALSE(makeThumbnailPNG(test::makePNG(10, 10), 0));
}

} // namespace
} // namespace ostrel
