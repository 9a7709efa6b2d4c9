#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// A picture a PDF holds as the JPEG data it came as, without decoding and encoding it again.
struct PassedPicture {
    std::string jpeg;
    int width = 0;
    int height = 0;
    int components = 0;  // 1 (grey) or 3 (colour)

    // The picture `jpeg` holds, when a PDF can hold it as it is: baseline or progressive JPEG with 8
    // bits a sample and one or three components (not CMYK, not arithmetic-coded, not lossless).
    // Absent otherwise, and when its markers do not read.
    static std::optional<PassedPicture> of(std::string jpeg);
};

} // namespace ostrel
