#pragma once

namespace ostrel {

// The displayed size of a picture in pixels.
struct PictureSize {
    double width = 0;
    double height = 0;

    bool operator==(const PictureSize&) const = default;
};

} // namespace ostrel
