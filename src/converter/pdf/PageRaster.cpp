#include "pdf/PageRaster.h"

#include "image/DecodeGeometry.h"
#include "image/VipsRuntime.h"
#include "vocabulary/ConversionError.h"

#include <cairo.h>
#include <poppler.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace ostrel::PageRaster {

namespace {

// The widest and highest image surface cairo makes.
constexpr double maxSurfaceSide = 32767;

struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// One side in pixels, checked before it becomes an integer.
std::optional<int> side(double points, double scale) {
    if (!std::isfinite(points) || points < 0) return std::nullopt;
    const double pixels = std::round(points * scale);
    if (!std::isfinite(pixels) || pixels > maxSurfaceSide) return std::nullopt;
    return std::max(1, static_cast<int>(pixels));
}

// The surface's native-endian xRGB words as packed RGB bytes in a new libvips picture whose
// resolution is the drawing's, `scale` pixels a point, so that it prints at the page's size.
Image packedRGB(cairo_surface_t* surface, int width, int height, double scale) {
    Image picture = Image::adopt(vips_image_new_memory());
    VipsImage* image = picture.vips();
    if (!image) throw ConversionError::unreadablePDF();
    const double pixelsPerMillimetre = scale * 72.0 / 25.4;
    vips_image_init_fields(image, width, height, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB,
                           pixelsPerMillimetre, pixelsPerMillimetre);
    if (vips_image_write_prepare(image) != 0) {
        vips_error_clear();
        throw ConversionError::unreadablePDF();
    }
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* out = VIPS_IMAGE_ADDR(image, 0, y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = row[x];
            out[0] = static_cast<std::uint8_t>(pixel >> 16);
            out[1] = static_cast<std::uint8_t>(pixel >> 8);
            out[2] = static_cast<std::uint8_t>(pixel);
            out += 3;
        }
    }
    return picture;
}

} // namespace

std::optional<PixelSize> pixelSize(double width, double height, double scale) {
    const auto w = side(width, scale);
    const auto h = side(height, scale);
    if (!w || !h || !DecodeGeometry::withinPixelLimit(*w, *h)) return std::nullopt;
    return PixelSize{*w, *h};
}

Image render(const PDFPage& page, double scale) {
    if (!page || !startVips()) throw ConversionError::unreadablePDF();
    // The crop box, with width and height exchanged for a page turned a quarter.
    double width = 0;
    double height = 0;
    poppler_page_get_size(page.get(), &width, &height);
    const auto pixels = pixelSize(width, height, scale);
    if (!pixels) throw ConversionError::unreadablePDF();

    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels->width, pixels->height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw ConversionError::unreadablePDF();
    {
        std::unique_ptr<cairo_t, ContextDestroy> context(cairo_create(surface.get()));
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) throw ConversionError::unreadablePDF();
        cairo_set_source_rgb(context.get(), 1, 1, 1);
        cairo_paint(context.get());
        cairo_scale(context.get(), scale, scale);
        // poppler draws the crop box from the origin and turns the page by its own rotation.
        poppler_page_render(page.get(), context.get());
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) throw ConversionError::unreadablePDF();
    }
    cairo_surface_flush(surface.get());
    return packedRGB(surface.get(), pixels->width, pixels->height, scale);
}

} // namespace ostrel::PageRaster
