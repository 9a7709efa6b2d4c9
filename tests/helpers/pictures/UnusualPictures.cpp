/*
 * Makes pictures whose headers declare sizes their data does not bear out, and plain pictures in
 * less common forms. The first kind comes from patching the header of a real PNG or JPEG, or from
 * writing a tiny GIF byte by byte; the second is drawn and encoded by libvips.
 */
#include "UnusualPictures.h"

#include "PictureRecipe.h"
#include "VipsRef.h"
#include "image/VipsRuntime.h"

#include <vips/vips.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace ostrel::test {

namespace {

// The PNG checksum worked out bit by bit without a table. Subtracting the low bit from 0 gives a
// mask of all ones or all zeros, so the polynomial is applied only when that bit is set.
std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

} // namespace

// Only the header changes; the compressed data still holds the picture's real size.
Bytes claimingSize(Bytes picture, std::uint32_t width, std::uint32_t height) {
    static constexpr std::uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are the signature (8) and the complete header chunk (4 + 4 + 13 + 4).
    if (picture.size() > 33 && std::equal(std::begin(pngSignature), std::end(pngSignature), picture.begin())) {
        // The header chunk follows the 8-byte signature: length, "IHDR", width, height, … and its CRC
        // over the type and data (17 bytes from offset 12).
        putBigEndian(picture, 16, width);
        putBigEndian(picture, 20, height);
        // Must follow both size changes, as the checksum covers them; a reader that checks it
        // would otherwise reject the header.
        putBigEndian(picture, 29, crc32(picture.data() + 12, 17));
        return picture;
    }
    if (width > 0xffff || height > 0xffff) throw std::invalid_argument("claimingSize: a JPEG side is 16 bits");
    // Looks for the marker byte by byte from behind the start marker, without stepping by segment
    // lengths. The bound keeps the last byte written, i + 8, inside the picture.
    for (std::size_t i = 2; i + 8 < picture.size(); ++i) {
        if (picture[i] == 0xFF && picture[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
            // Height comes before width, high byte first: 4000 (0x0FA0) is stored as 0x0F, 0xA0.
            picture[i + 5] = static_cast<std::uint8_t>(height >> 8);
            picture[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
            picture[i + 7] = static_cast<std::uint8_t>(width >> 8);
            picture[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
            return picture;
        }
    }
    throw std::invalid_argument("claimingSize: neither a PNG nor a baseline JPEG");
}

Bytes pngDeclaring(std::uint32_t width, std::uint32_t height) {
    return claimingSize(makePicture({.suffix = ".png", .width = 4, .height = 4}), width, height);
}

// The image data holds a single pixel whatever the size declared. Sides are stored in 16 bits, low
// byte first: 300 becomes 0x2C, 0x01, and higher bits are dropped.
Bytes gifDeclaring(int width, int height) {
    const auto lo = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto hi = [](int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); };
    return Bytes{
        'G', 'I', 'F', '8', '9', 'a',                                      // signature
        lo(width), hi(width), lo(height), hi(height), 0x80, 0, 0,          // screen, two-colour table
        0, 0, 0, 0xFF, 0xFF, 0xFF,                                         // black and white
        0x2C, 0, 0, 0, 0, lo(width), hi(width), lo(height), hi(height), 0, // the one image
        0x02, 0x02, 0x44, 0x01, 0x00,                                      // clear code, a pixel, end
        0x3B};
}

Bytes blackPNG(int width, int height) {
    startVipsToWrite(".png");
    VipsRef black, grey;
    checkVips(vips_black(&black.image, width, height, nullptr), "black");
    checkVips(vips_cast_uchar(black.image, &grey.image, nullptr), "cast");
    void* buffer = nullptr;
    std::size_t length = 0;
    // The strongest compression keeps even a very large black picture small in bytes.
    checkVips(vips_pngsave_buffer(grey.image, &buffer, &length, "compression", 9, nullptr), "pngsave");
    return takeBuffer(buffer, length);
}

Bytes sixteenBitPicture(const std::string& suffix, int width, int height, std::uint16_t level, bool grey) {
    startVipsToWrite(suffix);
    VipsRef black, raised, samples, tagged;
    checkVips(vips_black(&black.image, width, height, "bands", grey ? 1 : 3, nullptr), "black");
    // Black times 1 plus `level` fills every sample with `level`; the floating-point result holds
    // all 16-bit values exactly.
    checkVips(vips_linear1(black.image, &raised.image, 1.0, double(level), nullptr), "linear");
    checkVips(vips_cast_ushort(raised.image, &samples.image, nullptr), "cast");
    // The 16-bit spaces put white at 65535, where sRGB or plain grey would put it at 255.
    const VipsInterpretation space = grey ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16;
    checkVips(vips_copy(samples.image, &tagged.image, "interpretation", space, nullptr), "copy");
    void* buffer = nullptr;
    std::size_t length = 0;
    // Only PNG is given the depth as a saver option; other formats get the bare suffix.
    const std::string options = suffix == ".png" ? suffix + "[bitdepth=16]" : suffix;
    checkVips(vips_image_write_to_buffer(tagged.image, options.c_str(), &buffer, &length, nullptr), "write 16-bit");
    return takeBuffer(buffer, length);
}

} // namespace ostrel::test
