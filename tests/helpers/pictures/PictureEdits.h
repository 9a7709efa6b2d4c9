#pragma once

// Changes to encoded picture files that their encoders cannot make: the resolution taken out of a
// JPEG, a PNG or a WebP, a TIFF's resolution made one no picture should state, and resolutions
// stated across without one down.

#include "base/Bytes.h"

#include <cstdint>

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

// The little-endian TIFF without its YResolution entry, so that it states a resolution across alone.
// Throws when the file has no such entry.
Bytes withoutTIFFYResolution(Bytes tiff);

// The JPEG with its APP0 (JFIF) and APP1 (Exif) segments replaced by an Exif block whose first
// directory states `pixelsPerInch` across, in inches, and no resolution down.
Bytes withExifResolutionAcrossOnly(const Bytes& jpeg, std::uint32_t pixelsPerInch);

} // namespace ostrel::test
