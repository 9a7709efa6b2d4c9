#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace ostrel {

// What a PDF needs to know to carry a JPEG file as it is, read from the file's markers.
struct JPEGStream {
    int width = 0;
    int height = 0;
    int components = 0;  // 1 grey, 3 colour

    // The frame of `file` when a PDF can show the file unchanged: a complete JPEG (its markers
    // intact up to the image data, which ends with the end-of-image marker) of 8-bit samples,
    // Huffman-coded (baseline, extended or progressive), grey or three-component colour. Absent for
    // anything else (truncated or damaged files, CMYK, lossless, arithmetic-coded or 12-bit JPEGs).
    static std::optional<JPEGStream> inspect(std::span<const std::uint8_t> file);

    bool operator==(const JPEGStream&) const = default;
};

} // namespace ostrel
