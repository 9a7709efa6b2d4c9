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

    // The picture `jpeg` holds, when a PDF can hold it as it is (JPEGStream::inspect says which);
    // absent otherwise.
    static std::optional<PassedPicture> of(std::string jpeg);
};

} // namespace ostrel
