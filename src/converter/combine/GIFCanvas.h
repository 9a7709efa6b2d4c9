#pragma once

#include "vocabulary/PictureSize.h"

#include <vector>

namespace ostrel {

// The frame size of an animated GIF made of several pictures, and where each picture goes in it.
struct GIFCanvas {
    // The longest side the canvas may have.
    static constexpr int maxSide = 1200;

    int width = 1;
    int height = 1;

    // The canvas for pictures of `sizes` (pixels, upright): the size of the picture with the largest
    // area (the earlier on equal areas; 1 × 1 for none), scaled down so that its longer side is at
    // most `maxSide` and never enlarged, each side rounded to the nearest whole pixel (halves away
    // from zero) and at least 1.
    static GIFCanvas forPictures(const std::vector<PictureSize>& sizes);

    bool operator==(const GIFCanvas&) const = default;
};

// Where a picture is drawn in a frame: scaled by the same factor both ways to fit the canvas exactly
// in one direction (enlarged when small), centred. In pixels, not made whole.
struct FramePlacement {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static FramePlacement of(PictureSize picture, const GIFCanvas& canvas);

    bool operator==(const FramePlacement&) const = default;
};

} // namespace ostrel
