/*
 * Opens an encoded picture with libvips and copies its header values and metadata into a
 * PictureFacts. The facts keep the encoded bytes instead of an open image, so each pixel query
 * opens the picture anew. Reading from a path loads the file and takes the same route as reading
 * from bytes. What libvips cannot read becomes an absent or empty result, and its error text is
 * cleared so that it does not turn up in a later failure.
 */
#include "PictureFacts.h"

#include "VipsRef.h"
#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace ostrel::test {

namespace {

// libvips gives Exif entries as the value followed by details in brackets, so "4000 (4000, Short,
// 1 components, 2 bytes)" yields "4000". The cut is at the first " (", even one within the value
// itself.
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

// The picture opened, or nothing (with libvips' error cleared) when it cannot be.
void openPicture(const Bytes& encoded, VipsRef& image) {
    // libvips reads from this memory without copying it, so `encoded` must outlive the image.
    image.image = vips_image_new_from_buffer(encoded.data(), encoded.size(), "", nullptr);
    if (!image.image) vips_error_clear();
}

} // namespace

std::optional<PictureFacts> readPicture(const Bytes& encoded) {
    if (encoded.empty() || !startVipsFor(encoded)) return std::nullopt;
    VipsRef opened;
    openPicture(encoded, opened);
    VipsImage* image = opened.image;
    if (!image) return std::nullopt;
    PictureFacts facts;
    facts.width = vips_image_get_width(image);
    facts.height = vips_image_get_height(image);
    facts.bands = vips_image_get_bands(image);
    facts.hasAlpha = vips_image_hasalpha(image);
    const char* loader = nullptr;
    if (vips_image_get_string(image, VIPS_META_LOADER, &loader) == 0 && loader) facts.loader = loader;
    int orientation = 0;
    if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) && vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) == 0) {
        facts.orientation = orientation;
    }
    facts.artist = leadingText(image, "exif-ifd0-Artist");
    if (auto x = leadingText(image, "exif-ifd2-PixelXDimension")) facts.exifPixelXDimension = std::atoi(x->c_str());
    if (auto y = leadingText(image, "exif-ifd2-PixelYDimension")) facts.exifPixelYDimension = std::atoi(y->c_str());
    facts.hasProfile = vips_image_get_typeof(image, VIPS_META_ICC_NAME) != 0;
    facts.sixteenBit = vips_image_get_format(image) == VIPS_FORMAT_USHORT;
    // libvips holds pixels per millimetre: about 11.81 there is 300 per inch here.
    facts.pixelsPerInch = vips_image_get_xres(image) * 25.4;
    facts.pixelsPerInchDown = vips_image_get_yres(image) * 25.4;
    const char* unit = nullptr;
    if (vips_image_get_typeof(image, "resolution-unit") && vips_image_get_string(image, "resolution-unit", &unit) == 0 &&
        unit) {
        facts.resolutionUnit = unit;
    }
    const void* xmp = nullptr;
    std::size_t xmpLength = 0;
    if (vips_image_get_typeof(image, VIPS_META_XMP_NAME) &&
        vips_image_get_blob(image, VIPS_META_XMP_NAME, &xmp, &xmpLength) == 0 && xmp) {
        // The blob still belongs to the image, so its bytes are copied out before the image goes.
        facts.xmp.assign(static_cast<const char*>(xmp), xmpLength);
    }
    facts.hasExifThumbnail = vips_image_get_typeof(image, "jpeg-thumbnail-data") != 0;
    // Returning null keeps vips_image_map going through the remaining fields; another value would
    // stop it.
    vips_image_map(image, [](VipsImage*, const char* name, GValue*, void* entries) -> void* {
        if (std::string_view(name).starts_with("exif-ifd1-")) static_cast<std::vector<std::string>*>(entries)->push_back(name);
        return nullptr;
    }, &facts.thumbnailEntries);
    vips_error_clear();
    facts.encoded = encoded;
    return facts;
}

// A file that cannot be opened reads as empty bytes, and so gives an absent result rather than an
// exception.
std::optional<PictureFacts> readPicture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return readPicture(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// A point outside the picture makes vips_getpoint fail, which gives the empty result.
std::vector<double> PictureFacts::pixel(int x, int y) const {
    VipsRef image;
    openPicture(encoded, image);
    double* values = nullptr;
    int count = 0;
    if (!image.image || vips_getpoint(image.image, &values, &count, x, y, nullptr) != 0) {
        vips_error_clear();
        return {};
    }
    std::vector<double> result(values, values + count);
    // vips_getpoint allocates the array and leaves freeing it to the caller.
    g_free(values);
    return result;
}

// Unsigned samples cannot be negative, so -1 is distinct from any of their values.
double PictureFacts::valueAt(int x, int y) const {
    const std::vector<double> values = pixel(x, y);
    return values.empty() ? -1 : values[0];
}

} // namespace ostrel::test
