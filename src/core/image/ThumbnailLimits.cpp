/*
 * Bounds what one thumbnail may cost, in space and in time. The header is checked against the
 * pixel limit before any pixel is decoded, and a deadline tied to libvips' progress signal kills a
 * write that runs too long. loadThumbnail makes the first check itself, but code that writes the
 * image must set the deadline before writing.
 */
#include "image/ThumbnailLimits.h"

#include "image/VipsRuntime.h"
#include "image/VipsThumbnail.h"

#include <chrono>
#include <cstring>

namespace ostrel {

namespace {

using Clock = std::chrono::steady_clock;

struct Deadline {
    Clock::time_point end;
};

void stopWhenLate(VipsImage* image, VipsProgress*, void* data) {
    if (Clock::now() > static_cast<Deadline*>(data)->end) vips_image_set_kill(image, TRUE);
}

// GLib calls this when the signal handler goes away, so the deadline outlives its callbacks.
void freeDeadline(gpointer data, GClosure*) { delete static_cast<Deadline*>(data); }

} // namespace

bool thumbnailFitsLimits(const Bytes& image) {
    if (image.empty() || !startVipsFor(image)) return false;
    // Opening an image reads its header only.
    VipsImageRef header(
        vips_image_new_from_buffer(image.data(), image.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!header) {
        vips_error_clear();
        return false;
    }
    std::int64_t width = vips_image_get_width(header.get());
    std::int64_t height = vips_image_get_height(header.get());
    if (width <= 0 || height <= 0) return false;
    const char* loader = nullptr;
    if (vips_image_get_string(header.get(), VIPS_META_LOADER, &loader) == 0 && loader &&
        std::strncmp(loader, "jpegload", 8) == 0) {
        // Rounding up keeps a side of 1 to 7 pixels from becoming 0. A 20000 x 16000 JPEG counts
        // as 2500 x 2000, or 5,000,000 pixels, and passes.
        width = (width + 7) / 8;
        height = (height + 7) / 8;
    }
    return width * height <= thumbnailMaxDecodedPixels;
}

VipsImageRef loadThumbnail(const Bytes& image, int maxPixels, const char* options) {
    // The limit check also starts libvips, so it must precede the thumbnail call.
    if (maxPixels <= 0 || !thumbnailFitsLimits(image)) return nullptr;
    VipsImage* loaded = nullptr;
    // vips_thumbnail shrinks while it loads where the format allows it and applies the orientation.
    if (vips_thumbnail_buffer(const_cast<std::uint8_t*>(image.data()), image.size(), &loaded, maxPixels, "height",
                              maxPixels, "size", VIPS_SIZE_DOWN, "option_string", options, nullptr) != 0) {
        vips_error_clear();
        return nullptr;
    }
    return VipsImageRef(loaded);
}

void stopAfterThumbnailTimeLimit(VipsImage* written) {
    // libvips reports progress on the image being written while it works; killing it ends the write.
    vips_image_set_progress(written, TRUE);
    g_signal_connect_data(written, "eval", G_CALLBACK(stopWhenLate), new Deadline{Clock::now() + thumbnailTimeLimit},
                          freeDeadline, GConnectFlags{});
}

} // namespace ostrel
