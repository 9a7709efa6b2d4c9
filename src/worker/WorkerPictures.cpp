/*
 * Makes the RGBA picture of an image or SVG file, fitted into a square of maxPixels. Both kinds
 * end in rgba, which only shrinks, so drawing has to reach the size beforehand; a ConversionError
 * on the way becomes an absent picture.
 */
#include "WorkerPictures.h"

#include "image/ImagePipeline.h"
#include "image/VipsHandle.h"
#include "image/VipsThumbnail.h"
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
    return fitted ? rgbaPixels(fitted.get(), false) : std::nullopt;
}

Image drawing(const InputFile& file, int maxPixels) {
    // Drawn at its own size first, to learn how large that is.
    Image drawn = ImagePipeline::loadSVG(file.url, 1);
    const int side = std::max(drawn.width(), drawn.height());
    if (side > 0 && side < maxPixels) {
        // Rounded up, so that rgba has something to shrink: side 100 for 256 pixels gives 355 /
        // 100 = 3, drawn at 300. Side 2 would need 128, is held at 64 and stays at 128 pixels.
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
