#include "WorkerPictures.h"

#include "image/ImagePipeline.h"
#include "image/VipsHandle.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>

namespace ostrel::WorkerPictures {

namespace {

// The largest factor by which a small drawing is drawn up.
constexpr int maxDrawingScale = 64;

// `image` shrunk to fit `maxPixels`, as straight sRGB with alpha, 8 bits a sample.
std::optional<RGBAImage> rgba(const Image& image, int maxPixels) {
    if (!image) return std::nullopt;
    vips::ImageHandle fitted = vips::derive(image.vips(), [maxPixels](VipsImage* in, VipsImage** out) {
        return vips_thumbnail_image(in, out, maxPixels, "height", maxPixels, "size", VIPS_SIZE_DOWN, nullptr);
    });
    if (!fitted) return std::nullopt;
    vips::ImageHandle srgb = vips::derive(fitted.get(), [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
    if (!srgb) return std::nullopt;
    vips::ImageHandle bytes =
        vips::derive(srgb.get(), [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); });
    if (!bytes) return std::nullopt;
    const int bands = vips_image_get_bands(bytes.get());
    vips::ImageHandle four = bands == 3 ? vips::derive(bytes.get(), [](VipsImage* in, VipsImage** out) {
        return vips_bandjoin_const1(in, out, 255.0, nullptr);
    })
                             : vips::derive(bytes.get(), [](VipsImage* in, VipsImage** out) {
                                   return vips_extract_band(in, out, 0, "n", 4, nullptr);
                               });
    if (!four) return std::nullopt;
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(four.get(), &size);
    if (!memory) {
        vips_error_clear();
        return std::nullopt;
    }
    RGBAImage result;
    result.width = vips_image_get_width(four.get());
    result.height = vips_image_get_height(four.get());
    const auto* begin = static_cast<const std::uint8_t*>(memory);
    result.pixels.assign(begin, begin + size);
    g_free(memory);
    if (result.pixels.size() != static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height) * 4) {
        return std::nullopt;
    }
    return result;
}

Image drawing(const InputFile& file, int maxPixels) {
    Image drawn = ImagePipeline::loadSVG(file.url, 1);
    const int side = std::max(drawn.width(), drawn.height());
    if (side > 0 && side < maxPixels) {
        const int scale = std::min((maxPixels + side - 1) / side, maxDrawingScale);
        if (scale > 1) drawn = ImagePipeline::loadSVG(file.url, scale);
    }
    return drawn;
}

} // namespace

std::optional<RGBAImage> picture(const InputFile& file, int maxPixels) {
    if (maxPixels <= 0) return std::nullopt;
    try {
        switch (file.kind) {
        case InputKind::image: {
            const auto photo = ImagePipeline::thumbnail(file.url, maxPixels);
            return photo ? rgba(*photo, maxPixels) : std::nullopt;
        }
        case InputKind::svg: return rgba(drawing(file, maxPixels), maxPixels);
        default: return std::nullopt;
        }
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

} // namespace ostrel::WorkerPictures
