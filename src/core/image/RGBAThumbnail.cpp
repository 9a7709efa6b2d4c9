/*
 * Turns encoded bytes or an existing vips image into tightly packed 8-bit RGBA pixels. Both entry
 * points share one chain: convert to sRGB, cast to bytes, bring to four bands, write to memory. A
 * failure at any stage gives an absent result.
 */
#include "image/RGBAThumbnail.h"

#include "image/VipsThumbnail.h"

namespace ostrel {

namespace {

using ImageRef = VipsImageRef;

// Runs a vips operation that makes one image from `in`; absent on failure.
template <typename Operation>
ImageRef derive(const ImageRef& in, Operation operation) {
    // The vips error buffer is cleared on failure so that its text does not pile up and surface in
    // a later error.
    VipsImage* out = nullptr;
    if (operation(in.get(), &out) != 0) {
        vips_error_clear();
        return nullptr;
    }
    return ImageRef(out);
}

} // namespace

std::optional<RGBAImage> makeRGBAThumbnail(const Bytes& image, int maxPixels) {
    // A damaged file fails rather than showing a half-grey picture.
    const ImageRef thumbnail = loadThumbnail(image, maxPixels, "fail_on=truncated");
    if (!thumbnail) return std::nullopt;
    return rgbaPixels(thumbnail.get(), true);
}

std::optional<RGBAImage> rgbaPixels(VipsImage* image, bool timeLimited) {
    if (!image) return std::nullopt;
    // Takes a reference of its own, so releasing the source leaves the caller's intact.
    const ImageRef source(static_cast<VipsImage*>(g_object_ref(image)));
    ImageRef srgb = derive(source, [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
    if (!srgb) return std::nullopt;
    ImageRef bytes = derive(srgb, [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); });
    if (!bytes) return std::nullopt;
    ImageRef rgba;
    const int bands = vips_image_get_bands(bytes.get());
    if (bands == 3) {
        // Three bands have no alpha, so a fully opaque one is added.
        rgba = derive(bytes, [](VipsImage* in, VipsImage** out) { return vips_bandjoin_const1(in, out, 255.0, nullptr); });
    } else if (bands >= 4) {
        rgba = derive(bytes, [](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, "n", 4, nullptr); });
    }
    // Also reached with fewer than three bands, where no conversion was chosen.
    if (!rgba) return std::nullopt;

    // Must precede the write: vips works lazily, and the pixels are computed there.
    if (timeLimited) stopAfterThumbnailTimeLimit(rgba.get());
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(rgba.get(), &size);
    if (!memory) {
        vips_error_clear();
        return std::nullopt;
    }
    RGBAImage result;
    result.width = vips_image_get_width(rgba.get());
    result.height = vips_image_get_height(rgba.get());
    const auto* begin = static_cast<const std::uint8_t*>(memory);
    result.pixels.assign(begin, begin + size);
    g_free(memory);
    // Guards readers that index by width and height: 100 by 50 pixels must give exactly 20000
    // bytes.
    if (result.pixels.size() != static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height) * 4) {
        return std::nullopt;
    }
    return result;
}

} // namespace ostrel
