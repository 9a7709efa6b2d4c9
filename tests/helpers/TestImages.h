#pragma once

#include "base/Bytes.h"

#include <optional>
#include <string>

namespace ostrel::test {

// Encoded images made with libvips for tests. Each is `width` × `height` pixels, sRGB, with its left
// half white and its right half black, so a test can tell how a copy was turned.
Bytes makeImage(const std::string& suffix, int width, int height, int orientation = 1);

inline Bytes makePNG(int width, int height) { return makeImage(".png", width, height); }
inline Bytes makeTIFF(int width, int height) { return makeImage(".tif", width, height); }
// A JPEG whose EXIF orientation tag holds `orientation` (1 to 8).
inline Bytes makeJPEG(int width, int height, int orientation = 1) { return makeImage(".jpg", width, height, orientation); }

// A GIF of a few dozen bytes whose header claims `width` × `height` pixels (up to 65535 each): what a
// hostile application offers to make a reader allocate without limit.
Bytes makeGIFClaiming(int width, int height);

// The image with its header changed to claim another size, the pixel data left as it is: PNG (IHDR,
// its checksum mended) and baseline JPEG (SOF0).
Bytes claimingSize(Bytes image, int width, int height);

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::string loader;  // the libvips loader that read it, e.g. "pngload_buffer"
    // The first band's value at a pixel.
    double valueAt(int x, int y) const;
    Bytes encoded;
};

// The encoded image read back, or absent when libvips cannot read it.
std::optional<DecodedImage> decodeImage(const Bytes& encoded);

} // namespace ostrel::test
