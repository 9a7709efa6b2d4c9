#pragma once

#include "base/Bytes.h"

#include <cstdint>
#include <optional>

namespace ostrel {

// The width and height of an image in pixels, as stored (before any orientation is applied).
struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const PixelSize&) const = default;
};

// The pixel size of the first image in encoded image bytes, read from the header without decoding
// the pixels; absent when no trusted loader reads the bytes.
std::optional<PixelSize> readPixelSize(const Bytes& image);

} // namespace ostrel
