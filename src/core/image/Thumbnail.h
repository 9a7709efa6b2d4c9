#pragma once

#include "base/Bytes.h"

#include <optional>

namespace ostrel {

// A PNG of the first image in encoded image bytes, turned upright by its orientation tag and scaled
// down to at most `maxPixels` on its longer side; images already that small keep their size. Absent
// when the bytes cannot be read, the picture is over the limits of ThumbnailLimits.h (its header is
// read first), or the PNG cannot be written.
std::optional<Bytes> makeThumbnailPNG(const Bytes& image, int maxPixels);

} // namespace ostrel
