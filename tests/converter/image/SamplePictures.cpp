/*
 * Draws test pictures with libvips, encodes them in memory, and decodes encoded pictures into
 * plain facts for comparison. A picture starts as coordinates, becomes black and white halves or
 * noise, then gets alpha and metadata, and is mostly computed when the encoder asks for its
 * pixels. Handles own the images between the steps, while each encoded buffer is copied into Bytes
 * and then freed. The public functions that make or read pictures start libvips first, and
 * failures clear its shared error text so that none leaks into a later message.
 */
#include "SamplePictures.h"

#include "TempFolder.h"
#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <memory>
#include <stdexcept>

namespace ostrel::test {

namespace {

// libvips images are reference-counted GObjects, so a handle gives up its one reference and
// doesn't destroy the image outright. Operations hold references to their inputs, which lets the
// handles of intermediate steps go before any pixel is computed.
struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Handle = std::unique_ptr<VipsImage, Unref>;

// Runs a libvips operation that makes one image; throws when it fails.
template <typename Operation>
Handle made(const char* what, Operation operation) {
    VipsImage* image = nullptr;
    if (operation(&image) != 0 || !image) {
        if (image) g_object_unref(image);
        // The message has to be put together before the buffer is cleared, since vips_error_buffer
        // returns libvips' own text and not a copy.
        const std::string message = std::string(what) + ": " + vips_error_buffer();
        vips_error_clear();
        throw std::runtime_error(message);
    }
    return Handle(image);
}

// 255 where `coordinate` (band 0 of xyz for x, 1 for y) is below `limit`, else 0.
Handle halves(VipsImage* xyz, int band, double limit) {
    // For a width of 80 the limit is 40, so columns 0 to 39 give 255 and 40 to 79 give 0. With an
    // odd width of 5 the limit is 2.5, and the middle column belongs to the white side.
    Handle extracted = made("extract_band", [&](VipsImage** o) { return vips_extract_band(xyz, o, band, nullptr); });
    Handle less = made("less", [&](VipsImage** o) { return vips_less_const1(extracted.get(), o, limit, nullptr); });
    return made("cast", [&](VipsImage** o) { return vips_cast_uchar(less.get(), o, nullptr); });
}

// Returns an Exif value without the description that libvips puts after it: "6 (Right-top, Short,
// …)" becomes "6". A value that itself contains a space and an opening parenthesis is cut there as
// well. A missing field gives nothing, which keeps it distinct from an empty text.
std::optional<std::string> leadingText(VipsImage* image, const char* field) {
    const char* text = nullptr;
    if (!vips_image_get_typeof(image, field) || vips_image_get_string(image, field, &text) != 0 || !text) {
        vips_error_clear();
        return std::nullopt;
    }
    std::string value(text);
    if (auto paren = value.find(" ("); paren != std::string::npos) value.resize(paren);
    return value;
}

// Computes the checksum that PNG chunks carry, one bit at a time. The subtraction turns the lowest
// bit into a mask of all ones or all zeros, so the polynomial is applied only when that bit is
// set. PNG requires both the start value of all ones and the final inversion.
std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // The highest byte goes first: 60000 is 0x0000ea60 and is written as 00 00 ea 60. The four
    // bytes must already exist, as nothing is appended.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

} // namespace

Bytes makePicture(const PictureSpec& spec) {
    if (!startVips()) throw std::runtime_error("libvips did not start");
    Handle xyz = made("xyz", [&](VipsImage** o) { return vips_xyz(o, spec.width, spec.height, nullptr); });
    // The white half is on the left, so a test can tell from two pixels which way a picture was
    // turned.
    Handle white = halves(xyz.get(), 0, spec.width / 2.0);
    Handle picture;
    // Noise is considered before grey, so a recipe that asks for both gets three noisy colour
    // bands.
    if (spec.noise) {
        // The handles own the channels and the second array only borrows their pointers, so
        // channels has to live until bandjoin has run.
        std::array<Handle, 3> channels;
        std::array<VipsImage*, 3> bands{};
        for (std::size_t i = 0; i < channels.size(); ++i) {
            // Each channel gets noise of its own, which makes the result coloured. With a
            // deviation of 80 around 128, many values fall outside 0 to 255, and the cast clips
            // them.
            Handle noise = made("gaussnoise", [&](VipsImage** o) {
                return vips_gaussnoise(o, spec.width, spec.height, "mean", 128.0, "sigma", 80.0, nullptr);
            });
            channels[i] = made("cast", [&](VipsImage** o) { return vips_cast_uchar(noise.get(), o, nullptr); });
            bands[i] = channels[i].get();
        }
        Handle rgb = made("bandjoin", [&](VipsImage** o) { return vips_bandjoin(bands.data(), o, 3, nullptr); });
        // The tag tells encoders that the three bands are colour; joining bands doesn't settle
        // that.
        picture = made("copy", [&](VipsImage** o) { return vips_copy(rgb.get(), o, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr); });
    } else if (spec.grey) {
        picture = made("copy", [&](VipsImage** o) { return vips_copy(white.get(), o, "interpretation", VIPS_INTERPRETATION_B_W, nullptr); });
    } else {
        std::array<VipsImage*, 3> bands{white.get(), white.get(), white.get()};
        Handle rgb = made("bandjoin", [&](VipsImage** o) { return vips_bandjoin(bands.data(), o, 3, nullptr); });
        picture = made("copy", [&](VipsImage** o) { return vips_copy(rgb.get(), o, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr); });
    }
    if (spec.alpha) {
        Handle opaqueTop = halves(xyz.get(), 1, spec.height / 2.0);
        // The top half is opaque and the bottom clear, across both the white and the black side.
        // The new image is made before the old handle is replaced, so the input is still alive
        // during the call.
        picture = made("bandjoin2", [&](VipsImage** o) { return vips_bandjoin2(picture.get(), opaqueTop.get(), o, nullptr); });
    }
    // A private copy, so metadata set below belongs to this picture alone.
    picture = made("copy", [&](VipsImage** o) {
        // libvips counts in pixels per millimetre, so 300 per inch is passed as 11.81.
        return spec.dpi ? vips_copy(picture.get(), o, "xres", *spec.dpi / 25.4, "yres", *spec.dpi / 25.4, nullptr)
                        : vips_copy(picture.get(), o, nullptr);
    });
    // This only records the orientation and leaves the pixels as they are stored. A value of 1
    // means upright and is left out.
    if (spec.orientation != 1) vips_image_set_int(picture.get(), VIPS_META_ORIENTATION, spec.orientation);
    if (spec.artist) vips_image_set_string(picture.get(), "exif-ifd0-Artist", spec.artist->c_str());
    if (spec.profile) {
        size_t length = 0;
        const void* data = nullptr;
        VipsBlob* blob = nullptr;
        if (vips_profile_load(spec.profile->c_str(), &blob, nullptr) != 0) {
            vips_error_clear();
            throw std::runtime_error("no profile " + *spec.profile);
        }
        data = vips_blob_get(blob, &length);
        // The field gets a copy of the profile, so the blob can be released right after.
        vips_image_set_blob_copy(picture.get(), VIPS_META_ICC_NAME, data, length);
        vips_area_unref(VIPS_AREA(blob));
    }
    if (spec.xmp) vips_image_set_blob_copy(picture.get(), VIPS_META_XMP_NAME, spec.xmp->data(), spec.xmp->size());
    if (spec.exifThumbnail) {
        Handle small = made("thumbnail", [&](VipsImage** o) {
            // VIPS_SIZE_FORCE gives exactly 16 × 12 whatever the picture's shape. Without
            // no_rotate, the orientation set above would turn the small picture as well.
            return vips_thumbnail_image(picture.get(), o, 16, "height", 12, "size", VIPS_SIZE_FORCE, "no_rotate", TRUE, nullptr);
        });
        void* thumbnail = nullptr;
        std::size_t thumbnailLength = 0;
        // Metadata is stripped so that the embedded thumbnail doesn't bring along an Exif block or
        // a profile of its own.
        if (vips_jpegsave_buffer(small.get(), &thumbnail, &thumbnailLength, "strip", TRUE, nullptr) != 0) {
            vips_error_clear();
            throw std::runtime_error("no thumbnail");
        }
        vips_image_set_blob_copy(picture.get(), "jpeg-thumbnail-data", thumbnail, thumbnailLength);
        g_free(thumbnail);
    }
    void* buffer = nullptr;
    std::size_t length = 0;
    // The suffix selects the encoder. Most of the drawing is computed only here, so a failure in
    // an earlier step may also surface at this point.
    if (vips_image_write_to_buffer(picture.get(), spec.suffix.c_str(), &buffer, &length, nullptr) != 0) {
        const std::string message = std::string("write_to_buffer: ") + vips_error_buffer();
        vips_error_clear();
        throw std::runtime_error(message);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    Bytes encoded(bytes, bytes + length);
    g_free(buffer);
    return encoded;
}

std::filesystem::path writePicture(const std::filesystem::path& path, const PictureSpec& spec) {
    writeFile(path, makePicture(spec));
    return path;
}

std::optional<PictureFacts> readPicture(const Bytes& encoded) {
    if (!startVips() || encoded.empty()) return std::nullopt;
    // The image reads from the caller's bytes without copying them, so they have to outlive the
    // handle.
    Handle image(vips_image_new_from_buffer(encoded.data(), encoded.size(), "", nullptr));
    if (!image) {
        vips_error_clear();
        return std::nullopt;
    }
    PictureFacts facts;
    facts.width = vips_image_get_width(image.get());
    facts.height = vips_image_get_height(image.get());
    facts.bands = vips_image_get_bands(image.get());
    facts.hasAlpha = vips_image_hasalpha(image.get());
    const char* loader = nullptr;
    if (vips_image_get_string(image.get(), VIPS_META_LOADER, &loader) == 0 && loader) facts.loader = loader;
    int orientation = 0;
    // The field is looked for first, so a picture without an orientation leaves the fact unset and
    // can be told from one that records 1.
    if (vips_image_get_typeof(image.get(), VIPS_META_ORIENTATION) &&
        vips_image_get_int(image.get(), VIPS_META_ORIENTATION, &orientation) == 0) {
        facts.orientation = orientation;
    }
    facts.artist = leadingText(image.get(), "exif-ifd0-Artist");
    // The text is cut to its number first: "60 (60, Long, …)" gives 60.
    if (auto x = leadingText(image.get(), "exif-ifd2-PixelXDimension")) facts.exifPixelXDimension = std::atoi(x->c_str());
    if (auto y = leadingText(image.get(), "exif-ifd2-PixelYDimension")) facts.exifPixelYDimension = std::atoi(y->c_str());
    facts.hasProfile = vips_image_get_typeof(image.get(), VIPS_META_ICC_NAME) != 0;
    facts.sixteenBit = vips_image_get_format(image.get()) == VIPS_FORMAT_USHORT;
    facts.pixelsPerInch = vips_image_get_xres(image.get()) * 25.4;
    const char* unit = nullptr;
    if (vips_image_get_typeof(image.get(), "resolution-unit") &&
        vips_image_get_string(image.get(), "resolution-unit", &unit) == 0 && unit) {
        facts.resolutionUnit = unit;
    }
    const void* xmp = nullptr;
    std::size_t xmpLength = 0;
    if (vips_image_get_typeof(image.get(), VIPS_META_XMP_NAME) &&
        vips_image_get_blob(image.get(), VIPS_META_XMP_NAME, &xmp, &xmpLength) == 0 && xmp) {
        facts.xmp.assign(static_cast<const char*>(xmp), xmpLength);
    }
    facts.hasExifThumbnail = vips_image_get_typeof(image.get(), "jpeg-thumbnail-data") != 0;
    // The lambda captures nothing because libvips takes a plain function pointer; the list travels
    // as the last argument. Returning null lets the walk over the fields go on, and anything else
    // would end it.
    vips_image_map(image.get(), [](VipsImage*, const char* name, GValue*, void* entries) -> void* {
        if (std::string_view(name).starts_with("exif-ifd1-")) static_cast<std::vector<std::string>*>(entries)->push_back(name);
        return nullptr;
    }, &facts.thumbnailEntries);
    vips_error_clear();
    // Keeping the bytes lets pixel() decode later without depending on what the caller passed in.
    facts.encoded = encoded;
    return facts;
}

std::optional<PictureFacts> readPicture(const std::filesystem::path& path) { return readPicture(readFile(path)); }

// Decodes the kept bytes afresh on each call, so it suits a few samples and not whole pictures. A
// failed decode or a point outside the picture gives an empty list, on which the tests' at()
// throws.
std::vector<double> PictureFacts::pixel(int x, int y) const {
    Handle image(vips_image_new_from_buffer(encoded.data(), encoded.size(), "", nullptr));
    if (!image) {
        vips_error_clear();
        return {};
    }
    double* values = nullptr;
    int count = 0;
    if (vips_getpoint(image.get(), &values, &count, x, y, nullptr) != 0) {
        vips_error_clear();
        return {};
    }
    std::vector<double> result(values, values + count);
    g_free(values);
    return result;
}

Bytes blackPNG(int width, int height) {
    if (!startVips()) throw std::runtime_error("libvips did not start");
    // The black rows are produced as the encoder asks for them, so even a picture of 2^28 pixels
    // is never held whole. That matters to the test that checks libvips' peak memory.
    Handle black = made("black", [&](VipsImage** o) { return vips_black(o, width, height, nullptr); });
    Handle grey = made("cast", [&](VipsImage** o) { return vips_cast_uchar(black.get(), o, nullptr); });
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_pngsave_buffer(grey.get(), &buffer, &length, "compression", 9, nullptr) != 0) {
        vips_error_clear();
        throw std::runtime_error("pngsave");
    }
    Bytes png(static_cast<const std::uint8_t*>(buffer), static_cast<const std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return png;
}

Bytes sixteenBitPicture(const std::string& suffix, int width, int height, std::uint16_t level, bool grey) {
    if (!startVips()) throw std::runtime_error("libvips did not start");
    Handle black = made("black", [&](VipsImage** o) { return vips_black(o, width, height, "bands", grey ? 1 : 3, nullptr); });
    // Each sample becomes 0 × 1 + level. The result is floating point, which is why the cast to
    // sixteen bits follows.
    Handle raised = made("linear", [&](VipsImage** o) { return vips_linear1(black.get(), o, 1.0, double(level), nullptr); });
    Handle samples = made("cast", [&](VipsImage** o) { return vips_cast_ushort(raised.get(), o, nullptr); });
    // The sixteen-bit tags say that white is 65535; with an eight-bit tag the level could be
    // scaled wrongly on writing.
    const VipsInterpretation space = grey ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16;
    Handle tagged = made("copy", [&](VipsImage** o) { return vips_copy(samples.get(), o, "interpretation", space, nullptr); });
    void* buffer = nullptr;
    std::size_t length = 0;
    // PNG is asked for sixteen bits outright, while the other formats take the depth from the
    // samples.
    const std::string options = suffix == ".png" ? suffix + "[bitdepth=16]" : suffix;
    if (vips_image_write_to_buffer(tagged.get(), options.c_str(), &buffer, &length, nullptr) != 0) {
        vips_error_clear();
        throw std::runtime_error("write 16-bit");
    }
    Bytes encoded(static_cast<const std::uint8_t*>(buffer), static_cast<const std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return encoded;
}

Bytes pngDeclaring(std::uint32_t width, std::uint32_t height) {
    // The data of the real 4 × 4 picture stays behind the changed header, so a decoder that
    // accepts the declared size soon runs out of rows.
    Bytes png = makePicture({.suffix = ".png", .width = 4, .height = 4});
    // The header chunk follows the 8-byte signature: length, "IHDR", width, height, … and its CRC
    // over the type and data (17 bytes from offset 12).
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    // The checksum has to come last, over the new width and height. With the old one, a reader
    // could refuse the file for a damaged header before the declared size mattered.
    putBigEndian(png, 29, crc32(png.data() + 12, 17));
    return png;
}

} // namespace ostrel::test
