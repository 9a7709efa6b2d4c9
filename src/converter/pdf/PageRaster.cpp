/*
 * Works out a page's size in pixels, draws the page with cairo and hands the drawing on, either as
 * the surface's own xRGB rows or as a packed RGB picture for libvips. Both forms live in the one
 * surface a canvas keeps, so `draw` comes first, and `rgbPicture` uses the drawing up: another
 * picture needs another `draw`.
 */
#include "pdf/PageRaster.h"

#include "image/DecodeGeometry.h"
#include "image/VipsHandle.h"
#include "image/VipsRuntime.h"
#include "vocabulary/ConversionError.h"

#include <cairo.h>
#include <poppler.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace ostrel {

namespace {

// The widest and highest image surface cairo makes.
constexpr double maxSurfaceSide = 32767;

struct ContextDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// One side in pixels, checked before it becomes an integer.
std::optional<int> side(double points, double scale) {
    if (!std::isfinite(points) || points < 0) return std::nullopt;
    // A side of 595.28 points at scale 2 is 1190.56 and becomes 1191. The bounds are checked while
    // the value is still a double, because converting one that does not fit an int is undefined.
    const double pixels = std::round(points * scale);
    if (!std::isfinite(pixels) || pixels > maxSurfaceSide) return std::nullopt;
    return std::max(1, static_cast<int>(pixels));
}

} // namespace

std::optional<PageRaster::PixelSize> PageRaster::pixelSize(double width, double height, double scale) {
    const auto w = side(width, scale);
    const auto h = side(height, scale);
    // Two sides that each fit a surface can still hold too many pixels together, so the pair is
    // checked as well.
    if (!w || !h || !DecodeGeometry::withinPixelLimit(*w, *h)) return std::nullopt;
    return PixelSize{*w, *h};
}

std::optional<PageRaster::PixelSize> PageRaster::pixelSizeOf(const PDFPage& page, double scale) {
    if (!page) return std::nullopt;
    // The crop box, with width and height exchanged for a page turned a quarter.
    double width = 0;
    double height = 0;
    poppler_page_get_size(page.get(), &width, &height);
    return pixelSize(width, height, scale);
}

// Widening the first factor makes the whole product 64-bit: 32767 × 32767 × 4 is 4,294,705,156,
// more than a 32-bit int holds.
std::int64_t PageRaster::surfaceBytes(PixelSize pixels) { return std::int64_t{pixels.width} * pixels.height * 4; }

void PageCanvas::SurfaceDestroy::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

PageCanvas::PageCanvas() = default;
PageCanvas::~PageCanvas() = default;

std::int64_t PageCanvas::bytes() const {
    if (!surface_) return 0;
    // Measures the surface as allocated, which may be larger than the page last drawn on it.
    return std::int64_t{cairo_image_surface_get_stride(surface_.get())} * cairo_image_surface_get_height(surface_.get());
}

void PageCanvas::release() {
    surface_.reset();
    // The rows point into the surface, so they must go with it.
    drawn_ = {};
}

