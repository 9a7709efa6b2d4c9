/*
 * Checks that the limit on pixels to decode is judged from the size a header claims, before any
 * thumbnail is made. Small pictures whose headers declare huge sizes stand in for real huge ones,
 * so the cases cost little memory. The first test asks thumbnailFitsLimits directly; the second
 * checks that both thumbnail makers refuse such pictures while readPixelSize still reports their
 * size.
 */
#include "image/ThumbnailLimits.h"

#include "PictureRecipe.h"
#include "UnusualPictures.h"
#include "image/PixelSize.h"
#include "image/RGBAThumbnail.h"
#include "image/Thumbnail.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ThumbnailLimitsTest, JudgesThePixelsToDecodeFromTheHeader) {
    struct Case {
        const char* name;
        Bytes image;
        bool fits;
    };
    // The limit lies at 8192 x 8192 = 67,108,864 pixels. An eighth of 65500, rounded up, is 8188,
    // and 8188 x 8188 = 67,043,344 stays just below it.
    const std::vector<Case> cases{
        {"small png", test::makePNG(40, 30), true},
        {"png of exactly the limit", test::claimingSize(test::makePNG(8, 8), 8192, 8192), true},
        {"png one row over", test::claimingSize(test::makePNG(8, 8), 8192, 8193), false},
        {"png claiming 60000 x 60000", test::claimingSize(test::makePNG(8, 8), 60000, 60000), false},
        {"gif claiming 65535 x 65535", test::gifDeclaring(65535, 65535), false},
        {"small gif", test::gifDeclaring(16, 16), true},
        // A JPEG decodes an eighth of each side while loading: the largest libjpeg reads (65500) fits.
        {"jpeg claiming 65500 x 65500", test::claimingSize(test::makeJPEG(64, 64), 65500, 65500), true},
        {"not a picture", toBytes("plain text"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(thumbnailFitsLimits(c.image), c.fits) << c.name;
}

TEST(ThumbnailLimitsTest, PicturesOverTheLimitHaveTheirSizeButNoThumbnail) {
    const std::vector<std::pair<const char*, Bytes>> bombs{
        {"gif", test::gifDeclaring(65535, 65535)},
        {"png", test::claimingSize(test::makePNG(64, 64), 60000, 60000)},
    };
    for (const auto& [name, bomb] : bombs) {
        EXPECT_TRUE(readPixelSize(bomb)) << name;
        EXPECT_FALSE(makeThumbnailPNG(bomb, 96)) << name;
        EXPECT_FALSE(makeRGBAThumbnail(bomb, 256)) << name;
    }
    // Entry 0 must stay the GIF for this size to match.
    EXPECT_EQ(readPixelSize(bombs[0].second), (PixelSize{65535, 65535}));
    EXPECT_TRUE(makeThumbnailPNG(test::gifDeclaring(16, 16), 96)) << "a small GIF still has one";
}

} // namespace
} // namespace ostrel
