#include "image/PixelSize.h"

#include "PictureRecipe.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(PixelSizeTest, ReadsTheHeaderOfEachFormat) {
    EXPECT_EQ(readPixelSize(test::makePNG(7, 5)), (PixelSize{7, 5}));
    EXPECT_EQ(readPixelSize(test::makeTIFF(3, 9)), (PixelSize{3, 9}));
    EXPECT_EQ(readPixelSize(test::makeJPEG(64, 16, 6)), (PixelSize{64, 16})) << "the stored size, not turned";
}

TEST(PixelSizeTest, NeedsOnlyTheHeader) {
    // With most of its pixel data cut off, a PNG still tells its size.
    Bytes png = test::makePNG(1000, 800);
    png.resize(100);
    EXPECT_EQ(readPixelSize(png), (PixelSize{1000, 800}));
}

TEST(PixelSizeTest, AbsentForUnreadableBytes) {
    for (std::string_view bytes : {"", "plain text", "\x89PNG\r\n\x1a\n", "\xff\xd8\xff\xe0"}) {
        EXPECT_FALSE(readPixelSize(toBytes(bytes))) << bytes;
    }
}

} // namespace
} // namespace ostrel
