#pragma once

#include "image/Image.h"
#include "image/XRGBJPEG.h"
#include "pdf/PDFDocument.h"

#include <cstdint>
#include <memory>
#include <optional>

struct _cairo_surface;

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

// The pixels of `page` at `scale`; absent when they cannot be told or are beyond pixelSize's bounds.
std::optional<PixelSize> pixelSizeOf(const PDFPage& page, double scale);

// The bytes a drawing surface of `pixels` takes: four a pixel.
std::int64_t surfaceBytes(PixelSize pixels);

} // namespace PageRaster

// The drawing surface of the pages one thread draws, kept from page to page: its memory is taken once
// for the largest page so far rather than once a page, and the picture of a page is read straight
// from it while it is encoded, without a copy.
class PageCanvas {
public:
    PageCanvas();
    ~PageCanvas();
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    // The page drawn upright at `scale` pixels a point over opaque white, as rows of xRGB words in
    // the top left of the surface: they are this canvas's and hold until it draws again or goes.
    // Throws ConversionError::unreadablePDF when the page cannot be drawn or its bitmap would be too
    // large.
    XRGBRows draw(const PDFPage& page, double scale);

    // The last drawing as an 8-bit RGB picture without alpha that records its resolution, the
    // drawing's pixels a point (144 dpi at scale 2). Its rows are packed in the surface's own memory,
    // so the drawing's xRGB rows are gone; the picture holds until the canvas draws again or goes.
    // Throws ConversionError::unreadablePDF when nothing is drawn.
    Image rgbPicture();

    // The bytes the canvas holds now.
    std::int64_t bytes() const;

    // Gives the surface's memory back.
    void release();

private:
    struct SurfaceDestroy {
        void operator()(_cairo_surface* surface) const;
    };
    std::unique_ptr<_cairo_surface, SurfaceDestroy> surface_;
    XRGBRows drawn_;
    double drawnScale_ = 0;
};

} // namespace ostrel
