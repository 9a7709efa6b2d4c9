#pragma once

#include "image/Image.h"

namespace ostrel {

// Rows spread evenly over a picture, joined into a picture of their own, so that encoding them tells
// about what encoding the whole picture takes, at a fraction of the cost: bands of `bandRows` rows,
// one band in `bandStride`. A picture of fewer than `wholeBelowRows` rows is its own sample.
struct EncodingSample {
    static constexpr int bandRows = 32;  // two rows of 16-pixel JPEG blocks
    static constexpr int bandStride = 8;
    static constexpr int wholeBelowRows = 16 * bandRows;

    Image picture;       // the bands, without the colour profile
    double scale = 1.0;  // the picture's rows over the sample's

    // Empty when libvips cannot make it.
    static EncodingSample of(const Image& image);
};

} // namespace ostrel
