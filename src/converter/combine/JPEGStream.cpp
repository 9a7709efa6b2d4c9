#include "combine/JPEGStream.h"

#include <algorithm>

namespace ostrel {

namespace {

constexpr std::uint8_t SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, TEM = 0x01;

bool isFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Frames a PDF reader decodes: baseline, extended sequential and progressive, Huffman-coded.
bool isCarriedFrame(std::uint8_t marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }

bool isStandalone(std::uint8_t marker) { return marker == TEM || (marker >= 0xD0 && marker <= 0xD7); }

int be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

} // namespace

std::optional<JPEGStream> JPEGStream::inspect(std::span<const std::uint8_t> file) {
    const std::size_t size = file.size();
    if (size < 4 || file[0] != 0xFF || file[1] != SOI) return std::nullopt;
    std::optional<JPEGStream> frame;
    std::size_t at = 2;
    for (;;) {
        // A marker: 0xFF, any fill bytes 0xFF, then its code.
        if (at >= size || file[at] != 0xFF) return std::nullopt;
        while (at < size && file[at] == 0xFF) ++at;
        if (at >= size) return std::nullopt;
        const std::uint8_t marker = file[at++];
        if (marker == SOI || marker == EOI || marker == 0x00) return std::nullopt;
        if (isStandalone(marker)) continue;
        if (at + 2 > size) return std::nullopt;
        const std::size_t length = static_cast<std::size_t>(be16(&file[at]));
        if (length < 2 || at + length > size) return std::nullopt;
        const std::uint8_t* segment = &file[at + 2];
        if (isFrame(marker)) {
            if (frame || !isCarriedFrame(marker) || length < 8) return std::nullopt;
            const int precision = segment[0];
            JPEGStream stream{be16(&segment[3]), be16(&segment[1]), segment[5]};
            if (precision != 8 || stream.width < 1 || stream.height < 1) return std::nullopt;
            if (stream.components != 1 && stream.components != 3) return std::nullopt;
            if (length != 8 + 3 * static_cast<std::size_t>(stream.components)) return std::nullopt;
            frame = stream;
        }
        at += length;
        if (marker == SOS) break;
    }
    if (!frame) return std::nullopt;
    // In the coded data 0xFF is always followed by a stuffed 0x00 or a restart or scan marker, so the
    // first 0xFF 0xD9 after the first scan is the end of the picture; a file cut short has none.
    // Whatever follows it (camera makers append data) is no concern of ours.
    const auto* begin = file.data() + at;
    const auto* end = file.data() + size;
    const std::uint8_t endMarker[2] = {0xFF, EOI};
    if (std::search(begin, end, endMarker, endMarker + 2) == end) return std::nullopt;
    return frame;
}

} // namespace ostrel
