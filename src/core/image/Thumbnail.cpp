#include "image/Thumbnail.h"

#include "image/VipsRuntime.h"

#include <vips/vips.h>

namespace ostrel {

std::optional<Bytes> makeThumbnailPNG(const Bytes& image, int maxPixels) {
    if (image.empty() || maxPixels <= 0 || !startVips()) return std::nullopt;
    // vips_thumbnail shrinks while it loads where the format allows it and applies the orientation.
    VipsImage* thumbnail = nullptr;
    if (vips_thumbnail_buffer(const_cast<std::uint8_t*>(image.data()), image.size(), &thumbnail, maxPixels,
                              "height", maxPixels, "size", VIPS_SIZE_DOWN, nullptr) != 0) {
        vips_error_clear();
        return std::nullopt;
    }
    void* buffer = nullptr;
    std::size_t length = 0;
    const int failed = vips_pngsave_buffer(thumbnail, &buffer, &length, "strip", TRUE, nullptr);
    g_object_unref(thumbnail);
    if (failed != 0 || !buffer) {
        vips_error_clear();
        g_free(buffer);
        return std::nullopt;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    Bytes png(bytes, bytes + length);
    g_free(buffer);
    return png;
}

} // namespace ostrel
