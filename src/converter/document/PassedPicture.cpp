#include "document/PassedPicture.h"

#include <cstdint>

namespace ostrel {

namespace {

int byteAt(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

int bigEndian16(std::string_view bytes, std::size_t at) { return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1); }

} // namespace

std::optional<PassedPicture> PassedPicture::of(std::string jpeg) {
    const std::string_view bytes = jpeg;
    if (bytes.size() < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8) return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (byteAt(bytes, at) != 0xFF) return std::nullopt;
        const int marker = byteAt(bytes, at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // markers without a segment
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;           // no frame before the scan
        const std::size_t length = static_cast<std::size_t>(bigEndian16(bytes, at));
        if (length < 2 || at + length > bytes.size()) return std::nullopt;
        // Start of frame: baseline, extended sequential or progressive, Huffman-coded.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 8) return std::nullopt;
            PassedPicture picture;
            const int precision = byteAt(bytes, at + 2);
            picture.height = bigEndian16(bytes, at + 3);
            picture.width = bigEndian16(bytes, at + 5);
            picture.components = byteAt(bytes, at + 7);
            if (precision != 8 || picture.width == 0 || picture.height == 0 ||
                (picture.components != 1 && picture.components != 3)) {
                return std::nullopt;
            }
            picture.jpeg = std::move(jpeg);
            return picture;
        }
        // Any other start of frame: lossless, hierarchical or arithmetic-coded.
        if (marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return std::nullopt;
        at += length;
    }
    return std::nullopt;
}

} // namespace ostrel
