/*
 * Makes a PNG from a lazily evaluated thumbnail, whose pixels are computed only while the save
 * runs.
 */
#include "image/Thumbnail.h"

#include "image/VipsThumbnail.h"

namespace ostrel {

std::optional<Bytes> makeThumbnailPNG(const Bytes& image, int maxPixels) {
    const VipsImageRef thumbnail = loadThumbnail(image, maxPixels);
    if (!thumbnail) return std::nullopt;
    // This has to come before the save, because the save does the decoding and shrinking that the
    // deadline limits.
    stopAfterThumbnailTimeLimit(thumbnail.get());
    void* buffer = nullptr;
    std::size_t length = 0;
    const int failed = vips_pngsave_buffer(thumbnail.get(), &buffer, &length, "strip", TRUE, nullptr);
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
