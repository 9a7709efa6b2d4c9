#pragma once

#include "base/Bytes.h"

#include <array>
#include <optional>
#include <string>

namespace ostrel::test {

// How a picture file for a test is made.
struct PictureSpec {
    std::string suffix = ".jpg";          // the format, by libvips' file-name suffix
    int width = 40;
    int height = 30;
    int orientation = 1;                  // the orientation tag, 1 to 8
    std::optional<double> horizontalDPI = std::nullopt;  // recorded resolution; libvips' own default when absent
    std::optional<double> verticalDPI = std::nullopt;
    bool alpha = false;                   // an alpha band, transparent in the bottom half
    bool grey = false;                    // one grey band instead of sRGB
    bool cmyk = false;                    // four CMYK bands
    bool progressive = false;             // an interlaced (progressive) JPEG or PNG
    bool noResolution = false;            // no resolution at all in the file (JPEG and PNG)
    bool noise = false;                   // grey noise instead of the two halves
    std::optional<std::array<int, 3>> colour = std::nullopt;  // one colour all over instead of the halves
    std::optional<std::string> profile = std::nullopt;  // a colour profile libvips ships: "p3", "srgb"
};

// A picture made with libvips whose left half is white and right half black, as stored (before its
// orientation tag turns it), or noise.
Bytes makePicture(const PictureSpec& spec);

// A colour profile libvips ships ("srgb", "p3", "cmyk").
Bytes shippedProfile(const std::string& name);

} // namespace ostrel::test
