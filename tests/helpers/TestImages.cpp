#include "TestImages.h"

#include "VipsRef.h"
#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <stdexcept>

namespace ostrel::test {

Bytes makeImage(const std::string& suffix, int width, int height, int orientation) {
    if (!startVips()) throw std::runtime_error("libvips did not start");
    // x < width / 2 ? 255 : 0, as three bands of 8-bit sRGB.
    VipsRef x, half, rgb, cast, tagged;
    checkVips(vips_xyz(&x.image, width, height, nullptr), "xyz");
    VipsRef xBand;
    checkVips(vips_extract_band(x.image, &xBand.image, 0, nullptr), "extract_band");
    checkVips(vips_less_const1(xBand.image, &half.image, width / 2.0, nullptr), "less");
    VipsImage* bands[3] = {half.image, half.image, half.image};
    checkVips(vips_bandjoin(bands, &rgb.image, 3, nullptr), "bandjoin");
    checkVips(vips_cast_uchar(rgb.image, &cast.image, nullptr), "cast");
    checkVips(vips_copy(cast.image, &tagged.image, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), "copy");
    if (orientation != 1) vips_image_set_int(tagged.image, VIPS_META_ORIENTATION, orientation);

    void* buffer = nullptr;
    std::size_t length = 0;
    checkVips(vips_image_write_to_buffer(tagged.image, suffix.c_str(), &buffer, &length, nullptr), "write_to_buffer");
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    Bytes encoded(bytes, bytes + length);
    g_free(buffer);
    return encoded;
}

double DecodedImage::valueAt(int x, int y) const {
    VipsRef image;
    image.image = vips_image_new_from_buffer(encoded.data(), encoded.size(), "", nullptr);
    if (!image.image) {
        vips_error_clear();
        return -1;
    }
    double* values = nullptr;
    int count = 0;
    if (vips_getpoint(image.image, &values, &count, x, y, nullptr) != 0 || count < 1) {
        vips_error_clear();
        return -1;
    }
    const double value = values[0];
    g_free(values);
    return value;
}

std::optional<DecodedImage> decodeImage(const Bytes& encoded) {
    if (!startVips()) return std::nullopt;
    VipsRef image;
    image.image = vips_image_new_from_buffer(encoded.data(), encoded.size(), "", nullptr);
    if (!image.image) {
        vips_error_clear();
        return std::nullopt;
    }
    DecodedImage decoded;
    decoded.width = vips_image_get_width(image.image);
    decoded.height = vips_image_get_height(image.image);
    const char* loader = nullptr;
    if (vips_image_get_string(image.image, VIPS_META_LOADER, &loader) == 0 && loader) decoded.loader = loader;
    decoded.encoded = encoded;
    return decoded;
}

} // namespace ostrel::test
