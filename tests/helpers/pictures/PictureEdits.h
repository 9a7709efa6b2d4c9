#pragma once

// Changes to encoded picture files that their encoders cannot make: the resolution taken out of a
// JPEG, a PNG or a WebP, a TIFF's resolution made one no picture should state.

#include "base/Bytes.h"

namespace ostrel::test {

// The JPEG without its APP0 (JFIF) and APP1 (Exif) segments, where libvips records the resolution.
Bytes withoutJPEGResolution(const Bytes& jpeg);

// The PNG without its pHYs chunk.
Bytes withoutPNGResolution(const Bytes& png);

// The WebP without its Exif and XMP chunks (libvips writes an Exif block, with a resolution, into
// every WebP).
Bytes withoutWebPMetadata(const Bytes& webp);

// How `withTIFFResolution` states the resolution.
enum class TIFFResolution {
    zeroDenominator,  // the fractions 72/0
    noNumber,         // the fractions 0/0
    infiniteFloat,    // floats of infinite value instead of fractions
};

// A little-endian TIFF (as libvips writes it) whose XResolution and YResolution entries state
// `resolution`. Throws when the file has no such entries.
Bytes withTIFFResolution(Bytes tiff, TIFFResolution resolution);

} // namespace ostrel::test
