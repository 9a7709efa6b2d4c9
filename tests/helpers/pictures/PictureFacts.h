#pragma once

#include "base/Bytes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// What an encoded picture holds, read back with libvips.
struct PictureFacts {
    int width = 0;
    int height = 0;
    int bands = 0;
    bool hasAlpha = false;
    std::string loader;                    // the libvips loader that read it: "jpegload_buffer", "pngload_buffer", …
    std::optional<int> orientation;        // libvips' orientation entry, when the file has one
    std::optional<std::string> artist = std::nullopt;   // the leading text of the Exif Artist entry
    std::optional<int> exifPixelXDimension;
    std::optional<int> exifPixelYDimension;
    bool hasProfile = false;
    bool sixteenBit = false;               // 16 bits a sample
    double pixelsPerInch = 0;              // the resolution libvips read, across
    double pixelsPerInchDown = 0;          // and down
    std::optional<std::string> resolutionUnit;  // "in" or "cm" when the file states a unit libvips reports
    std::string xmp;                       // the XMP packet, empty for none
    bool hasExifThumbnail = false;         // libvips found an Exif thumbnail
    std::vector<std::string> thumbnailEntries;  // the Exif entries of the thumbnail (second directory)
    Bytes encoded;

    // The band values at a pixel, empty when they cannot be read.
    std::vector<double> pixel(int x, int y) const;
    // The first band's value at a pixel, -1 when it cannot be read.
    double valueAt(int x, int y) const;
};

// The picture's facts, or absent when libvips cannot read it.
std::optional<PictureFacts> readPicture(const Bytes& encoded);
std::optional<PictureFacts> readPicture(const std::filesystem::path& path);

} // namespace ostrel::test
