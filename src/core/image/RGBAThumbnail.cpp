#include "image/RGBAThumbnail.h"

#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <memory>

namespace ostrel {

namespace {

struct ImageUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImageRef = std::unique_ptr<VipsImage, ImageUnref>;

// Runs a vips operation that makes one image from `in`; absent on failure.
template <typename Operation>
ImageRef derive(const ImageRef& in, Operation operation) {
    VipsImage* out = nullptr;
    if (operation(in.get(), &out) != 0) {
        vips_error_clear();
        return nullptr;
    }
    return ImageRef(out);
}

} // namespace

std::optional<RGBAImage> makeRGBAThumbnail(const Bytes& image, int maxPixels) {
    if (image.empty() || maxPixels <= 0 || !startVips()) return std::nullopt;
    VipsImage* loaded = nullptr;
    // A damaged file fails here rather than showing a half-grey picture.
    if (vips_thumbnail_buffer(const_cast<std::uint8_t*>(image.data()), image.size(), &loaded, maxPixels,
                              "height", maxPixels, "size", VIPS_SIZE_DOWN, "option_string", "fail_on=truncated",
                              nullptr) != 0) {
        vips_error_clear();
        return std::nullopt;
    }
    ImageRef thumbnail(loaded);

    ImageRef srgb = derive(thumbnail, [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
    if (!srgb) return std::nullopt;
    ImageRef bytes = derive(srgb, [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); });
    if (!bytes) return std::nullopt;
    ImageRef rgba;
    const int bands = vips_image_get_bands(bytes.get());
    if (bands == 3) {
        rgba = derive(bytes, [](VipsImage* in, VipsImage** out) { return vips_bandjoin_const1(in, out, 255.0, nullptr); });
    } else if (bands >= 4) {
        rgba = derive(bytes, [](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, "n", 4, nullptr); });
    }
    if (!rgba) return std::nullopt;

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
    if (result.pixels.size() != static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height) * 4) {
        return std::nullopt;
    }
    return result;
}

} // namespace ostrel
