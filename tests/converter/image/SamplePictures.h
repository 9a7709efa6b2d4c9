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
    std::vector<double> pixel(int x, int y) const;  // the band values at a pixel
    Bytes encoded;
};

std::optional<PictureFacts> readPicture(const Bytes& encoded);
std::optional<PictureFacts> readPicture(const std::filesystem::path& path);

// A valid PNG whose header declares `width` × `height` pixels over a tiny picture's data.
Bytes pngDeclaring(std::uint32_t width, std::uint32_t height);

} // namespace ostrel::test
