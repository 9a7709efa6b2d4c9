#include "combine/ImagesToGIFConverter.h"

#include "combine/GIFWriter.h"
#include "image/DecodeGeometry.h"
#include "image/ImagePipeline.h"
#include "image/VipsHandle.h"
#include "output/OutputWriter.h"
#include "vocabulary/ConversionError.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

ConversionError gifFailed() { return ConversionError::encodingFailed("GIF"); }

// A picture the sizing could read.
struct Readable {
    const InputFile* file;
    PictureSize size;
};

// Whole pixels for a drawn length: rounded, at least 1, at most the canvas side.
int wholePixels(double length, int limit) {
    return std::clamp(static_cast<int>(std::lround(length)), 1, std::max(1, limit));
}

// The width to decode a picture of `size` at for a frame: about the width it is drawn at, when that
// is smaller than the picture, so that large photos are shrunk while they are read.
std::optional<std::int64_t> decodeWidth(PictureSize size, const GIFCanvas& canvas) {
    const FramePlacement placement = FramePlacement::of(size, canvas);
    const double drawn = std::ceil(placement.width);
    if (drawn >= size.width) return std::nullopt;
    return static_cast<std::int64_t>(std::max(1.0, drawn));
}

// `picture` with its colours in sRGB: converted from the colour profile it carries, so that a photo in
// Display P3 or Adobe RGB keeps its colours; pictures without one (or with one that cannot be used)
// are taken as sRGB already.
vips::ImageHandle inSRGB(VipsImage* picture) {
    if (vips_image_get_typeof(picture, VIPS_META_ICC_NAME)) {
        vips::ImageHandle converted = vips::derive(picture, [](VipsImage* in, VipsImage** out) {
            return vips_icc_transform(in, out, "srgb", "embedded", TRUE, "intent", VIPS_INTENT_RELATIVE, nullptr);
        });
        if (converted) return converted;
    }
    g_object_ref(picture);
    return vips::ImageHandle(picture);
}

} // namespace

const InputKindSet& ImagesToGIFConverter::accepts() const {
    static const InputKindSet kinds{InputKind::image};
    return kinds;
}

std::vector<ConversionOffer> ImagesToGIFConverter::offers(const std::vector<InputFile>& files, std::stop_token) const {
    if (files.size() < 2) return {};
    return {ConversionOffer(Conversion::animatedGIF(), OfferGroup::combine, "Animated GIF",
                            "Each picture shows for half a second, then it starts over.")};
}

bool ImagesToGIFConverter::handles(const Conversion& conversion) const {
    return conversion.caseOf() == Conversion::Case::animatedGIF;
}

