#pragma once

#include "base/Bytes.h"

#include <optional>

namespace ostrel {

// Decoded pixels: `height` rows of `width` pixels, each pixel four bytes red, green, blue and alpha
// (sRGB, not premultiplied), rows packed without padding.
struct RGBAImage {
    int width = 0;
    int height = 0;
    Bytes pixels;
};

// The first image in encoded image bytes, decoded from the full image, turned upright by its
// orientation tag and scaled down to at most `maxPixels` on its longer side (smaller images keep
// their size). Absent when the bytes cannot be read, are damaged, do not decode to colour pixels, or
// hold a picture over the limits of ThumbnailLimits.h (its header is read first).
std::optional<RGBAImage> makeRGBAThumbnail(const Bytes& image, int maxPixels);

} // namespace ostrel
