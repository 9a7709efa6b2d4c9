#pragma once

#include "base/Bytes.h"

#include <cstddef>
#include <cstdint>

namespace ostrel {

// Rows of 8-bit pixels held as native-endian 32-bit words 0x··RRGGBB, the unused byte ignored (what
// cairo draws on an RGB24 surface): `height` rows of `width` pixels, each row `stride` bytes after the
// one before.
struct XRGBRows {
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    int width = 0;
    int height = 0;
};

// JPEG written straight from xRGB rows: libjpeg reads each row as it stands, so no RGB copy of the
// picture is made.
namespace XRGBJPEG {

// `rows` as a baseline JPEG (JFIF) at `quality` (0…1, as 1…100 for the writer) that records
// `pixelsPerInch` both ways. The colour is halved both ways below quality 0.9 and kept whole from
// there, and the Huffman tables are the standard ones: tables made for each picture would take a
// second pass over it for files a few percent smaller. Throws ConversionError::encodingFailed.
Bytes encode(const XRGBRows& rows, double quality, int pixelsPerInch);

} // namespace XRGBJPEG

} // namespace ostrel
