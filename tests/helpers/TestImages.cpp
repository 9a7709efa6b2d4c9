/*
 * Produces encoded pictures with a known pattern, gives picture headers a false size, and reads
 * pictures back for checking. makeImage runs a chain of libvips operations, while makeGIFClaiming
 * and claimingSize work on raw bytes and need no libvips. decodeImage keeps the encoded bytes
 * inside its result, and valueAt opens them again for each pixel asked. valueAt does not start
 * libvips itself; it relies on decodeImage or makeImage having done so.
 */
#include "TestImages.h"

#include "VipsRef.h"
#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace ostrel::test {

Bytes makeImage(const std::string& suffix, int width, int height, int orientation) {
    if (!startVips()) throw std::runtime_error("libvips did not start");
    // x < width / 2 ? 255 : 0, as three bands of 8-bit sRGB.
    VipsRef x, half, rgb, cast, tagged;
    checkVips(vips_xyz(&x.image, width, height, nullptr), "xyz");
    VipsRef xBand;
    checkVips(vips_extract_band(x.image, &xBand.image, 0, nullptr), "extract_band");
    // The comparison yields 255 or 0 per pixel. Dividing by 2.0 keeps the half of an odd width: at
    // width 5 the limit is 2.5, so columns 0 to 2 are white and 3 to 4 black.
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

namespace {

void putBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

Bytes makeGIFClaiming(int width, int height) {
    const auto lo = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto hi = [](int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); };
    // Sizes are stored low byte first and keep 16 bits, so 65536 would become 0. The data bytes
    // 0x44 0x01 hold three-bit codes from the lowest bit up: 4 (clear), 0 (a black pixel), 5
    // (end).
    return Bytes{
        'G', 'I', 'F', '8', '9', 'a',                                     // signature
        lo(width), hi(width), lo(height), hi(height), 0x80, 0, 0,         // screen, two-colour table
        0, 0, 0, 0xFF, 0xFF, 0xFF,                                        // black and white
        0x2C, 0, 0, 0, 0, lo(width), hi(width), lo(height), hi(height), 0, // the one image
        0x02, 0x02, 0x44, 0x01, 0x00,                                     // clear code, a pixel, end
        0x3B};
}

Bytes claimingSize(Bytes image, int width, int height) {
    static constexpr std::uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature (8), length (4), type (4), data (13) and checksum (4) make 33 bytes, so every
    // write below stays inside the image.
    if (image.size() > 33 && std::equal(std::begin(pngSignature), std::end(pngSignature), image.begin())) {
        // IHDR is the first chunk: length, "IHDR", width, height, …, then the checksum of type and data.
        putBigEndian32(image, 16, static_cast<std::uint32_t>(width));
        putBigEndian32(image, 20, static_cast<std::uint32_t>(height));
        // Must follow both size writes, since the 17 bytes summed (type 4, data 13) include them.
        putBigEndian32(image, 29, crc32(image.data() + 12, 17));
        return image;
    }
    // Takes the first FF C0 pair after the two-byte start marker; the bound keeps i + 8, the last
    // byte written, in range. A height of 300 is stored as 1, 44.
    for (std::size_t i = 2; i + 8 < image.size(); ++i) {
        if (image[i] == 0xFF && image[i + 1] == 0xC0) { // SOF0: length, precision, height, width
            image[i + 5] = static_cast<std::uint8_t>(height >> 8);
            image[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
            image[i + 7] = static_cast<std::uint8_t>(width >> 8);
            image[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
            return image;
        }
    }
    throw std::runtime_error("claimingSize: neither a PNG nor a baseline JPEG");
}

double DecodedImage::valueAt(int x, int y) const {
    VipsRef image;
    image.image = vips_image_new_from_buffer(encoded.data(), encoded.size(), "", nullptr);
    if (!image.image) {
        vips_error_clear();
        // No 8-bit sample is negative, so -1 marks a failure, including a point outside the
        // picture.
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
    // The string belongs to the libvips image, so it is copied before that reference goes; without
    // the field, loader stays empty.
    if (vips_image_get_string(image.image, VIPS_META_LOADER, &loader) == 0 && loader) decoded.loader = loader;
    decoded.encoded = encoded;
    return decoded;
}

} // namespace ostrel::test
