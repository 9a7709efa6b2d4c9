#pragma once

#include "base/Bytes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// A picture to make with libvips: its left half white and its right half black in stored pixels, so a
// test can tell how a copy was turned.
struct PictureSpec {
    std::string suffix = ".jpg";          // decides the format: ".jpg", ".png", ".tif", ".heic", …
    int width = 80;
    int height = 60;
    int orientation = 1;                  // written when not 1
    bool grey = false;                    // one band instead of three
    bool alpha = false;                   // adds an alpha band: the top half opaque, the bottom half clear
    bool noise = false;                   // random colour values instead of the halves: compresses badly
    std::optional<std::string> artist = std::nullopt;  // an Exif Artist entry
    std::optional<std::string> profile = std::nullopt; // a colour profile libvips ships: "p3", "srgb"
    std::optional<std::string> xmp = std::nullopt;     // an XMP packet
    bool exifThumbnail = false;           // an Exif thumbnail: a 16 × 12 JPEG of the picture as stored
    std::optional<double> dpi = std::nullopt;          // the resolution written; libvips' own when absent
};

Bytes makePicture(const PictureSpec& spec);

// Writes the picture to `path` and returns the path.
std::filesystem::path writePicture(const std::filesystem::path& path, const PictureSpec& spec);

// What a written file holds, read back with libvips.
struct PictureFacts {
    int width = 0;
    int height = 0;
    int bands = 0;
    bool hasAlpha = false;
    std::string loader;                    // "jpegload", "pngload", "heifload", "tiffload", …
    std::optional<int> orientation;        // libvips' orientation entry, when the file has one
    std::optional<std::string> artist = std::nullopt;   // the leading text of the Exif Artist entry
    std::optional<int> exifPixelXDimension;
    std::optional<int> exifPixelYDimension;
    bool hasProfile = false;
    bool sixteenBit = false;               // 16 bits a sample
    double pixelsPerInch = 0;              // the resolution libvips read
    std::optional<std::string> resolutionUnit;  // "in" or "cm" when the file states a unit libvips reports
    std::string xmp;                       // the XMP packet, empty for none
    bool hasExifThumbnail = false;         // libvips found an Exif thumbnail
    std::vector<std::string> thumbnailEntries;  // the Exif entries of the thumbnail (second directory)
    std::vector<double> pixel(int x, int y) const;  // the band values at a pixel
    Bytes encoded;
};

std::optional<PictureFacts> readPicture(const Bytes& encoded);
std::optional<PictureFacts> readPicture(const std::filesystem::path& path);

// A valid PNG whose header declares `width` × `height` pixels over a tiny picture's data.
Bytes pngDeclaring(std::uint32_t width, std::uint32_t height);

// A whole, valid grey PNG of `width` × `height` black pixels, compressed as far as zlib goes: a large
// picture in a small file.
Bytes blackPNG(int width, int height);

// A picture of one 16-bit level in every sample, RGB or grey, in a format that keeps 16 bits (".png",
// ".tif").
Bytes sixteenBitPicture(const std::string& suffix, int width, int height, std::uint16_t level, bool grey = false);

} // namespace ostrel::test