XRGBRows PageCanvas::draw(const PDFPage& page, double scale) {
    // Cleared before anything can throw, so after a failed drawing `rgbPicture` throws too instead
    // of returning an earlier page.
    drawn_ = {};
    if (!page) throw ConversionError::unreadablePDF();
    const auto pixels = PageRaster::pixelSizeOf(page, scale);
    if (!pixels) throw ConversionError::unreadablePDF();

    // The surface is kept while it is large enough; a larger page takes a surface of its own size.
    if (!surface_ || cairo_image_surface_get_width(surface_.get()) < pixels->width ||
        cairo_image_surface_get_height(surface_.get()) < pixels->height) {
        // The old surface is freed before the new one is made, so the two never take memory
        // together.
        surface_.reset();
        surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels->width, pixels->height));
        // cairo reports a failed creation through the status of the surface it returns, not
        // through a null pointer.
        if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
            surface_.reset();
            throw ConversionError::unreadablePDF();
        }
    }
    {
        // The block ends the context before the pixels are read below.
        std::unique_ptr<cairo_t, ContextDestroy> context(cairo_create(surface_.get()));
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) throw ConversionError::unreadablePDF();
        // The surface may be larger than this page. The clip keeps the drawing inside the page's
        // rectangle, which is given in pixels and so has to come before the scaling.
        cairo_rectangle(context.get(), 0, 0, pixels->width, pixels->height);
        cairo_clip(context.get());
        // Covers what an earlier page left in this part of the surface; the page itself may paint
        // no background.
        cairo_set_source_rgb(context.get(), 1, 1, 1);
        cairo_paint(context.get());
        cairo_scale(context.get(), scale, scale);
        // poppler draws the crop box from the origin and turns the page by its own rotation.
        poppler_page_render(page.get(), context.get());
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) throw ConversionError::unreadablePDF();
    }
    // Completes any pending drawing, which cairo requires before the pixel memory is read
    // directly.
    cairo_surface_flush(surface_.get());
    // The stride is the surface's, so on a kept surface it can exceed four bytes times the page's
    // width; rows must be stepped by stride.
    drawn_ = {cairo_image_surface_get_data(surface_.get()),
              static_cast<std::size_t>(cairo_image_surface_get_stride(surface_.get())), pixels->width, pixels->height};
    drawnScale_ = scale;
    return drawn_;
}

Image PageCanvas::rgbPicture() {
    if (!drawn_.data || !startVips()) throw ConversionError::unreadablePDF();
    // Takes the drawing out first, since packing overwrites it; a second call finds nothing drawn
    // and throws instead of packing packed bytes.
    const XRGBRows rows = std::exchange(drawn_, {});
    // Every byte goes no further on than where it was read, so the rows pack in place, three bytes a
    // pixel from the surface's start, with nothing copied aside.
    std::uint8_t* packed = cairo_image_surface_get_data(surface_.get());
    for (int y = 0; y < rows.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rows.data + static_cast<std::size_t>(y) * rows.stride);
        for (int x = 0; x < rows.width; ++x) {
            // The word is read whole before its bytes are overwritten: the second pixel is read
            // from bytes 4–7 and written to bytes 3–5. The shifts work on the word's value, so
            // they hold for either byte order.
            const std::uint32_t pixel = row[x];
            packed[0] = static_cast<std::uint8_t>(pixel >> 16);
            packed[1] = static_cast<std::uint8_t>(pixel >> 8);
            packed[2] = static_cast<std::uint8_t>(pixel);
            packed += 3;
        }
    }
    // Tells cairo that the pixels were changed behind its back, as the surface may be drawn on
    // again.
    cairo_surface_mark_dirty(surface_.get());
    const std::size_t size = static_cast<std::size_t>(rows.width) * static_cast<std::size_t>(rows.height) * 3;
    // libvips does not copy this memory, so the picture depends on the surface staying as it is.
    vips::ImageHandle packedRows(vips_image_new_from_memory(cairo_image_surface_get_data(surface_.get()), size,
                                                            rows.width, rows.height, 3, VIPS_FORMAT_UCHAR));
    if (!packedRows) throw ConversionError::unreadablePDF().withDetail(vips::takeError());
    // libvips counts resolution in pixels a millimetre: scale 2 gives 144 / 25.4, about 5.67.
    const double pixelsPerMillimetre = drawnScale_ * 72.0 / 25.4;
    vips::ImageHandle picture = vips::derive(packedRows.get(), [&](VipsImage* in, VipsImage** out) {
        return vips_copy(in, out, "interpretation", VIPS_INTERPRETATION_sRGB, "xres", pixelsPerMillimetre, "yres",
                         pixelsPerMillimetre, nullptr);
    });
    if (!picture) throw ConversionError::unreadablePDF();
    return Image::adopt(picture.release());
}

} // namespace ostrel
