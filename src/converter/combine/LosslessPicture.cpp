#include "combine/LosslessPicture.h"

#include "combine/ColourProfile.h"
#include "image/VipsHandle.h"

namespace ostrel {

namespace {

bool isGrey(VipsInterpretation interpretation) {
    return interpretation == VIPS_INTERPRETATION_B_W || interpretation == VIPS_INTERPRETATION_GREY16;
}

} // namespace

std::optional<PDFPageImage> losslessPicture(const Image& picture) {
    if (!picture) return std::nullopt;
    VipsImage* source = picture.vips();
    const bool grey = isGrey(vips_image_guess_interpretation(source));
    vips::ImageHandle converted = vips::derive(source, [grey](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB, nullptr);
    });
    if (!converted) return std::nullopt;
    vips::ImageHandle samples = vips::derive(converted.get(), [](VipsImage* in, VipsImage** out) {
        return vips_cast_uchar(in, out, nullptr);
    });
    if (!samples) return std::nullopt;

    const int colours = grey ? 1 : 3;
    const int bands = vips_image_get_bands(samples.get());
    const bool alpha = vips_image_hasalpha(samples.get());
    if (bands < colours + (alpha ? 1 : 0)) return std::nullopt;

    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(samples.get(), &size);
    if (!memory) {
        vips_error_clear();
        return std::nullopt;
    }
    std::unique_ptr<void, decltype(&g_free)> held(memory, g_free);
    PDFPageImage image;
    image.encoding = PDFPageImage::Encoding::pixels;
    image.width = vips_image_get_width(samples.get());
    image.height = vips_image_get_height(samples.get());
    image.components = colours;
    image.colourProfile = colourProfileOf(samples.get());
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (size != pixels * static_cast<std::size_t>(bands)) return std::nullopt;

    const auto* in = static_cast<const std::uint8_t*>(memory);
    image.data.resize(pixels * static_cast<std::size_t>(colours));
    if (alpha) image.alpha.resize(pixels);
    std::uint8_t* colour = image.data.data();
    for (std::size_t p = 0; p < pixels; ++p, in += bands) {
        for (int c = 0; c < colours; ++c) *colour++ = in[c];
        if (alpha) image.alpha[p] = in[bands - 1];
    }
    return image;
}

} // namespace ostrel
