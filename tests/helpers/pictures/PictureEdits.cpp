/*
 * Edits the bytes of encoded pictures directly, with no codec involved. The JPEG, PNG and WebP
 * functions walk the container piece by piece and copy what stays into a new buffer, while the
 * TIFF ones patch entries of the first directory in their own copy of the file. Lengths and
 * offsets found in the input steer these walks as they stand, so callers must pass whole,
 * well-formed files.
 */
#include "PictureEdits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace ostrel::test {

namespace {

int be16(const Bytes& b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }

std::uint32_t bigEndian32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

std::uint32_t littleEndian16(const Bytes& b, std::size_t at) { return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8); }

std::uint32_t littleEndian32(const Bytes& b, std::size_t at) {
    return littleEndian16(b, at) | (littleEndian16(b, at + 2) << 16);
}

} // namespace

// Copies the two-byte start marker, then visits the segments up to the start of scan (0xDA).
// Compressed data follows there, with no segment lengths to step by, so the rest is appended
// unchanged.
Bytes withoutJPEGResolution(const Bytes& jpeg) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xDA) break;
        // The length counts its own two bytes but not the marker's two: a segment with length 16
        // takes 18 bytes.
        const std::size_t length = static_cast<std::size_t>(be16(jpeg, at + 2));
        if (marker != 0xE0 && marker != 0xE1) {
            const auto from = jpeg.begin() + static_cast<long>(at);
            out.insert(out.end(), from, from + static_cast<long>(2 + length));
        }
        at += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
    return out;
}

// After the 8-byte signature each chunk takes 12 bytes besides its data: length, type and CRC. A
// CRC covers its own chunk alone, so the others stay valid when one is left out.
Bytes withoutPNGResolution(const Bytes& png) {
    Bytes out(png.begin(), png.begin() + 8);
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::size_t length = bigEndian32(png, at);
        if (std::memcmp(&png[at + 4], "pHYs", 4) != 0) {
            const auto from = png.begin() + static_cast<long>(at);
            out.insert(out.end(), from, from + static_cast<long>(12 + length));
        }
        at += 12 + length;
    }
    return out;
}

Bytes withoutWebPMetadata(const Bytes& webp) {
    if (webp.size() < 12 || std::memcmp(webp.data(), "RIFF", 4) != 0) throw std::runtime_error("not a WebP");
    Bytes out(webp.begin(), webp.begin() + 12);
    std::size_t at = 12;
    while (at + 8 <= webp.size()) {
        const std::size_t length = littleEndian32(webp, at + 4);
        // RIFF pads odd data to an even size without counting the pad byte: a length of 5 takes 8
        // + 5 + 1 = 14 bytes.
        const std::size_t whole = 8 + length + (length & 1);
        const bool metadata = std::memcmp(&webp[at], "EXIF", 4) == 0 || std::memcmp(&webp[at], "XMP ", 4) == 0;
        if (!metadata) {
            const auto from = webp.begin() + static_cast<long>(at);
            // The limit covers a last chunk whose pad byte the file leaves out.
            out.insert(out.end(), from, from + static_cast<long>(std::min(whole, webp.size() - at)));
            // Clears the Exif (0x08) and XMP (0x04) flags in the copy, so that the extended header
            // does not announce chunks that were dropped. The flags are the first data byte, 8
            // past the start of the chunk just appended.
            if (std::memcmp(&webp[at], "VP8X", 4) == 0) out[out.size() - whole + 8] &= ~std::uint8_t{0x0C};
        }
        at += whole;
    }
    // The RIFF size leaves out the first 8 bytes of the file and must match what remains after the
    // removal.
    const std::uint32_t riff = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riff >> (8 * i));
    return out;
}

