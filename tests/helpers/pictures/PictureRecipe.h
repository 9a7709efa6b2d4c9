#pragma once

#include "base/Bytes.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::test {

// What fills a picture instead of its two halves.
enum class Noise {
    none,    // the halves
    grey,    // one random grey level a pixel (mean 128, sigma 60), the same in every band
    colour,  // random values in each of three sRGB bands on its own (mean 128, sigma 80)
};

// A picture to make with libvips: its left half white and its right half black in stored pixels (before
// its orientation tag turns it), so a test can tell how a copy was turned.
struct PictureRecipe {
    std::string suffix = ".jpg";          // the format, by libvips' file-name suffix: ".jpg", ".png", ".tif", …
    int width = 80;
    int height = 60;
    int orientation = 1;                  // the orientation tag, 1 to 8, written when not 1
    // The resolution written, across and down; libvips' own when neither is given. `verticalDPI` is the
    // one down where it differs (with 72 across when `dpi` is absent).
    std::optional<double> dpi = std::nullopt;
    std::optional<double> verticalDPI = std::nullopt;
    bool grey = false;                    // one grey band instead of three sRGB ones
    bool alpha = false;                   // adds an alpha band: the top half opaque, the bottom half clear
    bool cmyk = false;                    // four CMYK bands
    bool progressive = false;             // an interlaced (progressive) JPEG or PNG
    bool noResolution = false;            // no resolution at all in the file (JPEG and PNG)
    Noise noise = Noise::none;
    std::optional<std::array<int, 3>> colour = std::nullopt;  // one sRGB colour all over instead of the halves
    std::optional<std::string> artist = std::nullopt;   // an Exif Artist entry
    std::optional<std::string> profile = std::nullopt;  // a colour profile libvips ships: "p3", "srgb", "cmyk"
    std::optional<std::string> xmp = std::nullopt;      // an XMP packet
    bool exifThumbnail = false;           // an Exif thumbnail: a 16 × 12 JPEG of the picture as stored
};

// The picture encoded. Throws when libvips cannot make it, and for a grey picture asked for colour
// (`cmyk`, `colour`, colour noise).
Bytes makePicture(const PictureRecipe& spec);

// The common case: only the format, the size and the orientation tag.
inline Bytes makePNG(int width, int height) { return makePicture({.suffix = ".png", .width = width, .height = height}); }
inline Bytes makeTIFF(int width, int height) { return makePicture({.suffix = ".tif", .width = width, .height = height}); }
inline Bytes makeJPEG(int width, int height, int orientation = 1) {
    return makePicture({.suffix = ".jpg", .width = width, .height = height, .orientation = orientation});
}

// Writes the encoded picture to `path`; throws when it cannot.
void writePictureFile(const std::filesystem::path& path, const Bytes& picture);

// Writes the picture to `path` and returns the path.
std::filesystem::path writePicture(const std::filesystem::path& path, const PictureRecipe& spec);

// A colour profile libvips ships ("srgb", "p3", "cmyk").
Bytes shippedProfile(const std::string& name);

} // namespace ostrel::test
