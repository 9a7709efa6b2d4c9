#pragma once

#include "base/Bytes.h"
#include "image/Image.h"
#include "image/ImageProperties.h"
#include "vocabulary/ImageFormat.h"
#include "vocabulary/PictureSize.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace ostrel {

// The decoding and encoding steps the image converters share: raster files decoded upright with an
// optional width bound, SVG drawn to pixels, the properties to encode with, flattening onto white,
// the displayed size of a file without decoding it, and the small preview thumbnail. Every
// operation is synchronous, holds no shared state and may run on any thread.
class ImagePipeline {
public:
    ImagePipeline() = delete;

    // Takes the encoded bytes piece by piece, in order.
    using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

    // One decoded raster file.
    struct Loaded {
        Image image;                // upright, pixels in memory, at most as large as the bound allowed
        ImageProperties properties; // the file's properties, unchanged (they still describe the file)
        std::string typeIdentifier; // the type of the file as its decoder found it: "public.jpeg", …
        // (The properties hold a resolution only when the file records one; see recordedResolution.)

        // True only when the properties hold `has-alpha` with the value true.
        bool hasAlpha() const;
    };

    // The file's picture, upright, at most `maxPixels` on its longer side (never enlarged); absent
    // when it cannot be read or its header claims more pixels than a conversion of it may decode.
    static std::optional<Image> thumbnail(const std::filesystem::path& file, int maxPixels);

    // Decodes the first picture of a raster file, its orientation applied. With `maxWidth` below its
    // displayed width the picture is decoded at about that width (shrunk while loading where the
    // format allows, at 8 bits a sample); otherwise whole, at the file's own depth. Throws
    // ConversionError::unreadableImage, with libvips' reason as its detail, when the file cannot be
    // read or would need more pixels than one picture may hold; a damaged or truncated file fails
    // before the size it declares is allocated.
    static Loaded load(const std::filesystem::path& file, std::optional<std::int64_t> maxWidth = std::nullopt);

    // The same picture as `load`, checked the same way before anything is decoded, but decoded only
    // while it is read, so that encoding it streams the pixels through instead of holding them all.
    // The image may be read once; a file found damaged while it is read makes that read fail (see
    // `checkDecodes`).
    static Loaded open(const std::filesystem::path& file, std::optional<std::int64_t> maxWidth = std::nullopt);

    // Decodes the whole file without keeping it; throws ConversionError::unreadableImage with
    // libvips' reason when it cannot. Tells a damaged file from a failing encoder after a streamed
    // encoding failed.
    static void checkDecodes(const std::filesystem::path& file);

    // Draws an SVG file at `scale` times its size (1 pixel a point), keeping what it leaves
    // transparent. Throws ConversionError::unreadableSVG when the file cannot be read or drawn, has
    // no area, or declares a size that is not finite or would need more pixels than one picture may
    // hold, counting with the drawing's own surface the seven more of its size that the drawing library
    // takes while it works out filter effects, when the drawing has any. The picture's pixels are the
    // drawing surface's own.
    static Image loadSVG(const std::filesystem::path& file, int scale);

    // The properties to encode a picture of `width` × `height` pixels with: `from` without the
    // entries of the decoded pixels (size, depth, bands, alpha, colour model), orientation 1 (the
    // pixels are upright) also in Exif and XMP, the resolution across and down swapped when that
    // orientation turned the picture a quarter, Exif's pixel dimensions set to the new size, without
    // the Exif thumbnail (it shows the picture as it was stored), and for lossy formats the
    // compression quality. Everything else is passed on unchanged.
    static ImageProperties outputProperties(const ImageProperties& from, int width, int height, ImageFormat format,
                                            double quality);

    // An opaque copy of `image` over white, 8 bits a sample: in the image's own colour space when that
    // is RGB, otherwise in sRGB. Its pixels are worked out from `image`'s as they are read. Absent
    // when it cannot be made.
    static std::optional<Image> flattenedOnWhite(const Image& image);

    // The displayed width and height of the file's first picture (its orientation applied), read from
    // the header alone; absent when it cannot be read or a side is not above 0.
    static std::optional<PictureSize> orientedPixelSize(const std::filesystem::path& file);

    // How much work encoding spends on a smaller file. `smallest`: JPEG Huffman tables made for the
    // picture (a second pass over it) and PNG filters chosen row by row. `quick`: the standard tables
    // and the "up" filter for every row, which take some 40 % (PNG) to 60 % (JPEG) less time for files
    // some 5 % larger.
    enum class Effort { smallest, quick };

    // Encodes `image` in `format` with `properties` (as `outputProperties` makes them): the
    // orientation, the resolution (72 pixels per inch when they hold none), the metadata blocks
    // libvips' writers carry (Exif, XMP, IPTC, PNG comments) and the compression quality, with the
    // work `effort` says. PNG keeps 16 bits a sample. Throws ConversionError::encodingFailed with the
    // format's title when it cannot.
    static Bytes encode(const Image& image, const ImageProperties& properties, ImageFormat format,
                        Effort effort = Effort::smallest);

    // The same, handing the bytes to `sink` as they are made. What `sink` throws ends the encoding and
    // is thrown on as it is.
    static void encode(const Image& image, const ImageProperties& properties, ImageFormat format,
                       const ByteSink& sink, Effort effort = Effort::smallest);

    // True when this system can write HEIC (libheif with an HEVC encoder); worked out once.
    static bool canEncodeHEIC();
};

} // namespace ostrel