RGBAImage ImagesToGIFConverter::frame(const Image& picture, const GIFCanvas& canvas) {
    if (!picture || canvas.width < 1 || canvas.height < 1) throw gifFailed();
    Image opaque = picture;
    if (opaque.hasAlpha()) {
        std::optional<Image> flat = ImagePipeline::flattenedOnWhite(picture);
        if (!flat) throw gifFailed();
        opaque = *flat;
    }
    // A GIF has no colour profile: its colours are taken as sRGB.
    vips::ImageHandle managed = inSRGB(opaque.vips());
    const FramePlacement placement =
        FramePlacement::of(PictureSize{double(opaque.width()), double(opaque.height())}, canvas);
    const int drawnWidth = wholePixels(placement.width, canvas.width);
    const int drawnHeight = wholePixels(placement.height, canvas.height);

    vips::ImageHandle scaled = vips::derive(managed.get(), [&](VipsImage* in, VipsImage** out) {
        return vips_thumbnail_image(in, out, drawnWidth, "height", drawnHeight, "size", VIPS_SIZE_FORCE, "no_rotate",
                                    TRUE, nullptr);
    });
    if (!scaled) throw gifFailed();
    vips::ImageHandle srgb = vips::derive(scaled.get(), [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
    if (!srgb) throw gifFailed();
    vips::ImageHandle samples = vips::derive(srgb.get(), [](VipsImage* in, VipsImage** out) {
        return vips_cast_uchar(in, out, nullptr);
    });
    if (!samples || vips_image_get_bands(samples.get()) < 3) throw gifFailed();
    vips::ImageHandle rgb = vips::derive(samples.get(), [](VipsImage* in, VipsImage** out) {
        return vips_extract_band(in, out, 0, "n", 3, nullptr);
    });
    if (!rgb) throw gifFailed();
    const int left = (canvas.width - vips_image_get_width(rgb.get())) / 2;
    const int top = (canvas.height - vips_image_get_height(rgb.get())) / 2;
    vips::ImageHandle placed = vips::derive(rgb.get(), [&](VipsImage* in, VipsImage** out) {
        return vips_embed(in, out, left, top, canvas.width, canvas.height, "extend", VIPS_EXTEND_WHITE, nullptr);
    });
    if (!placed) throw gifFailed();
    vips::ImageHandle rgba = vips::derive(placed.get(), [](VipsImage* in, VipsImage** out) {
        return vips_bandjoin_const1(in, out, 255.0, nullptr);
    });
    if (!rgba) throw gifFailed();

    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(rgba.get(), &size);
    if (!memory) {
        vips_error_clear();
        throw gifFailed();
    }
    const auto* begin = static_cast<const std::uint8_t*>(memory);
    RGBAImage result{canvas.width, canvas.height, Bytes(begin, begin + size)};
    g_free(memory);
    if (result.pixels.size() != static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height) * 4) {
        throw gifFailed();
    }
    return result;
}

ConversionOutcome ImagesToGIFConverter::run(const Conversion&, const std::vector<InputFile>& files,
                                            const ConversionSettings& settings, const ProgressCallback& progress,
                                            std::stop_token stop) const {
    ConversionOutcome outcome;
    if (files.empty()) return outcome;
    const InputFile& first = files.front();
    const int total = static_cast<int>(files.size());

    std::filesystem::path folder;
    try {
        folder = OutputWriter::directory(first.url, settings.destination);
    } catch (...) {
        outcome.fail(first, std::current_exception());
        return outcome;
    }

    // Sizing, from the headers alone. A picture that declares more pixels than one picture may hold
    // fails here, on its own, rather than spoiling the whole GIF when it is decoded.
    std::vector<Readable> readable;
    for (const InputFile& file : files) {
        const std::optional<PictureSize> size = ImagePipeline::orientedPixelSize(file.url);
        if (!size || !DecodeGeometry::withinPixelLimit(static_cast<std::int64_t>(size->width),
                                                       static_cast<std::int64_t>(size->height))) {
            outcome.fail(file, ConversionError::unreadableImage());
            continue;
        }
        readable.push_back({&file, *size});
    }
    if (readable.empty()) return outcome;

    std::vector<PictureSize> sizes;
    for (const Readable& r : readable) sizes.push_back(r.size);
    const GIFCanvas canvas = canvasSize(sizes);
    if (progress) progress(0, total);

    try {
        // A stop also cuts short the frame being reduced, which spoils the GIF; it is seen as a
        // cancellation before each frame and before the GIF is finished.
        GIFWriter writer(static_cast<int>(readable.size()), frameDelay, stop);
        const auto cancelled = [&] {
            outcome.cancelled = stop.stop_requested();
            return outcome.cancelled;
        };
        for (std::size_t k = 0; k < readable.size(); ++k) {
            if (cancelled()) return outcome;
            const ImagePipeline::Loaded loaded =
                ImagePipeline::load(readable[k].file->url, decodeWidth(readable[k].size, canvas));
            writer.add(frame(loaded.image, canvas));
            if (progress) progress(static_cast<double>(k + 1), total);
        }
        if (cancelled()) return outcome;
        const Bytes gif = writer.finish();
        outcome.saved.push_back(OutputWriter(*calls_).write(gif, first.baseName(), "gif", folder));
    } catch (...) {
        outcome.fail(first, std::current_exception());
    }
    return outcome;
}

} // namespace ostrel
