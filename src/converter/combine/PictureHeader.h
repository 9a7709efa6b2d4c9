#pragma once

#include "image/ImageProperties.h"

#include <filesystem>
#include <optional>

namespace ostrel {

// What a picture file says about itself in its header, read without decoding its pixels.
struct PictureHeader {
    ImageProperties properties;  // as the image pipeline names them
    int orientation = 1;         // 1 to 8; 1 when the file has none or an odd value

    // Pixels per inch as the file records them; absent when it records none, or none that can be
    // meant (see recordedResolution).
    std::optional<double> horizontalResolution;
    std::optional<double> verticalResolution;

    Bytes colourProfile;  // the ICC profile the file embeds; empty for none

    // The header of the file's first picture; absent when no trusted loader reads it.
    static std::optional<PictureHeader> read(const std::filesystem::path& file);
};

} // namespace ostrel
