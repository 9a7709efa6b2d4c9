#include "image/ImagePipeline.h"

#include "image/DecodeGeometry.h"
#include "image/VipsHandle.h"
#include "image/VipsRuntime.h"
#include "base/FileBytes.h"
#include "vocabulary/ConversionError.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>

namespace ostrel {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// One CSS pixel is one point of the drawing's size.
constexpr double cssPixelsPerInch = 96.0;

// The drawing's size in points: its width and height when they are absolute lengths, else its view
// box; absent when it states neither.
std::optional<std::pair<double, double>> naturalSize(RsvgHandle* handle) {
    double width = 0;
    double height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) return std::pair{width, height};
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    if (hasViewBox) return std::pair{viewBox.width, viewBox.height};
    return std::nullopt;
}

// Turns the cairo surface's premultiplied native-endian ARGB words into straight RGBA bytes where they
// lie: each pixel keeps its four bytes.
void straightenInPlace(cairo_surface_t* surface, int width, int height) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = row[x];
            const std::uint32_t alpha = pixel >> 24;
            const std::uint32_t channels[3] = {(pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff};
            auto* out = reinterpret_cast<std::uint8_t*>(row + x);
            for (int c = 0; c < 3; ++c) {
                out[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channels[c] * 255 + alpha / 2) / alpha));
            }
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// True when the drawing's text holds a filter effect (an fe… element).
bool hasFilterEffects(const Bytes& svg) {
    const std::string_view text(reinterpret_cast<const char*>(svg.data()), svg.size());
    for (std::size_t at = text.find("<fe"); at != std::string_view::npos; at = text.find("<fe", at + 3)) {
        if (at + 3 < text.size() && text[at + 3] >= 'A' && text[at + 3] <= 'Z') return true;
    }
    return false;
}

// The surfaces of the drawing's size that drawing it takes: its own, and while librsvg works out a
// filter, some seven more (measured with a Gaussian blur, alone or with other effects).
constexpr std::int64_t plainSurfaces = 1;
constexpr std::int64_t filteredSurfaces = 8;

// The failure of a drawing, with librsvg's account of it (freed here) for the log.
ConversionError unreadableSVG(GError* error) {
    std::string reason = error && error->message ? error->message : "";
    if (error) g_error_free(error);
    return ConversionError::unreadableSVG().withDetail(std::move(reason));
}

} // namespace

Image ImagePipeline::loadSVG(const std::filesystem::path& file, int scale) {
    Bytes bytes;
    try {
        bytes = readFileBytes(file);
    } catch (const std::system_error&) {
        throw ConversionError::unreadableSVG();
    }
    if (bytes.empty()) throw ConversionError::unreadableSVG();

    // Read from memory without a base location, so the drawing cannot pull in other files.
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(
        rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error));
    if (!handle) throw unreadableSVG(error);
    if (error) g_error_free(error);
    rsvg_handle_set_dpi(handle.get(), cssPixelsPerInch);

    const auto size = naturalSize(handle.get());
    if (!size) throw ConversionError::unreadableSVG();
    const auto [width, height] = *size;
    const auto pixels = DecodeGeometry::svgPixelSize(width, height, scale);
    // The surfaces filters take come on top of the drawing's own, within the same budget.
    const std::int64_t surfaces = hasFilterEffects(bytes) ? filteredSurfaces : plainSurfaces;
    if (!pixels || !DecodeGeometry::withinPixelLimit(pixels->width, pixels->height * surfaces)) {
        throw ConversionError::unreadableSVG();
    }
    const int pixelWidth = static_cast<int>(pixels->width);
    const int pixelHeight = static_cast<int>(pixels->height);
    bytes = {};

    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw ConversionError::unreadableSVG();
    {
        std::unique_ptr<cairo_t, ContextDestroy> context(cairo_create(surface.get()));
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) throw ConversionError::unreadableSVG();
        // The drawing fills the whole bitmap, stretched by the rounding up of its sides.
        cairo_scale(context.get(), pixelWidth / width, pixelHeight / height);
        const RsvgRectangle viewport{0, 0, width, height};
        if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error)) throw unreadableSVG(error);
    }
    handle.reset();
    cairo_surface_flush(surface.get());
    straightenInPlace(surface.get(), pixelWidth, pixelHeight);

    // The picture's pixels are the surface's, which goes when the picture does: nothing is copied.
    if (!startVips()) throw ConversionError::unreadableSVG();
    VipsImage* raw = vips_image_new_from_memory(cairo_image_surface_get_data(surface.get()),
                                                static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight) * 4,
                                                pixelWidth, pixelHeight, 4, VIPS_FORMAT_UCHAR);
    if (!raw) throw ConversionError::unreadableSVG().withDetail(vips::takeError());
    vips::ImageHandle drawn(raw);
    g_signal_connect(raw, "postclose", G_CALLBACK(+[](VipsImage*, gpointer held) {
                         cairo_surface_destroy(static_cast<cairo_surface_t*>(held));
                     }),
                     surface.release());
    vips::ImageHandle tagged = vips::derive(drawn.get(), [](VipsImage* image, VipsImage** out) {
        return vips_copy(image, out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    });
    if (!tagged) throw ConversionError::unreadableSVG();
    return Image::adopt(tagged.release());
}

} // namespace ostrel