Bytes withTIFFResolution(Bytes tiff, TIFFResolution resolution) {
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) tiff[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    if (tiff.size() < 8 || tiff[0] != 'I' || tiff[1] != 'I') throw std::runtime_error("not a little-endian TIFF");
    const std::size_t directory = littleEndian32(tiff, 4);
    const std::uint32_t entries = littleEndian16(tiff, directory);
    int changed = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // A directory is a 2-byte count followed by 12-byte entries: tag (2), type (2), count (4),
        // then the value or its offset (4).
        const std::size_t entry = directory + 2 + 12 * i;
        const std::uint32_t tag = littleEndian16(tiff, entry);
        if (tag != 0x011A && tag != 0x011B) continue;  // XResolution, YResolution
        switch (resolution) {
        case TIFFResolution::zeroDenominator:
        case TIFFResolution::noNumber: {
            const std::size_t fraction = littleEndian32(tiff, entry + 8);  // a RATIONAL lies outside the entry
            put32(fraction, resolution == TIFFResolution::zeroDenominator ? 72 : 0);
            put32(fraction + 4, 0);
            break;
        }
        case TIFFResolution::infiniteFloat: {
            // Only type and value change; the entry's count stays as it was, and the old fraction
            // remains in the file with nothing pointing to it.
            tiff[entry + 2] = 11;  // FLOAT, one value, held in the entry itself
            tiff[entry + 3] = 0;
            const float infinity = std::numeric_limits<float>::infinity();
            std::uint32_t bits = 0;
            std::memcpy(&bits, &infinity, sizeof bits);
            put32(entry + 8, bits);
            break;
        }
        }
        ++changed;
    }
    // Both entries must have been changed; a file that has just one of them is refused too.
    if (changed != 2) throw std::runtime_error("no resolution entries in the TIFF");
    return tiff;
}

Bytes withoutTIFFYResolution(Bytes tiff) {
    if (tiff.size() < 8 || tiff[0] != 'I' || tiff[1] != 'I') throw std::runtime_error("not a little-endian TIFF");
    const std::size_t directory = littleEndian32(tiff, 4);
    const std::uint32_t entries = littleEndian16(tiff, directory);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (littleEndian16(tiff, entry) != 0x011B) continue;  // YResolution
        // The entries after it, and the offset of the next directory, move up by one entry.
        const auto end = tiff.begin() + static_cast<long>(directory + 2 + 12 * entries + 4);
        // Copying forwards over the overlap works because the target lies before the source. The
        // file keeps its size, so offsets stored elsewhere in it still hold.
        std::copy(tiff.begin() + static_cast<long>(entry + 12), end, tiff.begin() + static_cast<long>(entry));
        tiff[directory] = static_cast<std::uint8_t>((entries - 1) & 0xFF);
        tiff[directory + 1] = static_cast<std::uint8_t>((entries - 1) >> 8);
        return tiff;
    }
    throw std::runtime_error("no YResolution entry in the TIFF");
}

Bytes withExifResolutionAcrossOnly(const Bytes& jpeg, std::uint32_t pixelsPerInch) {
    Bytes tiff;
    auto put16 = [&](std::uint32_t value) {
        for (int i = 0; i < 2; ++i) tiff.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    auto put32 = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) tiff.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // A little-endian TIFF header and one directory of two entries; the fraction follows it.
    tiff = {'I', 'I', 42, 0};
    // The directory starts right after the 8-byte header. The fraction's offset follows from the
    // sizes: 8 + 2 + 2 × 12 + 4 = 38. Adding an entry would move it by 12.
    put32(8);
    put16(2);
    put16(0x011A);  // XResolution: one RATIONAL, at offset 38
    put16(5);
    put32(1);
    put32(38);
    put16(0x0128);  // ResolutionUnit: inches
    put16(3);
    put32(1);
    put32(2);
    put32(0);  // no further directory
    put32(pixelsPerInch);
    put32(1);
    Bytes segment{0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // The length leaves out the two marker bytes: 10 + 46 = 56 bytes in the segment give 54,
    // stored high byte first, unlike the TIFF block inside.
    const std::size_t length = segment.size() - 2;
    segment[2] = static_cast<std::uint8_t>(length >> 8);
    segment[3] = static_cast<std::uint8_t>(length & 0xFF);
    const Bytes bare = withoutJPEGResolution(jpeg);
    Bytes out;
    out.reserve(bare.size() + segment.size());
    out.insert(out.end(), bare.begin(), bare.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), bare.begin() + 2, bare.end());
    return out;
}

} // namespace ostrel::test
