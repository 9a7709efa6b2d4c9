#include "ConversionFixture.h"

#include <zlib.h>

namespace ostrel::test {

namespace {

void putBE32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
}

} // namespace

Bytes ConversionFixture::claimingSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    // Signature (8), IHDR length (4) and type (4), then width and height; the CRC covers the type
    // and the 13 bytes of data.
    putBE32(&png[16], width);
    putBE32(&png[20], height);
    const uLong crc = crc32(0, &png[12], 17);
    putBE32(&png[29], static_cast<std::uint32_t>(crc));
    return png;
}

} // namespace ostrel::test
