#pragma once

#include <cstdint>
#include <optional>

namespace ostrel {

// The size of a PDF page in points (1/72 inch).
struct PageSize {
    double width = 0;
    double height = 0;

    // The page that shows a picture of `pixelWidth` × `pixelHeight` pixels (as it is drawn, upright)
    // at the resolution it records, in pixels per inch. A resolution that is absent or not above 0
    // counts as 72 across, and down as the one across. `orientation` is the picture's stored
    // orientation (1 to 8): 5 to 8 turned it a quarter when it was decoded, so its recorded
    // resolutions change places. Absent when the page would not have a finite positive size, as
    // with a resolution that is not a finite number.
    static std::optional<PageSize> forPicture(std::int64_t pixelWidth, std::int64_t pixelHeight, int orientation,
                                              std::optional<double> horizontalResolution,
                                              std::optional<double> verticalResolution);

    bool operator==(const PageSize&) const = default;
};

// True for the orientations that turn a picture a quarter (5 to 8).
constexpr bool turnsQuarter(int orientation) { return orientation >= 5 && orientation <= 8; }

} // namespace ostrel
