#pragma once

#include "base/Bytes.h"

namespace ostrel {

// The picture of one PDF page in a form the document carries as it is: a whole JPEG file (its bytes
// go into the page unchanged), or rows of 8-bit pixels, grey or RGB, with an optional alpha plane,
// either as they are or already compressed as zlib streams (FlateDecode).
struct PDFPageImage {
    enum class Encoding { jpeg, pixels, flate };

    Encoding encoding = Encoding::pixels;
    int width = 0;
    int height = 0;
    int components = 3;  // 1 for grey, 3 for RGB
    Bytes data;          // the JPEG file, or height rows of width × components bytes (compressed for flate)
    Bytes alpha;         // pixels: one byte per pixel, 255 opaque (compressed for flate); empty when opaque
    Bytes colourProfile; // the ICC profile the samples are in; empty for plain device grey or RGB
};

} // namespace ostrel
