#include "media/ExportPreset.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ExportPresetTest, PicturesFitTheBoxInTheirOwnOrientationAndAreNeverEnlarged) {
    struct Case {
        PictureSize displayed;
        ExportPreset preset;
        FrameSize encoded;
    };
    using P = ExportPreset;
    for (const Case& c : std::vector<Case>{
             {{3840, 2160}, P::p1080, {1920, 1080}},
             {{3840, 2160}, P::p720, {1280, 720}},
             {{2160, 3840}, P::p720, {720, 1280}},     // portrait: the box turns with it
             {{1080, 1920}, P::p720, {720, 1280}},
             {{1920, 1080}, P::p1080, {1920, 1080}},   // already inside
             {{640, 360}, P::p1080, {640, 360}},       // never enlarged
             {{2000, 500}, P::p1080, {1920, 480}},     // the long side decides
             {{1440, 1080}, P::p720, {960, 720}},      // the short side decides
             {{1920, 1081}, P::p1080, {1918, 1080}},   // 1918.2 to the nearest even
             {{1279, 719}, P::p720, {1278, 718}},      // odd sides go down to even
             {{65, 37}, P::highestQuality, {64, 36}},
             {{1, 1}, P::highestQuality, {2, 2}},      // at least 2
             {{4000, 3000}, P::highestQuality, {4000, 3000}},
         }) {
        EXPECT_EQ(encodedSize(c.displayed, c.preset), c.encoded)
            << c.displayed.width << "x" << c.displayed.height << " preset " << static_cast<int>(c.preset);
    }
}

} // namespace
} // namespace ostrel
