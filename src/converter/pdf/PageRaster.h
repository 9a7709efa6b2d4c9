#pragma once

#include "image/Image.h"
#include "pdf/PDFDocument.h"

#include <optional>

namespace ostrel {

// Turning one PDF page into a picture: its size in pixels and its drawing onto white.
namespace PageRaster {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The pixels a page of `width` × `height` points (its crop box, already turned when the page is
// turned a quarter) takes at `scale`: each side the nearest integer to side × scale, halves away
// from zero, at least 1. Absent when a side is not a finite number of at least 0, or the bitmap would
// be wider or higher than a drawing surface allows or hold more pixels than one picture may.
std::optional<PixelSize> pixelSize(double width, double height, double scale);

// The page drawn upright at `scale` pixels a point over opaque white, as an 8-bit RGB picture without
// alpha that records its resolution (144 dpi at scale 2). Throws ConversionError::unreadablePDF when it cannot be drawn or its bitmap would be too large.
Image render(const PDFPage& page, double scale);

} // namespace PageRaster

} // namespace ostrel
