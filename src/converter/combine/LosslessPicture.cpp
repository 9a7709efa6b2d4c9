/*
 * Turns a picture into deflated 8-bit colour and alpha planes for a PDF page. losslessPicture sets
 * up two libvips steps, a colour space conversion and a cast to 8 bits, and vips_sink_disc then
 * pulls the pixels through takeStrip. That callback splits each row into colour and alpha and
 * feeds two Deflaters, which share one Planes object with the caller. Both streams are finished
 * only after the sink has returned, when every row has been added.
 */
#include "combine/LosslessPicture.h"

#include "combine/ColourProfile.h"
#include "combine/Deflater.h"
#include "image/VipsHandle.h"

#include <vector>

namespace ostrel {

namespace {

bool isGrey(VipsInterpretation interpretation) {
    return interpretation == VIPS_INTERPRETATION_B_W || interpretation == VIPS_INTERPRETATION_GREY16;
}

// The colour and alpha planes of a picture, compressed strip by strip as libvips works them out.
struct Planes {
    int colours = 3;
    int bands = 3;
    bool alpha = false;
    Deflater colour;
    Deflater transparency;
    std::vector<std::uint8_t> colourRow;
    std::vector<std::uint8_t> alphaRow;
};

// Takes the rows of one strip, which libvips hands over in order from the top.
int takeStrip(VipsRegion* region, VipsRect* area, void* closure) {
    auto& planes = *static_cast<Planes*>(closure);
    const auto width = static_cast<std::size_t>(area->width);
    planes.colourRow.resize(width * static_cast<std::size_t>(planes.colours));
    planes.alphaRow.resize(planes.alpha ? width : 0);
    try {
        for (int y = area->top; y < area->top + area->height; ++y) {
            // The address is asked for anew on each row, since rows in a region may lie further
            // apart than their pixels take up.
            const auto* in = reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(region, area->left, y));
            std::uint8_t* colour = planes.colourRow.data();
            for (std::size_t x = 0; x < width; ++x, in += planes.bands) {
                for (int c = 0; c < planes.colours; ++c) *colour++ = in[c];
                // Alpha is the last band, whatever lies between it and the colours: in RGBA,
                // colours are in[0] to in[2] and alpha is in[3]; in grey with alpha it is in[1].
                if (planes.alpha) planes.alphaRow[x] = in[planes.bands - 1];
            }
            planes.colour.add(planes.colourRow);
            if (planes.alpha) planes.transparency.add(planes.alphaRow);
        }
    } catch (const std::exception&) {
        // An exception must not unwind through libvips' C code, so it becomes a non-zero result,
        // which makes vips_sink_disc fail.
        return -1;
    }
    return 0;
}

} // namespace

std::optional<PDFPageImage> losslessPicture(const Image& picture, std::string* detail) {
    const auto failed = [detail]() -> std::optional<PDFPageImage> {
        const std::string reason = vips::takeError();
        if (detail) *detail = reason;
        return std::nullopt;
    };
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

    Planes planes;
    planes.colours = grey ? 1 : 3;
    planes.bands = vips_image_get_bands(samples.get());
    planes.alpha = vips_image_hasalpha(samples.get());
    // Guards the reads in takeStrip: RGB with alpha needs at least 4 bands and grey without alpha
    // 1. Surplus bands are allowed and skipped there.
    if (planes.bands < planes.colours + (planes.alpha ? 1 : 0)) return std::nullopt;
    if (vips_sink_disc(samples.get(), takeStrip, &planes) != 0) return failed();

    PDFPageImage image;
    image.encoding = PDFPageImage::Encoding::flate;
    image.width = vips_image_get_width(samples.get());
    image.height = vips_image_get_height(samples.get());
    image.components = planes.colours;
    image.colourProfile = colourProfileOf(samples.get());
    image.data = planes.colour.finish();
    if (planes.alpha) image.alpha = planes.transparency.finish();
    return image;
}

} // namespace ostrel
